// ringfall-sim as a whole process: flags, scripts, host, state report and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/sim_script.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace {
// The Java VM of "--host java" catches SIGSEGV itself; under the address sanitizer its handler
// must stay in place and the VM's allocations at exit are not ours (no effect in other builds).
// The VM also checks every JNI call; its reports go to standard error, where the Java host's
// tests look for them.
constexpr const char* kEnv =
    "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 RINGFALL_CHECK_JNI=1 ";

// The source tree: $RINGFALL_SOURCE_DIR as CTest sets it, else the tree this test was built from
// (the test program started by hand).
fs::path SourceDir() {
  const char* dir = std::getenv("RINGFALL_SOURCE_DIR");
  return dir && *dir ? fs::path(dir) : fs::path(RINGFALL_SOURCE_TREE);
}

struct SimRun {
  int status;
  std::string out;
};

class SimTest : public ::testing::Test {
 protected:
  SimTest() { dir_ = test_support::FreshTestFolder("ringfall-sim-"); }
  ~SimTest() override { fs::remove_all(dir_); }

  SimRun Sim(const std::string& args) {
    const bool java = args.find("--host java") != std::string::npos;
    std::string cmd = std::string(java ? kEnv : "") + RINGFALL_SIM + " --data-dir " +
                      dir_.string() + " " + args + " 2>" + (dir_ / "stderr").string();
    SimRun r{0, ""};
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  std::string Stderr() {
    std::ifstream in(dir_ / "stderr");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  nlohmann::json State(const std::string& out) {
    size_t brace = out.find("\n{");
    return nlohmann::json::parse(brace == std::string::npos ? out : out.substr(brace + 1));
  }
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  fs::path dir_;
};
}  // namespace

TEST_F(SimTest, StateReportsFramesTimePrefsAndScene) {
  SimRun r = Sim("--frames 30 --pref currentLevel=2 --pref-str PellamKit_Cohort=Base --state");
  ASSERT_EQ(r.status, 0) << r.out << Stderr();
  auto j = State(r.out);
  EXPECT_EQ(j["frames"], 30);
  EXPECT_NEAR(j["time"].get<double>(), 0.5, 1e-4);
  EXPECT_EQ(j["timeScale"], 1.0);
  EXPECT_EQ(j["activeScene"], "launcher");
  EXPECT_EQ(j["prefs"]["currentLevel"], 2);
  EXPECT_EQ(j["prefs"]["PellamKit_Cohort"], "Base");
  EXPECT_TRUE(j["hostCalls"].is_array());
  // The store was written and is read back by the next run.
  SimRun again = Sim("--frames 1 --state");
  EXPECT_EQ(State(again.out)["prefs"]["currentLevel"], 2);
}

TEST_F(SimTest, ScriptDrivesTimeScaleLoadsAndHostMessages) {
  auto script = Write("s.txt",
                      "# comment\n"
                      "0 timescale 0.5\n"
                      "2 load game\n"
                      "3 host Nobody Hello there\n");
  SimRun r = Sim("--frames 6 --script " + script.string() + " --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  auto j = State(r.out);
  EXPECT_EQ(j["timeScale"], 0.5);
  EXPECT_EQ(j["activeScene"], "game");
  EXPECT_NE(r.out.find("W host message Hello for Nobody was dropped"), std::string::npos) << r.out;
}

TEST_F(SimTest, HostMessagesToSceneWiringOperationsAreDropped) {
  auto script = Write("host.txt",
                      "10 host Canvas Spin\n10 host Canvas Spin\n10 host Canvas Spin\n"
                      "10 host Ball Win\n");
  SimRun r = Sim("--scene game --frames 200 --script " + script.string() + " --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  auto count = [&](const std::string& part) {
    int n = 0;
    for (size_t at = r.out.find(part); at != std::string::npos; at = r.out.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("W host message Spin for Canvas was dropped"), 3) << r.out;
  EXPECT_EQ(count("W host message Win for Ball was dropped"), 1) << r.out;
  auto prefs = State(r.out)["prefs"];
  EXPECT_EQ(prefs.value("currentLevel", 0), 0) << "no level passed unplayed";
  EXPECT_EQ(prefs.value("currency", 0), 0) << "no prize paid";
}

TEST_F(SimTest, ARunWhoseLastSaveFailedEndsWithStatusOneAndAFinalLine) {
  fs::create_directories(dir_ / "prefs.json.tmp" / "x");  // every write of the store fails
  SimRun r = Sim("--frames 120 --pref currentLevel=2");
  EXPECT_EQ(r.status, 1) << r.out;
  int failures = 0;
  for (size_t at = r.out.find("could not write"); at != std::string::npos;
       at = r.out.find("could not write", at + 1))
    ++failures;
  EXPECT_EQ(failures, 1) << "one line when writing starts failing, not one per frame";
  EXPECT_NE(r.out.rfind("E the preferences of this run were not saved"), std::string::npos);
  fs::remove_all(dir_ / "prefs.json.tmp");
  EXPECT_EQ(Sim("--frames 2 --pref currentLevel=2").status, 0);
}

TEST_F(SimTest, BadInputIsAnErrorThatNamesItBeforeTheRun) {
  struct Case {
    std::string args, mentions;
  };
  auto bad = Write("bad.txt", "0 pointer down 10 20\n4 pointer sideways 1 2\n");
  auto badKey = Write("badkey.txt", "1 key down Hyper\n");
  auto badFrame = Write("badframe.txt", "x tap PlayButton\n");
  auto nanScale = Write("nan.txt", "0 timescale nan\n");
  auto infScale = Write("inf.txt", "0 timescale inf\n");
  auto nanPointer = Write("nanpointer.txt", "0 pointer down 10 20\n1 pointer move nan 20\n");
  auto hugeScale = Write("huge.txt", "0 pointer down 10 20\n500 timescale 1e10\n");
  const fs::path fifo = dir_ / "script.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  auto huge = Write("long.txt", "0 pointer down 10 20\n");
  fs::resize_file(huge, (size_t{16} << 20) + 1);  // sparse: costs no disk
  std::vector<Case> cases = {
      {"--pref currentLevel=abc", "currentLevel=abc"},
      {"--pref noequals", "noequals"},
      {"--pref-str =x", "=x"},
      {"--script " + bad.string(), "script line 2"},
      {"--script " + badKey.string(), "Hyper"},
      {"--script " + badFrame.string(), "script line 1"},
      {"--scene nowhere", "nowhere"},
      {"--host-method ShowVideo", "--host test"},
      {"--frames -3", "frames"},
      {"--unknown-flag", "unknown-flag"},
      {"--script " + nanScale.string(), "script line 1"},
      {"--script " + infScale.string(), "finite"},
      {"--script " + nanPointer.string(), "script line 2"},
      {"--script " + hugeScale.string(), "from 0 to 100"},
      // Exists, but reading it fails.
      {"--script /proc/self/mem", "cannot be read"},
      // No plain file: never read from (an endless device) or waited on (a pipe with no writer).
      {"--script /dev/zero", "is not a regular file"},
      {"--script " + fifo.string(), "is not a regular file"},
      {"--script " + huge.string(), "is larger than the 16 MiB"},
      {"--pref-str name=\xff", "UTF-8"},
      {"--pref-str \xfe=x", "UTF-8"},
      {"--dt inf", "--dt"},
      {"--dt nan", "--dt"},
      // Numbers out of range or not whole are refused, not rounded or clamped to the largest.
      {"--seed -1", "--seed"},
      {"--seed 1e23", "--seed"},
      {"--seed 18446744073709551616", "--seed"},
      {"--seed 0x10", "--seed"},
      {"--frames 9223372036854775808", "--frames"},
      {"--frames 2.5", "--frames"},
      {"--frames ' 5'", "--frames"},
      {"--host test --host-reply-after 2147483648", "--host-reply-after"},
  };
  for (auto& c : cases) {
    const bool framesGiven = c.args.find("--frames") != std::string::npos;
    SimRun r = Sim(c.args + (framesGiven ? "" : " --frames 5") + " --state");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(Stderr().find(c.mentions), std::string::npos) << c.args << ": " << Stderr();
    EXPECT_EQ(r.out.find("\"frames\""), std::string::npos) << "no run for " << c.args;
  }
}

TEST_F(SimTest, ASettingTheStoreRefusesStopsTheRunAndWritesNothing) {
  // A store close to its limit: one more large text does not fit.
  const std::string big(1000 * 1000, 'a');
  const std::string file = "{\n \"filler\": \"" + big + "\",\n \"currentLevel\": 1\n}\n";
  Write("prefs.json", file);
  SimRun r = Sim("--frames 5 --pref currentLevel=3 --pref-str extra=" + std::string(60000, 'b') +
                 " --state");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(Stderr().find("--pref-str extra"), std::string::npos) << Stderr();
  EXPECT_EQ(r.out.find("\"frames\""), std::string::npos) << "no run";
  std::ifstream in(dir_ / "prefs.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file)
      << "the file keeps what it held, the accepted --pref included";
  // The largest seed and frame count themselves are fine.
  EXPECT_EQ(Sim("--frames 1 --seed 18446744073709551615").status, 0);
}

TEST_F(SimTest, HelpListsEveryFlag) {
  SimRun r = Sim("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* flag : {"--scene", "--frames", "--dt", "--seed", "--data-dir", "--pref",
                           "--pref-str", "--script", "--host", "--host-method",
                           "--host-reply-after", "--state", "--progress", "--autoplay", "timescale", "tap"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST(SimScriptTest, ParsesEveryCommand) {
  std::string error;
  auto parsed = app::ParseScript(
      "0 pointer down 1.5 2\n1 pointer move 3 4\n2 pointer up 3 4\n3 key down C\n4 key up c\n"
      "5 tap Play Button\n6 host QX_RewardManager RewardCallBack\n7 host A B some value\n"
      "8 timescale 0\n9 load 1\n",
      error);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->size(), 10u);
  EXPECT_EQ((*parsed)[0].x, 1.5f);
  EXPECT_EQ((*parsed)[3].key, engine::Key::C);
  EXPECT_EQ((*parsed)[4].key, engine::Key::C);
  EXPECT_EQ((*parsed)[5].name, "Play Button");
  EXPECT_EQ((*parsed)[6].value, "");
  EXPECT_EQ((*parsed)[7].value, "some value");
  EXPECT_EQ((*parsed)[8].scale, 0.f);
  EXPECT_EQ((*parsed)[9].name, "1");
}

TEST_F(SimTest, TapPressesTheNamedControlAndWarnsWhenThereIsNone) {
  auto tap = Write("tap.txt", "10 tap PlayButton\n");
  SimRun r = Sim("--scene game --frames 30 --script " + tap.string() + " --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  EXPECT_EQ(State(r.out)["isGameStarted"], true);
  auto missing = Write("missing.txt", "10 tap NoSuchButton\n");
  r = Sim("--scene game --frames 30 --script " + missing.string() + " --state");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("W tap: no active UI object named NoSuchButton"), std::string::npos);
  EXPECT_EQ(State(r.out)["isGameStarted"], false);
}

TEST_F(SimTest, TestHostRecordsCallsAndAnswersTheVideoRequest) {
  // Autoplay in "lose" mode fails the run; the revive button asks for a video, which the test host
  // answers 30 frames later, and the revived ball plays on. The run stops while a revived ball
  // plays on (the revive offer is per scene load, and a second fail restarts the level): after a
  // deliberate change of the game's course, check the frame count still ends there.
  SimRun r =
      Sim("--scene game --autoplay lose --host test --host-method ShowVideo "
          "--host-reply-after 30 --frames 630 --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  auto j = State(r.out);
  int videos = 0;
  for (auto& call : j["hostCalls"])
    if (call[0] == "ShowVideo") {
      ++videos;
      // Each request carries its id, which the test host echoes.
      EXPECT_EQ(call, nlohmann::json({"ShowVideo", "QX_RewardManager", "RewardCallBack",
                                      std::to_string(videos)}));
    }
  EXPECT_GT(videos, 0);
  EXPECT_EQ(j["rewards"]["refused"], 0);
  EXPECT_EQ(j["reviveShown"], true);
  // The host implements the method, so no failure line is written for it.
  EXPECT_EQ(r.out.find("接口：ShowVideo"), std::string::npos);
}

TEST_F(SimTest, CoinsWonOnTheWheelAreStillThereAfterARestartOfTheGame) {
  // Open the wheel and spin it; the prize is paid and the scene reloads about 330 frames later.
  auto spin = Write("spin.txt", "5 tap WheelButton\n10 tap SpinButton\n");
  SimRun r = Sim("--scene game --frames 420 --seed 3 --script " + spin.string() + " --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  auto won = State(r.out);
  const int prize = won["prefs"]["currency"].get<int>();
  ASSERT_GT(prize, 0) << r.out;
  EXPECT_EQ(won["currency"], prize) << "the reloaded scene shows the stored balance";
  // A new process starts from the stored balance, and the next prize adds to it.
  SimRun again = Sim("--scene game --frames 5 --state");
  ASSERT_EQ(again.status, 0) << Stderr();
  EXPECT_EQ(State(again.out)["currency"], prize);
  r = Sim("--scene game --frames 420 --seed 3 --script " + spin.string() + " --state");
  EXPECT_EQ(State(r.out)["prefs"]["currency"], 2 * prize);
}

TEST_F(SimTest, TheAnalyticsFileSettingWritesTheRunsEventsIntoTheDataFolder) {
  SimRun r =
      Sim("--scene game --autoplay lose --host test --host-method ShowVideo "
          "--host-reply-after 30 --frames 900 --pref analyticsFile=1");
  ASSERT_EQ(r.status, 0) << Stderr();
  std::ifstream in(dir_ / "analytics" / "events.jsonl");
  std::vector<std::string> events;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    std::string event = j["event"];
    if (event == "ad_request") event += " " + j["parameters"][0].get<std::string>();
    events.push_back(event);
  }
  for (const char* expected : {"level_start", "level_fail", "ad_request ShowVideo", "revive"})
    EXPECT_NE(std::find(events.begin(), events.end(), expected), events.end()) << expected;
  // One "level_start" per run: the next comes only after the run before it failed or won (a
  // revive goes on with the same run).
  bool running = false;
  for (const std::string& event : events) {
    if (event == "level_start") {
      EXPECT_FALSE(running) << "a second level_start within one run";
      running = true;
    }
    if (event == "level_fail" || event == "level_win") running = false;
  }
  // The setting is stored; a fresh store leaves it off, and the run writes no file. With no
  // analytics system at all, the facade says so once in the whole run.
  fs::remove_all(dir_ / "analytics");
  fs::remove(dir_ / "prefs.json");
  r = Sim("--scene game --autoplay lose --frames 300");
  ASSERT_EQ(r.status, 0) << Stderr();
  EXPECT_FALSE(fs::exists(dir_ / "analytics"));
  size_t lines = 0;
  for (size_t at = r.out.find("E No analytics interface found"); at != std::string::npos;
       at = r.out.find("E No analytics interface found", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << r.out;
}

namespace {

TEST_F(SimTest, TheLauncherStartsTheGameBehindTheLoadingPanelAndGreetsWithThePausePanel) {
  // The default start is the launcher: its home panel shows, the music plays.
  SimRun r = Sim("--frames 2 --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  auto j = State(r.out);
  EXPECT_EQ(j["activeScene"], "launcher");
  EXPECT_EQ(j["overlay"]["home"], true);
  EXPECT_EQ(j["overlay"]["pause"], false);
  EXPECT_EQ(j["music"], nlohmann::json({{"on", true}, {"volume", 0.6f}, {"playing", true}}));

  auto tap = Write("start.txt", "1 tap StartButton\n");
  r = Sim("--frames 401 --script " + tap.string() +
          " --host test --host-method ShowOPPO --host-method ShowVIVO --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  j = State(r.out);
  EXPECT_EQ(j["activeScene"], "game");
  EXPECT_EQ(j["overlay"], nlohmann::json({{"home", false},
                                          {"loading", false},
                                          {"pause", true},
                                          {"info", "进入游戏"},
                                          {"progress", 1.0}}));
  EXPECT_EQ(j["timeScale"], 1.0);
  std::vector<std::string> asked;
  for (auto& call : j["hostCalls"]) asked.push_back(call[0]);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "ShowOPPO"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "ShowVIVO"), asked.end());
  EXPECT_EQ(r.out.find("接口：ShowOPPO"), std::string::npos) << "the test host was not asked";
  EXPECT_EQ(j["music"]["playing"], true);
}

TEST_F(SimTest, TheMusicSwitchedOffStaysOffOnTheNextStart) {
  SimRun r = Sim("--frames 2 --pref BGM_TYPE=0 --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  EXPECT_NE(r.out.find("I BGM 关闭"), std::string::npos);
  auto j = State(r.out);
  EXPECT_EQ(j["music"]["on"], false);
  EXPECT_EQ(j["music"]["playing"], false);
}

// The same seed, frame time and input give the same run on every processor and compiler: a long
// autoplay run reports, bit for bit, the state recorded on x86-64 (the golden file), whichever
// compiler built it, and so does the ARM64 build (the physics library is built with the tree,
// without fused multiply-adds, for that). After a deliberate change of the game's behaviour,
// record the file again on x86-64 with RINGFALL_RECORD_STATE=1.
TEST_F(SimTest, ALongAutoplayRunEndsInTheRecordedStateOnEveryProcessor) {
  const fs::path golden = SourceDir() / "tests" / "app" / "autoplay_state.json";
  SimRun r = Sim("--scene game --frames 12000 --seed 1 --autoplay --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  const size_t brace = r.out.find("\n{");
  ASSERT_NE(brace, std::string::npos) << r.out;
  const std::string state = r.out.substr(brace + 1);
#if defined(__x86_64__)
  if (std::getenv("RINGFALL_RECORD_STATE")) {
    std::ofstream(golden, std::ios::binary | std::ios::trunc) << state;
    GTEST_SKIP() << "recorded " << golden;
  }
#endif
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  const std::string recorded((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // Numbers are printed with enough digits to read back the same bits, so equal text is an
  // equal state; the diff names what moved.
  EXPECT_EQ(state, recorded) << nlohmann::json::diff(nlohmann::json::parse(recorded),
                                                     nlohmann::json::parse(state))
                                    .dump(1);
}

}  // namespace
#ifdef RINGFALL_WITH_JAVA

// Headless, the Java host keeps time in frames: the same seed and settings give the same host
// calls, replies and state on every run, and every video played to its end revives the ball.
TEST_F(SimTest, WithTheJavaHostThatFillsEveryVideoTheRunIsExactAndEachFilledVideoRevives) {
  const std::string settingsText = R"({"fillRate": 1, "videoSeconds": 1, "adSeconds": 1})";
  const std::string args = "--scene game --autoplay lose --seed 3 --frames 3000 --host java "
                           "--pref analyticsFile=1 --state --host-config ";
  SimRun first = Sim(args + Write("fill.json", settingsText).string());
  ASSERT_EQ(first.status, 0) << Stderr();
  EXPECT_EQ(Stderr().find("WARNING"), std::string::npos) << "the VM's JNI checks: " << Stderr();
  std::ifstream in(dir_ / "analytics" / "events.jsonl");
  int fails = 0, revives = 0;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    fails += j["event"] == "level_fail";
    revives += j["event"] == "revive";
  }
  in.close();
  // The second run starts from a fresh data folder, as the first did.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  SimRun second = Sim(args + Write("fill.json", settingsText).string());
  ASSERT_EQ(second.status, 0) << Stderr();
  EXPECT_EQ(first.out, second.out) << "the same seed and settings give the same run";

  const nlohmann::json state = State(first.out);
  int videos = 0;
  for (auto& call : state["hostCalls"]) videos += call[0] == "ShowVideo";
  // Videos played to their end: the host's reward replies (a failure reply carries a reason).
  int completed = 0;
  bool lastInFlight = false;
  for (auto& reply : state["hostReplies"])
    if (reply[1] == "RewardCallBack" && reply[2].get<std::string>().find(':') == std::string::npos) {
      ++completed;
      lastInFlight = reply[2] == std::to_string(state["rewards"]["pending"].get<int>());
    }
  EXPECT_GE(videos, 3);
  EXPECT_EQ(state["rewards"]["refused"], 0);
  EXPECT_EQ(state["rewards"]["failed"], 0);
  // Every completed video revived the ball, except one whose reply the run's end cut off.
  EXPECT_EQ(revives, completed - (lastInFlight ? 1 : 0)) << videos << " videos";
  EXPECT_EQ(state["rewards"]["paid"], revives);
  // Each run fails once, revives, and fails for good: two fails per revive (a last run may be cut
  // short after its first fail).
  EXPECT_GE(2 * revives + 1, fails) << fails << " fails, " << revives << " revives";
}

TEST_F(SimTest, TheJavaHostRecordsItsCallsAndABadSettingsFileStopsTheRun) {
  SimRun r = Sim("--scene game --frames 2 --host java --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  EXPECT_EQ(Stderr().find("WARNING"), std::string::npos) << "the VM's JNI checks: " << Stderr();
  EXPECT_TRUE(State(r.out)["hostCalls"].is_array());
  fs::path bad = Write("bad.json", R"({"fillRate": "all"})");
  r = Sim("--frames 1 --host java --host-config " + bad.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(Stderr().find("fillRate"), std::string::npos) << Stderr();
  r = Sim("--frames 1 --host-config " + bad.string());
  EXPECT_EQ(r.status, 2) << "--host-config needs --host java";
}
#endif

TEST_F(SimTest, StateReportsTheButtonListsWithTheKeyPairEdits) {
  // T+D takes the settings control out of every list (so it asks for the anywhere placement,
  // in that press and the next), H+D puts it into the no-ad list again (asking for nothing).
  fs::path script = Write("edit.txt",
                          "2 key down T\n2 key down D\n5 tap SettingsButton\n8 key up T\n"
                          "8 key up D\n10 tap SettingsButton\n12 key down H\n12 key down D\n"
                          "15 tap SettingsButton\n18 key up H\n18 key up D\n20 tap SettingsButton\n");
  SimRun r = Sim("--scene game --frames 30 --host test --host-method ShowADOnAnyWhere --script " +
                 script.string() + " --state");
  ASSERT_EQ(r.status, 0) << Stderr();
  nlohmann::json j = State(r.out);
  ASSERT_EQ(j["btnLists"].size(), 9u);
  EXPECT_EQ(j["btnLists"][0]["name"], "OV都弹广告按钮");
  EXPECT_EQ(j["btnLists"][7]["name"], "不接广告的按钮");
  const auto& noAd = j["btnLists"][7]["buttons"];
  ASSERT_FALSE(noAd.empty());
  EXPECT_EQ(noAd.back(), "SettingsButton") << "added back at the end of the list";
  EXPECT_EQ(std::count(noAd.begin(), noAd.end(), "SettingsButton"), 1);
  EXPECT_EQ(j["hostCalls"], nlohmann::json::parse(R"([["ShowADOnAnyWhere"], ["ShowADOnAnyWhere"]])"));
}

// The test switch, as a flag or as the stored setting: the touch diagnostics run and a press
// opens the simulated native-ad card; without it, nothing of the test panels is in play.
TEST_F(SimTest, TheKitTestSwitchPutsTheTestPanelsIntoPlayAndTheStateShowsThem) {
  fs::path script = Write("press.txt", "10 pointer down 270 300\n12 pointer up 270 300\n");
  for (const char* sw : {"--kit-test", "--pref kitTest=1", ""}) {
    fs::remove(dir_ / "prefs.json");
    SimRun r = Sim(std::string("--scene game --frames 60 ") + sw + " --script " + script.string() +
                   " --state");
    ASSERT_EQ(r.status, 0) << Stderr();
    nlohmann::json j = State(r.out);
    const bool on = *sw != 0;
    EXPECT_EQ(j["kitTest"]["touchDiagnostics"], on) << sw;
    EXPECT_EQ(j["kitTest"]["nativePanelOpen"], on) << sw;
    EXPECT_EQ(j["kitTest"]["popOutOpen"], false) << sw;
    EXPECT_EQ(j["notices"], nlohmann::json::parse(R"({"shown": 0, "shownDuringRun": 0,
                                                      "mostAtOnce": 0})"))
        << sw;
  }
}
