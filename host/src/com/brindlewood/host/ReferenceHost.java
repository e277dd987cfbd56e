// The reference Android host: an activity with every advertisement and service method the kit
// calls, a record of the calls it received, simulated advertisements that cover the game, and
// replies sent from its own threads, or, on the frame clock of a headless run, at fixed points of
// the engine's frames. Its settings (a small JSON file) choose which methods exist, how often an
// advertisement fills, how long it runs, what the services answer and how replies come back, so
// that an integrator can try every branch of the kit.
package com.brindlewood.host;

import com.brindlewood.engine.PlayerActivity;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.PriorityQueue;
import java.util.Random;
import java.util.Set;

public class ReferenceHost implements PlayerActivity.Host {
  /** What the host does; every field has the default a host without a settings file uses. */
  static final class Settings {
    /** The methods the activity implements; null means all of them. */
    Set<String> methods;
    /** Methods that raise an error when called (after the call was recorded). */
    Set<String> throwing = new HashSet<>();
    /** Chance (0..1) that an advertisement is available. */
    double fillRate = 1.0;
    long seed = 1;
    /** Cover length of an advertisement: above 0 a countdown, 0 no cover, below 0 a cover the
     * host never closes. */
    double adSeconds = 2.0;
    /** The same for a rewarded video; the reward is sent only when it played to its end. */
    double videoSeconds = 3.0;
    /** Wait before a reply is sent, in milliseconds. */
    long replyDelayMs = 0;
    /** Send every reply twice. */
    boolean duplicateReply = false;
    /** Answers of "SetEmail", "SetMoreGame" and "SetPolicy"; without one, "SetEmail" answers its
     * test value and the others "1" (shown). */
    Map<String, String> answers = new HashMap<>();
    /** Advertisements play in an activity of their own, as full-screen ads on a phone do: the
     * game's activity is paused while one shows, and the host closes its cover when it ends. */
    boolean adActivity = false;
  }

  static final List<String> METHODS =
      Arrays.asList("ShowOPPO", "ShowVIVO", "ShowADOnPlay", "ShowADOnAnyWhere", "ShowADOnFinish",
          "ShowTestNative", "ShowTestChaPing", "ShowADOnStart", "ShowADOnSetting", "ShowADOnPause",
          "ShowADOnBack", "HostappExit", "Show233", "ShowSanXing", "ShowTestTable", "ShowOV",
          "ShowVideo", "SetEmail", "SetMoreGame", "SetPolicy", "MoreGame", "Policy",
          "CleanPackageData");

  /** The largest settings file read (a settings file is a few hundred bytes). */
  static final long MAX_SETTINGS_BYTES = 64 * 1024;

  /** The record keeps this many of the latest calls, so a long session cannot fill the heap. */
  static final int RECORD_LIMIT = 10000;

  private static final ArrayDeque<List<String>> calls = new ArrayDeque<>();
  /** The replies sent, [object, operation, value], oldest first (the latest RECORD_LIMIT). */
  private static final ArrayDeque<List<String>> replies = new ArrayDeque<>();

  /** Work the frame clock runs when its time comes; equal times run in the order scheduled. */
  private static final class Timer implements Comparable<Timer> {
    final double due;
    final long order;
    final Runnable work;

    Timer(double due, long order, Runnable work) {
      this.due = due;
      this.order = order;
      this.work = work;
    }

    @Override
    public int compareTo(Timer o) {
      return due != o.due ? Double.compare(due, o.due) : Long.compare(order, o.order);
    }
  }

  private final Settings settings;
  private final Random random;
  /**
   * On the frame clock the host has no threads of its own: its time is the frame time the driver
   * hands to {@link #advance}, and every reply is sent on the engine's main thread when it falls
   * due, so the same settings give the same replies at the same frames on every run.
   */
  private final boolean frameClock;

  /** What outlives a re-created activity: the videos playing and the frame clock. */
  private static final class Shared {
    final Map<Integer, String[]> pendingRewards = new HashMap<>();
    double clockSeconds;
    long timerOrder;
    final PriorityQueue<Timer> timers = new PriorityQueue<>();
  }

  private final Shared shared;

  /** The host launched last (current or not), for {@link #recreate}. */
  private static ReferenceHost last;

  ReferenceHost(Settings settings, boolean frameClock) {
    this.settings = settings;
    this.random = new Random(settings.seed);
    this.frameClock = frameClock;
    this.shared = new Shared();
  }

  // A re-created activity: the same state under a new instance.
  private ReferenceHost(ReferenceHost before) {
    this.settings = before.settings;
    this.random = before.random;
    this.frameClock = before.frameClock;
    this.shared = before.shared;
  }

