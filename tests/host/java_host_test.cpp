// The Android bridge over a real Java VM with the reference host: every host method with its
// arguments, missing and throwing methods, replies from Java threads, covers that pause the game,
// object arguments and the release of every local reference.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "adkit/ad_zone_init.h"
#include "adkit/qx_ad_manager.h"
#include "adkit/qx_reward_manager.h"
#include "engine/android/jni_bridge.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"

using namespace engine;
using adkit::QXADManager;
using adkit::QXRewardManager;
using ::testing::ElementsAre;

namespace {

// Drives the engine's Android bridge against a Java host in a desktop Java VM, then reads the
// host's own record of calls back as JSON to check what arrived. A test usually launches the host
// with a settings text, makes requests through QXADManager or straight through JNI, and runs
// frames until replies and covers take effect. On the real clock the host answers from its own
// threads, so tests poll and sleep; on the frame clock it moves only when a test advances it, so
// frame counts are exact. The fixture shares the engine, VM and settings file, and `Launch` must
// come before its other bridge helpers.
constexpr const char* kHost = "com.brindlewood.host.ReferenceHost";
// At this step the fixture's 2 s cover limit is 120 frames, a 0.5 s video 30 frames and a 6 s
// reply delay 360 frames.
constexpr float kDt = 1.f / 60.f;

class JavaHost : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so this runs many times in one process, while JNI
  // supports a single VM per process. State that outlives a fixture has to be reset here or by
  // `Launch`.
  JavaHost() {
    std::string error;
    // Every JNI call of these tests is checked by the VM; a test fails on any report.
    vm_ = StartDesktopJavaVm(RINGFALL_HOST_JAR, error, /*checkJni=*/true);
    EXPECT_NE(vm_, nullptr) << error;
    EXPECT_EQ(LoadedJavaVm(), vm_) << "the VM's start registered the player class";
    EngineConfig config;
    config.inMemoryPrefs = true;
    // Tests that set a duration of -1 rely on this limit to end the cover, and their frame counts
    // are chosen around it.
    config.coverLimitSeconds = 2.0;
    engine_ = std::make_unique<Engine>(config);
    engine_->scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine_->scenes().LoadNow(0);
    // The request state is static and outlives the engine. Resetting it makes the first video
    // request of a test number 1, which the expected callback values depend on.
    QXRewardManager::ResetRequests();
  }
  ~JavaHost() override {
    // The engine goes first, so that JNI calls made while its bridge is torn down are also covered
    // by the warnings check below.
    engine_.reset();
    std::filesystem::remove(settings_);
    EXPECT_THAT(TakeJavaVmWarnings(), ::testing::IsEmpty()) << "the VM's JNI checks found misuse";
  }

