// The ad-zone initializer: hands the host's current activity to the ad-zone Java code of the
// Android application so that it can set itself up. It logs its progress and lets failures through.
#pragma once

namespace adkit {

/// A static class: one operation, `Initialize`.
class AdZoneInit {
 public:
  AdZoneInit() = delete;

  /// Off a device, returns at once without a line. On a device: reads the current activity,
  /// opens "adzoneinit.pellam.io.adzoneinit.AdZoneInit" and calls its static "Initialize" with
  /// the activity, writing a progress line after each step that succeeded. A failure of any step
  /// reaches the caller as `engine::BridgeError`; the last line written tells how far it got.
  /// Nothing guards a second call: it calls the Java method again.
  static void Initialize();

 private:
  static constexpr const char* adZoneInitClass = "adzoneinit.pellam.io.adzoneinit.AdZoneInit";
};

}  // namespace adkit