  // ----- Start and records -----

  /** {@link #launch(String, String)} on the real clock. */
  public static void launch(String settingsPath) {
    launch(settingsPath, "real");
  }

  /**
   * Starts a host from the settings file {@code settingsPath} (empty: the defaults) and makes it
   * the current activity. Forgets the calls and replies of an earlier host. {@code clock} is
   * "real" (replies from threads of the host, delays in real time) or "frames" (no threads; time
   * advances only through {@link #advance}). A bad file is an IllegalArgumentException that
   * names it and the fault.
   */
  public static void launch(String settingsPath, String clock) {
    if (!"real".equals(clock) && !"frames".equals(clock))
      throw new IllegalArgumentException("host clock \"" + clock + "\": expected real or frames");
    Settings settings = new Settings();
    if (settingsPath != null && !settingsPath.isEmpty()) {
      try {
        if (Files.size(Paths.get(settingsPath)) > MAX_SETTINGS_BYTES)
          throw new IllegalArgumentException("larger than " + MAX_SETTINGS_BYTES + " bytes");
        String text = new String(Files.readAllBytes(Paths.get(settingsPath)), StandardCharsets.UTF_8);
        settings = read(Json.parse(text));
      } catch (IOException e) {
        throw new IllegalArgumentException("host settings " + settingsPath + ": cannot be read");
      } catch (IllegalArgumentException e) {
        throw new IllegalArgumentException("host settings " + settingsPath + ": " + e.getMessage());
      }
    }
    synchronized (calls) {
      calls.clear();
      replies.clear();
    }
    last = new ReferenceHost(settings, "frames".equals(clock));
    PlayerActivity.currentActivity = last;
  }

  /**
   * Advances the frame clock of the current host by {@code seconds} (a decimal text) and sends
   * the replies that fall due; the driver calls it on the engine's main thread before each
   * frame. Does nothing for a host on the real clock.
   */
  public static void advance(String seconds) {
    // The clock is the app's, not the activity's: it runs on while no activity is current.
    ReferenceHost host = last;
    if (host == null || !host.frameClock) return;
    double step = Double.parseDouble(seconds);
    if (!(step >= 0) || Double.isInfinite(step))
      throw new IllegalArgumentException("advance: " + seconds + " is not a frame time");
    host.shared.clockSeconds += step;
    while (true) {
      Timer next;
      synchronized (host.shared.timers) {
        next = host.shared.timers.peek();
        if (next == null || next.due > host.shared.clockSeconds) return;
        host.shared.timers.poll();
      }
      next.work.run();
    }
  }

  /**
   * The activity goes away (onDestroy): the current activity is cleared until {@link #recreate}.
   * Host calls meanwhile fail, and the engine's cover reports find nobody to tell.
   */
  public static void detach() {
    PlayerActivity.currentActivity = null;
  }

  /**
   * The activity is re-created (a turn of the screen): a new instance becomes the current
   * activity and takes over the state of the last one (settings, clock, pending videos, fill
   * draws), as an app keeps its ad state outside the activity.
   */
  public static void recreate() {
    if (last == null) throw new IllegalStateException("no host was launched");
    last = new ReferenceHost(last);
    PlayerActivity.currentActivity = last;
  }

  /** The replies sent since the launch, oldest first, as a JSON array of [object, operation, value]. */
  public static String repliesJson() {
    synchronized (calls) {
      return Json.arrays(new ArrayList<>(replies));
    }
  }

  /**
   * The calls received since the launch (the latest {@link #RECORD_LIMIT} of them), oldest first,
   * as a JSON array of [method, arguments...].
   */
  public static String callsJson() {
    synchronized (calls) {
      return Json.arrays(new ArrayList<>(calls));
    }
  }

  /** Bytes of the Java heap in use after a collection (diagnostics). */
  public static String heapUsedAfterGc() {
    Runtime runtime = Runtime.getRuntime();
    System.gc();
    return Long.toString(runtime.totalMemory() - runtime.freeMemory());
  }

  /** Adds a call to the record. */
  public static void record(String method, String... args) {
    List<String> row = new ArrayList<>();
    row.add(method);
    row.addAll(Arrays.asList(args));
    synchronized (calls) {
      if (calls.size() == RECORD_LIMIT) calls.removeFirst();
      calls.addLast(row);
    }
  }

  // ----- Advertisement methods (no arguments) -----