  // Starts the reference host with these settings (JSON) as the engine's bridge, on the real
  // clock (replies from its threads) or the frame clock (replies when `Frames` advances it).
  JniBridge& Launch(const std::string& settings = "{}", const std::string& clock = "real") {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the host is told to read it.
    std::ofstream(settings_, std::ios::trunc) << settings;
    auto bridge = std::make_unique<JniBridge>(vm_, *engine_);
    // Moving the unique_ptr hands over ownership but not the object, so this reference stays valid
    // until another bridge replaces this one. A second `Launch` in a test does that, so references
    // from the first must not be used afterwards.
    JniBridge& b = *bridge;
    engine_->SetBridge(std::move(bridge));
    JavaHandle host = b.OpenClass(kHost);
    b.CallStatic(host, "launch", {settings_.string(), clock});
    b.Release(host);
    return b;
  }
  // One frame, the host's frame clock advanced first as the headless driver does.
  void Frame() {
    JavaHandle host = bridge().OpenClass(kHost);
    // This is the float 1/60 written out as a double, the same step that `kDt` gives the engine.
    // Host and engine clocks therefore advance equally; changing one without the other would shift
    // the frame on which replies fall due.
    bridge().CallStatic(host, "advance", {std::string("0.01666666753590107")});
    bridge().Release(host);
    engine_->Frame(kDt);
  }
  // The cast is unchecked, so it is valid only once `Launch` has installed a JniBridge.
  JniBridge& bridge() { return static_cast<JniBridge&>(engine_->bridge()); }
  std::string HostText(const std::string& method) {
    JavaHandle host = bridge().OpenClass(kHost);
    std::string out = bridge().CallStaticText(host, method);
    bridge().Release(host);
    return out;
  }
  // The record is an array with one array per call: the method name first, then its text
  // arguments.
  nlohmann::json Calls() { return nlohmann::json::parse(HostText("callsJson")); }
  std::vector<std::string> Methods() {
    std::vector<std::string> out;
    for (auto& c : Calls()) out.push_back(c[0]);
    return out;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs frames until `done` holds, giving the host's threads real time to answer.
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 600) {
    // Steps the engine directly and not through `Frame`, so the host's frame clock stands still;
    // use it with the real clock. The condition is tested before each frame and once more after
    // the last. The cap of 600 frames is 10 s of game time.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      engine_->Frame(kDt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Real time for the host's threads, with frames going on.
  void Settle(int milliseconds = 150) {
    // Runs one frame per 5 ms of sleep: the default 150 ms gives 30 frames, or half a second of
    // game time, and 300 ms gives 60. It checks nothing itself; it gives an unwanted reply the
    // chance to show up.
    for (int i = 0; i < milliseconds / 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      engine_->Frame(kDt);
    }
  }

  // Calls a static method of the player class straight through JNI, as the app does (also
  // before any bridge exists): "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"
  // methods get `texts`, coverGame its title and seconds, the lifecycle entries nothing.
  int PlayerCall(const char* method, const char* signature, std::vector<std::string> texts = {},
                 double seconds = 0) {
    void* got = nullptr;
    // GetEnv yields the environment of the calling thread only, and only if that thread is
    // attached to the VM.
    vm_->GetEnv(&got, JNI_VERSION_1_6);
    auto* env = static_cast<JNIEnv*>(got);
    jclass player = env->FindClass("com/brindlewood/engine/PlayerActivity");
    jmethodID id = env->GetStaticMethodID(player, method, signature);
    std::vector<jstring> strings;
    for (auto& t : texts) strings.push_back(env->NewStringUTF(t.c_str()));
    int result = 0;
    // JNI needs the call function that matches the return type, so the int-returning coverGame is
    // picked by name. The other two shapes are told apart by the number of texts.
    if (std::string(method) == "coverGame")
      result = env->CallStaticIntMethod(player, id, strings[0], seconds);
    else if (strings.size() == 3)
      env->CallStaticVoidMethod(player, id, strings[0], strings[1], strings[2]);
    else
      env->CallStaticVoidMethod(player, id);
    // A pending Java exception has to be cleared before ordinary JNI calls may go on, so it is
    // reported as a test failure first and then cleared.
    EXPECT_FALSE(env->ExceptionCheck()) << method;
    env->ExceptionClear();
    // This code runs on a native thread that does not return into Java, so nothing would free
    // these local references for it.
    for (jstring s : strings) env->DeleteLocalRef(s);
    env->DeleteLocalRef(player);
    return result;
  }
  void HostCall(const std::string& method) {
    JavaHandle host = bridge().OpenClass(kHost);
    bridge().CallStatic(host, method, {});
    bridge().Release(host);
  }

  // Not owned: the fixture never destroys the VM.
  JavaVM_* vm_ = nullptr;
  std::unique_ptr<Engine> engine_;
  // The process id keeps test programs running side by side from overwriting each other's
  // settings. Every `Launch` within one process reuses the same file.
  std::filesystem::path settings_ = std::filesystem::temp_directory_path() /
                                    ("ringfall-host-" + std::to_string(::getpid()) + ".json");
};

// No frame runs in this test, so it also shows that a request reaches the host within the call
// itself and not at the next frame.
TEST_F(JavaHost, EveryHostMethodReachesTheJavaHostWithItsArguments) {
  Launch(R"({"adSeconds": 0, "videoSeconds": 0})");
  LogCapture log;
  QXADManager::ShowTestNative();
  QXADManager::ShowTestTable();
  QXADManager::ShowADOnPlay();
  QXADManager::ShowADOnAnyWhere();
  QXADManager::ShowADOnStart();
  QXADManager::ShowADOnSetting();
  QXADManager::ShowADOnFinish();
  QXADManager::ShowADOnPause();
  QXADManager::ShowADOnBack();
  QXADManager::HostappExit();
  QXADManager::Show233();
  QXADManager::ShowSanXing();
  QXADManager::ShowOV();
  QXADManager::ShowAD("ShowTestTable");
  QXADManager::ShowAD("ShowOV");
  // Assigning a callback is itself a request: it calls the host's ShowVideo at once, with the
  // reward object, its method and the request id as arguments.
  QXADManager::ShowVideo = [] {};
  QXADManager::ShowAD("SetEmail", "QX_EmailManager", "setEmail", "1234567890");
  QXADManager::ShowAD("SetMoreGame", "QX_MoreGameManager", "setMoreGame", "1");
  QXADManager::ShowAD("SetPolicy", "QX_PolicyManager", "setPolicy", "1");
  QXADManager::ShowAD("MoreGame");
  QXADManager::ShowAD("Policy");
  QXADManager::ShowAD("CleanPackageData");
  EXPECT_EQ(log.Count("没有实现"), 0) << "every method exists in the reference host";
  // Names on the two sides differ in places: ShowTestTable() arrives as ShowTestChaPing, and
  // ShowOV() as two calls, ShowOPPO and ShowVIVO. Passing those names to ShowAD sends them
  // unchanged. The 13 direct calls thus fill entries 0 to 13, the two ShowAD calls 14 and 15, and
  // the video request lands at index 16.
  EXPECT_THAT(Methods(),
              ElementsAre("ShowTestNative", "ShowTestChaPing", "ShowADOnPlay", "ShowADOnAnyWhere",
                          "ShowADOnStart", "ShowADOnSetting", "ShowADOnFinish", "ShowADOnPause",
                          "ShowADOnBack", "HostappExit", "Show233", "ShowSanXing", "ShowOPPO",
                          "ShowVIVO", "ShowTestTable", "ShowOV", "ShowVideo", "SetEmail",
                          "SetMoreGame", "SetPolicy", "MoreGame", "Policy", "CleanPackageData"));
  nlohmann::json calls = Calls();
  EXPECT_EQ(calls[16], nlohmann::json({"ShowVideo", "QX_RewardManager", "RewardCallBack", "1"}));
  EXPECT_EQ(calls[17], nlohmann::json({"SetEmail", "QX_EmailManager", "setEmail", "1234567890"}));
  EXPECT_EQ(bridge().liveLocalReferences(), 0);
}

TEST_F(JavaHost, MissingAndThrowingMethodsGiveTheFailureLineAndTheGameGoesOn) {
  // "methods" limits what the host offers and "throwing" picks the ones that fail when called, so
  // ShowSanXing is missing while ShowADOnPlay exists but throws.
  Launch(R"({"methods": ["ShowADOnPlay", "ShowVideo", "ShowADOnFinish"],
             "throwing": ["ShowADOnPlay"], "adSeconds": 0})");
  LogCapture log;
  QXADManager::ShowSanXing();
  QXADManager::ShowADOnPlay();
  QXADManager::ShowADOnFinish();
  QXADManager::ShowAD("ShowSanXing", "a", "b", "c");
  EXPECT_TRUE(log.Has("I 接口：ShowSanXing()没有实现"));
  EXPECT_TRUE(log.Has("I 接口：ShowADOnPlay()没有实现"));
  EXPECT_TRUE(log.Has(
      "I 接口：ShowSanXing(String SceneNodeName,String Method,String CallbackValue)没有实现"));
  // Three of the four calls fail: ShowSanXing without arguments, ShowADOnPlay, and ShowSanXing
  // with three texts, whose line spells out the longer signature. ShowADOnFinish succeeds and logs
  // no such line.
  EXPECT_EQ(log.Count("没有实现"), 3);
  // The throwing method was reached (and recorded); the missing one never was.
  EXPECT_THAT(Methods(), ElementsAre("ShowADOnPlay", "ShowADOnFinish"));
  EXPECT_EQ(bridge().liveLocalReferences(), 0);
  Frames(5);
}

