// The engine's player class: it publishes the activity that hosts the game in "currentActivity"
// and carries the entry points through which the app talks to the engine: replies, covers and
// the activity's lifecycle. The app's activity implements PlayerActivity.Host and sets itself as
// "currentActivity"; every entry here may be called from any thread, also before the engine
// runs (what it asks for then waits until the engine starts).
package com.brindlewood.engine;

public final class PlayerActivity {
  private PlayerActivity() {}

  /**
   * What the app's activity implements. The kit calls the activity's public advertisement and
   * service methods by name (see the host contract); this interface adds the one call the engine
   * makes on it.
   */
  public interface Host {
    /**
     * Called by the engine on its main thread when a cover closed: {@code outcome} is "ended"
     * (its countdown ran out or the host closed it), "closed" (the player closed it early) or
     * "timeout" (the engine closed a cover that stayed up too long). An exception thrown here is
     * written to the game's log with its text.
     */
    default void onCoverClosed(int id, String outcome) {}
  }

  /**
   * The activity that hosts the game; the engine reads it before every host call. Set it in the
   * activity's onCreate (also after a re-creation) and clear it in onDestroy.
   */
  public static volatile Host currentActivity;

  /**
   * Sends a message to the scene object named {@code object}: the engine calls its operation
   * {@code operation} with {@code value} in a later frame, on its main thread.
   */
  public static void SendMessage(String object, String operation, String value) {
    nativeSendMessage(object == null ? "" : object, operation == null ? "" : operation,
        value == null ? "" : value);
  }

  /**
   * Covers the game (an advertisement is in front of it): game time, every game sound and game
   * input hold until the cover closes. With {@code seconds} above 0 the engine shows a countdown
   * and closes the cover when it runs out; otherwise the cover stays until {@link #uncoverGame}
   * or the player closes it. Returns the cover's id; {@link Host#onCoverClosed} later reports
   * how it ended.
   */
  public static int coverGame(String title, double seconds) {
    return nativeCoverGame(title == null ? "" : title, seconds);
  }

  /** Closes the cover {@code id} (the advertisement was dismissed by the host). */
  public static void uncoverGame(int id) {
    nativeUncoverGame(id);
  }

  /**
   * The activity went to the background (call it from onPause): game time, every game sound,
   * cover countdowns and replies hold until {@link #onActivityResume}.
   */
  public static void onActivityPause() {
    nativeLifecycle(0);
  }

  /** The activity is in front again (call it from onResume). */
  public static void onActivityResume() {
    nativeLifecycle(1);
  }

  /**
   * The app lost ({@code false}) or regained ({@code true}) the audio focus: every game sound
   * holds while it is lost. Game time goes on.
   */
  public static void onAudioFocus(boolean hasFocus) {
    nativeLifecycle(hasFocus ? 3 : 2);
  }

  /**
   * The activity is going away for good (onDestroy with isFinishing()): the engine's loop ends
   * after its current frame and the game's store is written. A re-created activity (a turn of
   * the screen) does not call it.
   */
  public static void onActivityFinish() {
    nativeLifecycle(4);
  }

  /**
   * The engine's entry for {@link Host#onCoverClosed}: forwards to the current activity. An
   * exception of the activity reaches the engine, which writes it to the log.
   */
  public static void coverClosed(String id, String outcome) {
    Host activity = currentActivity;
    if (activity == null) throw new IllegalStateException("no current activity");
    activity.onCoverClosed(Integer.parseInt(id), outcome);
  }

  private static native void nativeSendMessage(String object, String operation, String value);

  private static native int nativeCoverGame(String title, double seconds);

  private static native void nativeUncoverGame(int id);

  private static native void nativeLifecycle(int event);
}