  public void ShowOPPO() { advert("ShowOPPO"); }
  public void ShowVIVO() { advert("ShowVIVO"); }
  public void ShowADOnPlay() { advert("ShowADOnPlay"); }
  public void ShowADOnAnyWhere() { advert("ShowADOnAnyWhere"); }
  public void ShowADOnFinish() { advert("ShowADOnFinish"); }
  public void ShowTestNative() { advert("ShowTestNative"); }
  public void ShowTestChaPing() { advert("ShowTestChaPing"); }
  public void ShowADOnStart() { advert("ShowADOnStart"); }
  public void ShowADOnSetting() { advert("ShowADOnSetting"); }
  public void ShowADOnPause() { advert("ShowADOnPause"); }
  public void ShowADOnBack() { advert("ShowADOnBack"); }
  public void Show233() { advert("Show233"); }
  public void ShowSanXing() { advert("ShowSanXing"); }
  public void ShowTestTable() { advert("ShowTestTable"); }
  public void ShowOV() { advert("ShowOV"); }

  /** The host app would close itself; the reference host only records the request. */
  public void HostappExit() { enter("HostappExit"); }

  // ----- Rewarded video -----

  /**
   * Plays a rewarded video; once it has played to its end, sends (object, operation, value) back,
   * the value being the request's id as the kit sent it. A video that will not pay is answered
   * too, with the value followed by ":nofill" (no advertisement available), ":closed" (the
   * player closed it early) or ":failed" (it could not be shown: the engine closed it). A kit
   * that sends no id (an empty value) gets no failure replies, since it would take any reply for
   * a reward.
   */
  public void ShowVideo(String object, String operation, String value) {
    enter("ShowVideo", object, operation, value);
    if (!fills()) {
      fail(object, operation, value, "nofill");
      return;
    }
    String[] reply = {object, operation, value};
    if (settings.videoSeconds == 0) {
      send(reply);
      return;
    }
    synchronized (shared.pendingRewards) {
      shared.pendingRewards.put(show("ShowVideo", settings.videoSeconds), reply);
    }
  }

  @Override
  public void onCoverClosed(int id, String outcome) {
    if (settings.throwing.contains("onCoverClosed"))
      throw new IllegalStateException("onCoverClosed failed in the host");
    String[] reply;
    synchronized (shared.pendingRewards) {
      reply = shared.pendingRewards.remove(id);
    }
    if (reply == null) return;
    if ("ended".equals(outcome)) send(reply);
    else fail(reply[0], reply[1], reply[2], "closed".equals(outcome) ? "closed" : "failed");
  }

  private void fail(String object, String operation, String value, String reason) {
    if (value != null && !value.isEmpty()) send(new String[] {object, operation, value + ":" + reason});
  }

  // ----- Service methods -----

  public void SetEmail(String object, String operation, String testValue) {
    enter("SetEmail", object, operation, testValue);
    send(new String[] {object, operation, settings.answers.getOrDefault("SetEmail", testValue)});
  }

  public void SetMoreGame(String object, String operation, String testValue) {
    enter("SetMoreGame", object, operation, testValue);
    send(new String[] {object, operation, settings.answers.getOrDefault("SetMoreGame", "1")});
  }

  public void SetPolicy(String object, String operation, String testValue) {
    enter("SetPolicy", object, operation, testValue);
    send(new String[] {object, operation, settings.answers.getOrDefault("SetPolicy", "1")});
  }

  public void MoreGame() { enter("MoreGame"); }
  public void Policy() { enter("Policy"); }

  /** Clears the app's data and tells the log-out entry that the game may clear its own. */
  public void CleanPackageData() {
    enter("CleanPackageData");
    send(new String[] {"QX_LogOutButton", "CleanPackageCallBack", ""});
  }

  // ----- Inner working -----

  // A method the settings leave out behaves as if the activity lacked it; a throwing one is
  // recorded and then raises.
  private void enter(String method, String... args) {
    if (settings.methods != null && !settings.methods.contains(method))
      throw new NoSuchMethodError(method);
    record(method, args);
    if (settings.throwing.contains(method))
      throw new IllegalStateException(method + " failed in the host");
  }

  private void advert(String method) {
    enter(method);
    if (settings.adSeconds == 0 || !fills()) return;
    show(method, settings.adSeconds);
  }

  // Covers the game for an advertisement of `seconds` (below 0: one that never ends) and returns
  // the cover's id. The engine counts the cover down; with `adActivity` the host does, as its ad
  // activity in front pauses the game's, and resumes the game when the ad ends.
  private synchronized int show(String title, double seconds) {
    if (!settings.adActivity) return PlayerActivity.coverGame(title, Math.max(0.0, seconds));
    final int id = PlayerActivity.coverGame(title, 0);
    PlayerActivity.onActivityPause();
    if (seconds >= 0) {
      later((long) Math.ceil(seconds * 1000), () -> {
        PlayerActivity.uncoverGame(id);
        PlayerActivity.onActivityResume();
      });
    }
    return id;
  }