TEST_F(JavaHost, ABridgeFailureIsACatchableErrorNamingTheJavaException) {
  JniBridge& b = Launch();
  EXPECT_THROW(b.OpenClass("com.example.NoSuchClass"), BridgeError);
  JavaHandle player = b.OpenClass(kPlayerClass);
  EXPECT_THROW(b.GetStaticObjectField(player, "noSuchField"), BridgeError);
  JavaHandle activity = b.GetStaticObjectField(player, kCurrentActivityField);
  // The arguments are part of the method lookup, so a known name with the wrong number of texts
  // fails just as an unknown name does.
  EXPECT_THROW(b.Call(activity, "ShowOPPO", {std::string("one argument too many")}), BridgeError);
  // These calls must work after the four failures above. An exception left pending in the VM would
  // break them, so success shows that the bridge clears it before throwing its own error.
  try {
    b.Call(activity, "HostappExit", {});
    JavaHandle host = b.OpenClass(kHost);
    b.Release(host);
  } catch (const BridgeError& e) {
    ADD_FAILURE() << e.what();
  }
  b.Release(activity);
  b.Release(player);
  EXPECT_EQ(b.liveLocalReferences(), 0);
}

TEST_F(JavaHost, AnObjectArgumentReachesTheAdZoneClass) {
  JniBridge& b = Launch();
  JavaHandle player = b.OpenClass(kPlayerClass);
  JavaHandle activity = b.GetStaticObjectField(player, kCurrentActivityField);
  JavaHandle zone = b.OpenClass("adzoneinit.pellam.io.adzoneinit.AdZoneInit");
  b.CallStatic(zone, "Initialize", {activity});
  // Handle 0 stands for a Java null. The refused call leaves no entry in the host's record, which
  // is why a single Initialize is expected below.
  EXPECT_THROW(b.CallStatic(zone, "Initialize", {JavaHandle(0)}), BridgeError)
      << "the Java method refuses a missing activity";
  b.Release(zone);
  b.Release(activity);
  b.Release(player);
  EXPECT_THAT(Methods(), ElementsAre("AdZoneInit.Initialize"));
}

