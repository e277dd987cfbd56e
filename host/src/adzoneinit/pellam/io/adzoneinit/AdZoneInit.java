// The ad-zone code's set-up class, as an app carries it: the kit hands it the hosting activity.
package adzoneinit.pellam.io.adzoneinit;

import com.brindlewood.engine.PlayerActivity;
import com.brindlewood.host.ReferenceHost;

public final class AdZoneInit {
  private AdZoneInit() {}

  /** Sets the ad-zone code up for {@code activity}; refuses a missing activity. */
  public static void Initialize(PlayerActivity.Host activity) {
    if (activity == null) throw new IllegalArgumentException("AdZoneInit.Initialize: no activity");
    ReferenceHost.record("AdZoneInit.Initialize", "<object>");
  }
}