  // Runs `work` after `delayMs`: on the frame clock when it falls due, else on a thread of the
  // host's own.
  private void later(long delayMs, Runnable work) {
    if (frameClock) {
      synchronized (shared.timers) {
        shared.timers.add(new Timer(shared.clockSeconds + delayMs / 1000.0, shared.timerOrder++, work));
      }
      return;
    }
    Thread thread = new Thread(() -> {
      try {
        if (delayMs > 0) Thread.sleep(delayMs);
      } catch (InterruptedException e) {
        return;
      }
      work.run();
    }, "host-reply");
    thread.setDaemon(true);
    thread.start();
  }

  private boolean fills() {
    return settings.fillRate >= 1.0 || random.nextDouble() < settings.fillRate;
  }

  private void send(String[] reply) {
    final int times = settings.duplicateReply ? 2 : 1;
    later(settings.replyDelayMs, () -> {
      for (int i = 0; i < times; ++i) reply(reply);
    });
  }

  private static void reply(String[] reply) {
    synchronized (calls) {
      if (replies.size() == RECORD_LIMIT) replies.removeFirst();
      replies.addLast(Arrays.asList(reply[0], reply[1], reply[2]));
    }
    PlayerActivity.SendMessage(reply[0], reply[1], reply[2]);
  }

  // ----- Settings file -----

  private static Settings read(Object root) {
    if (!(root instanceof Map)) throw new IllegalArgumentException("expected a JSON object");
    Settings s = new Settings();
    for (Map.Entry<?, ?> e : ((Map<?, ?>) root).entrySet()) {
      String key = (String) e.getKey();
      Object v = e.getValue();
      switch (key) {
        case "methods": s.methods = names(key, v); break;
        case "throwing": s.throwing = names(key, v); break;
        case "fillRate": s.fillRate = range(key, v, 0, 1); break;
        case "seed": s.seed = integer(key, v, -9e15, 9e15); break;
        case "adSeconds": s.adSeconds = range(key, v, -1, 3600); break;
        case "videoSeconds": s.videoSeconds = range(key, v, -1, 3600); break;
        case "replyDelayMs": s.replyDelayMs = integer(key, v, 0, 600000); break;
        case "duplicateReply": s.duplicateReply = flag(key, v); break;
        case "adActivity": s.adActivity = flag(key, v); break;
        case "answers":
          if (!(v instanceof Map)) throw new IllegalArgumentException(key + ": expected an object");
          for (Map.Entry<?, ?> a : ((Map<?, ?>) v).entrySet()) {
            String method = (String) a.getKey();
            if (!method.equals("SetEmail") && !method.equals("SetMoreGame") && !method.equals("SetPolicy"))
              throw new IllegalArgumentException(key + ": no service method " + method);
            if (!(a.getValue() instanceof String))
              throw new IllegalArgumentException(key + "." + method + ": expected a text");
            s.answers.put(method, (String) a.getValue());
          }
          break;
        default: throw new IllegalArgumentException("unknown setting \"" + key + "\"");
      }
    }
    return s;
  }

  private static boolean flag(String key, Object v) {
    if (!(v instanceof Boolean)) throw new IllegalArgumentException(key + ": expected true or false");
    return (Boolean) v;
  }

  private static Set<String> names(String key, Object v) {
    if (!(v instanceof List)) throw new IllegalArgumentException(key + ": expected a list of method names");
    Set<String> out = new HashSet<>();
    for (Object o : (List<?>) v) {
      if (!(o instanceof String) || !(METHODS.contains(o) || "onCoverClosed".equals(o)))
        throw new IllegalArgumentException(key + ": " + o + " is not a host method");
      out.add((String) o);
    }
    return out;
  }

  // A whole number in [min, max]; 2.5 is refused rather than cut to 2.
  private static long integer(String key, Object v, double min, double max) {
    double d = range(key, v, min, max);
    if (d != Math.rint(d)) throw new IllegalArgumentException(key + ": " + d + " is not a whole number");
    return (long) d;
  }

  private static double range(String key, Object v, double min, double max) {
    if (!(v instanceof Double)) throw new IllegalArgumentException(key + ": expected a number");
    double d = (Double) v;
    if (d < min || d > max)
      throw new IllegalArgumentException(key + ": " + d + " is outside " + min + ".." + max);
    return d;
  }
}
