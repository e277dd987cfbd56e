// The engine's player class: it publishes the activity that hosts the game in "currentActivity"
// and carries the native entry points through which Java code talks to the engine. On a phone the
// app's activity extends it; on the desktop the reference host does.
package com.brindlewood.engine;

public class PlayerActivity {
  /** The activity that hosts the game; the engine reads it before every host call. */
  public static PlayerActivity currentActivity;

  /**
   * Sends a message to the scene object named {@code object}: the engine calls its operation
   * {@code operation} with {@code value} in a later frame, on its main thread. Any thread may call
   * this.
   */
  public static void SendMessage(String object, String operation, String value) {
    nativeSendMessage(object, operation, value == null ? "" : value);
  }

  /**
   * Covers the game (an advertisement is in front of it): game time and game sound pause until
   * the cover closes. With {@code seconds} above 0 the engine shows a countdown and closes the cover
   * when it runs out; otherwise the cover stays until {@link #uncoverGame} or the player closes
   * it. Returns the cover's id; {@link #onCoverClosed} later reports how it ended. Any thread may
   * call this.
   */
  public static int coverGame(String title, double seconds) {
    return nativeCoverGame(title == null ? "" : title, seconds);
  }

  /** Closes the cover {@code id} (the advertisement was dismissed by the host). */
  public static void uncoverGame(int id) {
    nativeUncoverGame(id);
  }

  /**
   * Called by the engine on its main thread when a cover closed: {@code outcome} is "ended" (its
   * countdown ran out or the host closed it), "closed" (the player closed it early) or "timeout"
   * (the engine closed a cover that stayed up too long). Activities override it.
   */
  public void onCoverClosed(int id, String outcome) {}

  /** The engine's entry for {@link #onCoverClosed}: forwards to the current activity. */
  public static void coverClosed(String id, String outcome) {
    PlayerActivity activity = currentActivity;
    if (activity == null) return;
    int parsed;
    try {
      parsed = Integer.parseInt(id);
    } catch (NumberFormatException e) {
      return;
    }
    activity.onCoverClosed(parsed, outcome);
  }

  private static native void nativeSendMessage(String object, String operation, String value);

  private static native int nativeCoverGame(String title, double seconds);

  private static native void nativeUncoverGame(int id);
}