TEST_F(JavaHost, TheAdZoneInitializerWritesItsFourLinesAndReachesTheRealClassOnEveryCall) {
  JniBridge& b = Launch();
  for (int call = 1; call <= 2; ++call) {
    // Captured inside the loop so that each round sees only its own four lines. The texts are
    // compared exactly, including the spelling "Gettint".
    LogCapture log;
    ASSERT_NO_THROW(adkit::AdZoneInit::Initialize()) << "call " << call;
    EXPECT_THAT(log.lines, ElementsAre("I [AdZoneInitializer] Getting activity...",
                                       "I [AdZoneInitializer] Gettint AdZoneInit class",
                                       "I [AdZoneInitializer] Calling Initialize of AdZoneInit",
                                       "I [AdZoneInitializer] Done"));
  }
  EXPECT_THAT(Methods(), ElementsAre("AdZoneInit.Initialize", "AdZoneInit.Initialize"));
  EXPECT_EQ(b.liveLocalReferences(), 0) << "its handles are released";
}

TEST_F(JavaHost, AReplyFromAJavaThreadArrivesInALaterFrameOnTheMainThread) {
  Launch(R"({"videoSeconds": 0})");
  std::thread::id ranOn;
  // -1 marks "not run yet", since frame numbers are not negative.
  int64_t ranIn = -1;
  const int64_t asked = engine_->clock().frameCount;
  QXADManager::ShowVideo = [&] {
    ranOn = std::this_thread::get_id();
    ranIn = engine_->clock().frameCount;
  };
  ASSERT_TRUE(FramesUntil([&] { return ranIn >= 0; }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // Strictly later, even though the video takes no time: the Java thread's reply is queued and
  // delivered by a frame, not run on the spot.
  EXPECT_GT(ranIn, asked);
}

TEST_F(JavaHost, ADuplicateRewardRunsTheCallbackOnce) {
  Launch(R"({"videoSeconds": 0, "duplicateReply": true})");
  int rewarded = 0;
  QXADManager::ShowVideo = [&] { ++rewarded; };
  ASSERT_TRUE(FramesUntil([&] { return rewarded > 0; }));
  // Without this wait the test could end before the duplicate arrives and would pass without
  // proving anything.
  Settle();
  EXPECT_EQ(rewarded, 1);
}

TEST_F(JavaHost, AVideoPlayedToItsEndRewardsAfterTheCoverAndOneClosedEarlyDoesNot) {
  Launch(R"({"videoSeconds": 0.5})");
  int rewarded = 0;
  QXADManager::ShowVideo = [&] { ++rewarded; };
  Frames(2);
  ASSERT_TRUE(engine_->covered());
  EXPECT_EQ(engine_->cover().current()->title, "ShowVideo");
  ASSERT_TRUE(FramesUntil([&] { return rewarded > 0; }));
  EXPECT_FALSE(engine_->covered());

  // Adding 10 where the first video added 1 shows which callback ran: a wrong reward here would
  // give 11.
  QXADManager::ShowVideo = [&] { rewarded += 10; };
  Frames(2);
  ASSERT_TRUE(engine_->covered());
  // The player presses and releases the close button.
  const auto button = HostCover::CloseButton(Screen::width(), Screen::height());
  const Vec2 at(button.x + button.size / 2, button.y + button.size / 2);
  // Press and release go into separate frames, so the button sees the pointer held for a frame
  // before it is let go.
  engine_->QueueInput({InputEvent::Kind::PointerDown, at, Key::Unknown});
  Frames(1);
  engine_->QueueInput({InputEvent::Kind::PointerUp, at, Key::Unknown});
  Frames(1);
  EXPECT_FALSE(engine_->covered());
  Settle();
  EXPECT_EQ(rewarded, 1) << "a video closed early gives no reward";
  EXPECT_EQ(QXRewardManager::tally.failed, 1) << "the host said so: \"2:closed\"";
}

// On the frame clock the host has no threads: its replies fall due on the frame time it is
// given, so a run is the same frame for frame every time.
TEST_F(JavaHost, OnTheFrameClockALateRewardForAReplacedRequestIsRefusedAndTheNewestPays) {
  // Every video fills at once and its reward comes 6 s (360 frames) after it was asked for.
  Launch(R"({"videoSeconds": 0, "replyDelayMs": 6000})", "frames");
  LogCapture log;
  int first = 0, second = 0;
  QXADManager::ShowVideo = [&] { ++first; };
  Frames(100);
  QXADManager::ShowVideo = [&] { ++second; };  // the first request is replaced
  const int64_t asked = engine_->clock().frameCount;
  // Count from the frame F of the first request. Its reply is due at F+360 and the second's at
  // F+460. After 100 + 259 frames the run stands at F+359 with nothing due; two more reach F+361
  // and the first reply has been refused. Another 98 reach F+459, still unpaid, and the single
  // frame after that pays the second request.
  Frames(259);
  EXPECT_FALSE(log.Has("激励回调")) << "no reply before its 6 s";
  Frames(2);
  EXPECT_EQ(first, 0) << "a reward for a replaced request pays nothing";
  EXPECT_TRUE(log.Has("W 激励回调 1 已过期（最新的请求是 2），不发放奖励"));
  Frames(98);
  EXPECT_EQ(second, 0);
  Frame();
  EXPECT_EQ(second, 1) << "6 s of frames after the request";
  EXPECT_EQ(engine_->clock().frameCount, asked + 360);
  EXPECT_EQ(QXRewardManager::tally.refused, 1);
  // The host did send both replies, so the refusal of the first was decided on the engine's side
  // by comparing request ids.
  EXPECT_THAT(nlohmann::json::parse(HostText("repliesJson")),
              ElementsAre(nlohmann::json({"QX_RewardManager", "RewardCallBack", "1"}),
                          nlohmann::json({"QX_RewardManager", "RewardCallBack", "2"})));
}

TEST_F(JavaHost, AVideoThatWillNotPayIsAnsweredWithItsReasonAndEndsTheRequestAtOnce) {
  struct Case {
    std::string settings, reason;
  };
  const Case cases[] = {
      {R"({"fillRate": 0})", "nofill"},
      {R"({"videoSeconds": -1})", "failed"},  // never ends: the engine's 2 s limit closes it
  };
  for (const Case& c : cases) {
    Launch(c.settings, "frames");
    QXRewardManager::ResetRequests();
    int rewarded = 0;
    std::string reason;
    QXADManager::RequestRewardedVideo([&] { ++rewarded; },
                                      [&](const std::string& why) { reason = why; });
    // The cap keeps a missing answer from hanging the test. The slower case needs about 120
    // frames, when the 2 s cover limit closes the endless video, so 200 leaves room.
    for (int i = 0; i < 200 && reason.empty(); ++i) Frame();
    EXPECT_EQ(reason, c.reason) << c.settings;
    EXPECT_EQ(rewarded, 0) << c.settings;
    // A pending id of 0 means that no request is waiting, so a late reply has nothing left to pay.
    EXPECT_EQ(QXRewardManager::pendingId, 0) << c.settings;
  }
}

TEST_F(JavaHost, CallsTheAppMakesBeforeTheEngineRunsWaitAndArriveWhenItStarts) {
  // No bridge exists yet: an ad network's early callback replies and covers the game.
  QXRewardManager::ResetRequests();
  const char* send = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
  // Sent before the cover is raised, yet delivered only after it closes, because messages wait
  // while the game is covered.
  PlayerCall("SendMessage", send, {"Early", "Reply", "before the engine"});
  const int cover = PlayerCall("coverGame", "(Ljava/lang/String;D)I", {"AppOpen"}, 0.25);
  EXPECT_EQ(cover, 1);
  Launch("{}", "frames");
  LogCapture log;
  Frames(1);
  ASSERT_TRUE(engine_->covered()) << "the early cover is up once the engine runs";
  EXPECT_EQ(engine_->cover().current()->title, "AppOpen");
  EXPECT_EQ(engine_->cover().current()->id, 1);
  // The cover's 0.25 s is 15 frames, so 20 frames outlast it and leave time for the held message.
  Frames(20);
  EXPECT_FALSE(engine_->covered());
  EXPECT_TRUE(log.Has("W host message Reply for Early was dropped: no active object has that name"))
      << "the early message was delivered (to nobody here) after the cover";
  EXPECT_EQ(PlayerCall("coverGame", "(Ljava/lang/String;D)I", {"Next"}, 0.1), 2)
      << "the engine's ids go on after the early ones";
}

TEST_F(JavaHost, WithAdActivitiesTheHostPausesTheGameWhileAnAdShowsAndResumesIt) {
  Launch(R"({"adActivity": true, "adSeconds": 1, "videoSeconds": 2})", "frames");
  int rewarded = 0;
  QXADManager::ShowVideo = [&] { ++rewarded; };
  Frames(2);
  ASSERT_TRUE(engine_->covered());
  EXPECT_TRUE(engine_->lifecycle().state().paused) << "the ad's activity is in front";
  // The 100 frames below are about 1.67 s on the host's clock, short of the 2 s video, so the ad
  // must still be up. The engine's own limit is also 2 s, but its realtime does not move while
  // paused, so only the host can end this cover.
  const double time = engine_->clock().realtime;
  Frames(100);
  EXPECT_EQ(engine_->clock().realtime, time) << "the game's time stands still in the background";
  EXPECT_TRUE(engine_->covered()) << "the host, not the engine, ends the ad";
  while (engine_->covered() && engine_->clock().frameCount < 400) Frame();
  EXPECT_FALSE(engine_->lifecycle().state().paused);
  Frames(3);
  EXPECT_EQ(rewarded, 1) << "the video played to its end";
}

TEST_F(JavaHost, ARecreatedActivityTakesOverAndAThrowingOrMissingOneIsNamedInItsLine) {
  Launch(R"({"videoSeconds": 0.5, "throwing": ["onCoverClosed"]})", "frames");
  LogCapture log;
  int rewarded = 0;
  QXADManager::ShowVideo = [&] { ++rewarded; };
  // The 0.5 s video ends after about 30 frames, so 40 are enough to see its closing. The same
  // count serves the two later stages.
  Frames(40);
  EXPECT_TRUE(log.Has("E Host cover 1 (\"ShowVideo\") closed as \"ended\": the host's "
                      "onCoverClosed threw coverClosed: java.lang.IllegalStateException: "
                      "onCoverClosed failed in the host"))
      << ::testing::PrintToString(log.lines);
  EXPECT_EQ(rewarded, 0) << "the host never heard the video ended";

  // The activity goes away while a video plays, and its cover ends with nobody to tell.
  Launch(R"({"videoSeconds": 0.5})", "frames");
  QXADManager::ShowVideo = [&] { rewarded += 10; };
  Frames(2);
  HostCall("detach");
  Frames(40);
  EXPECT_TRUE(log.Has("W Host cover 2 (\"ShowVideo\") closed as \"ended\": there is no current "
                      "activity to tell"));
  // A re-created activity takes over the host's state: its next video pays.
  HostCall("recreate");
  QXADManager::ShowVideo = [&] { rewarded += 100; };
  Frames(40);
  // The exact 100 also rules out a late payment for the two earlier videos, whose ends the host
  // never heard; those would have added 1 or 10.
  EXPECT_EQ(rewarded, 100);
}

TEST_F(JavaHost, ABridgeOnAThreadOfItsOwnFindsTheAppsClassesAndLeavesTheVmWhenItEnds) {
  Launch();
  std::string calls;
  jint afterwards = JNI_OK;
  std::thread engineThread([&] {
    {
      JniBridge own(vm_, *engine_);
      // On a thread attached from native code, plain FindClass falls back to the system class
      // loader, which on Android does not know the app's classes.
      JavaHandle host = own.OpenClass(kHost);  // through the app's class loader
      calls = own.CallStaticText(host, "callsJson");
      own.Release(host);
    }
    void* env = nullptr;
    afterwards = vm_->GetEnv(&env, JNI_VERSION_1_6);
  });
  // The join must come before the two results are read: it ends the thread's writes and makes them
  // visible here.
  engineThread.join();
  EXPECT_EQ(calls, "[]");
  EXPECT_EQ(afterwards, JNI_EDETACHED) << "the bridge detached the thread it attached";
  Launch();  // the thread's bridge took the engine over: give it back to this thread's
}

// These methods are looked up by name at run time, so a shrinker sees no use of them and would
// rename or remove them without a keep rule. The check is a literal text search: a different
// spacing in the rules file fails it too.
TEST_F(JavaHost, TheKeepRulesListEveryMethodReachedByName) {
  std::ifstream in(std::string(RINGFALL_HOST_DIR) + "/keep-rules.pro");
  ASSERT_TRUE(in);
  std::stringstream rules;
  rules << in.rdbuf();
  const std::string text = rules.str();
  const std::string three = "(java.lang.String, java.lang.String, java.lang.String);";
  for (const char* m :
       {"ShowOPPO", "ShowVIVO", "ShowADOnPlay", "ShowADOnAnyWhere", "ShowADOnFinish",
        "ShowTestNative", "ShowTestChaPing", "ShowADOnStart", "ShowADOnSetting", "ShowADOnPause",
        "ShowADOnBack", "HostappExit", "Show233", "ShowSanXing", "ShowTestTable", "ShowOV",
        "MoreGame", "Policy", "CleanPackageData"})
    EXPECT_NE(text.find(std::string("public void ") + m + "();"), std::string::npos) << m;
  for (const char* m : {"ShowVideo", "SetEmail", "SetMoreGame", "SetPolicy"})
    EXPECT_NE(text.find(std::string("public void ") + m + three), std::string::npos) << m;
  for (const char* entry : {"-keep class com.brindlewood.engine.PlayerActivity",
                            "currentActivity", "native <methods>", "PlayerActivity$Host",
                            "onCoverClosed(int, java.lang.String)",
                            "-keep class adzoneinit.pellam.io.adzoneinit.AdZoneInit",
                            "Initialize(...)"})
    EXPECT_NE(text.find(entry), std::string::npos) << entry;
}

TEST_F(JavaHost, ARewardArrivingWhileCoveredIsDeliveredAfterTheCoverCloses) {
  // The advertisement's cover stays up until the player closes it; the video answers at once from
  // a host thread, so its reply arrives while the game is covered.
  Launch(R"({"adSeconds": -1, "videoSeconds": 0})");
  int rewarded = 0;
  QXADManager::ShowADOnPlay();
  Frames(1);
  ASSERT_TRUE(engine_->covered());
  QXADManager::ShowVideo = [&] { ++rewarded; };
  Settle(300);  // real time for the host thread; 50 frames, well inside the 2 s limit
  ASSERT_TRUE(engine_->covered());
  EXPECT_EQ(rewarded, 0) << "the reply waits while the game is covered";
  // Closing by hand before the limit separates the two events: the reward follows from the cover
  // closing, not from time running out.
  engine_->cover().CloseByPlayer();
  ASSERT_TRUE(FramesUntil([&] { return rewarded > 0; }));
  EXPECT_EQ(rewarded, 1);
  EXPECT_FALSE(engine_->covered());
}

TEST_F(JavaHost, CoversPauseGameTimeAndAllSoundAndACoverLeftUpIsClosedWithAWarning) {
  Launch(R"({"adSeconds": -1})");
  auto* speaker = GameObject::Create("speaker");
  Tone tone;
  // The whole test runs 135 frames after Play, or 2.25 s, so a 10 s tone cannot finish and be
  // mistaken for a paused one.
  tone.duration = 10.f;
  auto* sound = speaker->AddComponent<AudioSource>([&](AudioSource& s) {
    s.clip = MakeTone("tone", tone);
    s.playOnAwake = false;
  });
  auto* music = GameObject::Create("music")->AddComponent<AudioSource>([&](AudioSource& s) {
    s.clip = MakeTone("music", tone);
    s.playOnAwake = false;
    s.ignoreListenerPause = true;
  });
  sound->Play();
  music->Play();
  // Lets both sources move off zero, so that holding a position can be told apart from never
  // having started.
  Frames(2);
  LogCapture log;
  QXADManager::ShowADOnFinish();
  Frames(1);
  ASSERT_TRUE(engine_->covered());
  // Read only after the cover is up, since the frame that raises it may still move the clock.
  const double time = engine_->clock().time;
  const float at = sound->time(), musicAt = music->time();
  Frames(60);
  EXPECT_EQ(engine_->clock().time, time) << "game time stands still under a cover";
  EXPECT_EQ(sound->time(), at) << "game sound holds";
  EXPECT_FALSE(sound->isAdvancing());
  EXPECT_EQ(music->time(), musicAt) << "music holds too, though it ignores the listener pause";
  EXPECT_FALSE(music->isAdvancing());
  EXPECT_TRUE(music->isPlaying()) << "held, not stopped";
  // With the 1 and 60 frames before it this makes 131 frames under the cover, past the 120 of the
  // limit.
  Frames(70);  // the limit is 2 s
  EXPECT_FALSE(engine_->covered());
  EXPECT_TRUE(
      log.Has("W Host cover \"ShowADOnFinish\" was still up after 2 s; the engine closed it"));
  Frames(2);
  EXPECT_GT(engine_->clock().time, time);
  EXPECT_GT(sound->time(), at);
  EXPECT_GT(music->time(), musicAt) << "music goes on where it stood";
}

TEST_F(JavaHost, TenThousandHostCallsLeaveNoLocalReferenceBehind) {
  // The host lacks "ShowVideo" by its settings: each call reaches the Java method with its three
  // texts, which then refuses it without keeping them.
  Launch(R"({"methods": ["SetPolicy"]})");
  const std::string big(2000, 'x');
  // Runs the same path first so that one-time allocations, such as class loading, happen before
  // the first heap reading and do not count as a leak.
  for (int i = 0; i < 200; ++i) QXADManager::ShowAD("ShowVideo", big, big, big);  // warm up
  const long before = std::stol(HostText("heapUsedAfterGc"));
  // Opened after the warm-up so that its 200 failure lines stay out of the count of 10,000.
  LogCapture log;
  for (int i = 0; i < 10000; ++i) QXADManager::ShowAD("ShowVideo", big, big, big);
  const long after = std::stol(HostText("heapUsedAfterGc"));
  EXPECT_EQ(log.Count("没有实现"), 10000);
  EXPECT_EQ(bridge().liveLocalReferences(), 0);
  // 30,000 leaked strings of 2,000 characters would hold over 60 MB.
  EXPECT_LT(after - before, 8L * 1024 * 1024) << before << " " << after;
}

TEST_F(JavaHost, TheCallRecordKeepsTheLatestTenThousandCalls) {
  // A long session must not fill the host's heap with its record; the latest calls stay listed.
  // (On the frame clock, so that the "nofill" answers wait instead of starting a thread each.)
  Launch(R"({"fillRate": 0})", "frames");
  // The bounds make 10,001 calls, numbered 0 to 10000: one more than the record holds. Call 0
  // drops out, so the list starts at "1" and ends at "10000".
  for (int i = 0; i <= 10000; ++i)
    QXADManager::ShowAD("ShowVideo", "QX_RewardManager", "RewardCallBack", std::to_string(i));
  const nlohmann::json calls = Calls();
  ASSERT_EQ(calls.size(), 10000u);
  EXPECT_EQ(calls.front(), nlohmann::json({"ShowVideo", "QX_RewardManager", "RewardCallBack", "1"}));
  EXPECT_EQ(calls.back()[3], "10000");
}

TEST_F(JavaHost, ABadSettingsFileIsAnErrorThatNamesTheFileAndTheFault) {
  struct Case {
    std::string text, fault;  // fault: empty when the file is good
  };
  // The enclosing object counts as a level too: 15 brackets inside it make exactly the permitted
  // 16, while 17 make 18. The 15-deep case must therefore get past the nesting check and fail on
  // its unknown key instead.
  const std::string deep = std::string(17, '[') + std::string(17, ']');
  const std::string deepEnough = std::string(15, '[') + std::string(15, ']');
  const Case cases[] = {
      {R"({"fillRate": 2})", "fillRate"},
      {R"({"seed": 1.5})", "seed: 1.5 is not a whole number"},
      {R"({"replyDelayMs": 2.5})", "replyDelayMs: 2.5 is not a whole number"},
      {R"({"seed": 3, "seed": 4})", "duplicate key \"seed\""},
      {R"({"answers": {"SetPolicy": "1", "SetPolicy": "-1"}})", "duplicate key \"SetPolicy\""},
      {R"({"answers": )" + deep + "}", "nesting deeper than 16 levels"},
      {R"({"fillRate": 01})", "bad number"},
      {R"({"fillRate": .5})", "bad number"},
      {R"({"answers": {"SetPolicy": "\q"}})", "unknown escape"},
      {R"({"bad": )" + std::string(70000, ' ') + "1}", "larger than 65536 bytes"},
      {"\xEF\xBB\xBF{\"seed\": 7, \"replyDelayMs\": 2e3}", ""},
      {R"({"methods": [], "x": )" + deepEnough + "}", "unknown setting \"x\""},
  };
  // This bridge is used directly and never installed in the engine. All cases share it, so a
  // launch that throws must leave it fit for the next one.
  auto bridge = std::make_unique<JniBridge>(vm_, *engine_);
  JavaHandle host = bridge->OpenClass(kHost);
  for (const Case& c : cases) {
    std::ofstream(settings_, std::ios::trunc) << c.text;
    try {
      bridge->CallStatic(host, "launch", {settings_.string()});
      // Reached only when launch accepted the file, which is right just for the case with an empty
      // fault: a byte order mark, and 2e3 as a whole number.
      EXPECT_EQ(c.fault, "") << c.text.substr(0, 60) << " was taken";
    } catch (const BridgeError& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("host settings " + settings_.string() + ": "))
          << c.text.substr(0, 60);
      // An empty fault here means that a good file was refused, which is a failure whatever the
      // message says.
      if (c.fault.empty())
        ADD_FAILURE() << c.text.substr(0, 60) << ": " << e.what();
      else
        EXPECT_THAT(e.what(), ::testing::HasSubstr(c.fault)) << c.text.substr(0, 60);
    }
  }
  bridge->Release(host);
}

}  // namespace
