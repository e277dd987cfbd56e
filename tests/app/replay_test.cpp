// Replays: runs recorded with --record re-simulate to the same end (a drag session, an autoplay
// win, an autoplay lose revived through the test host), any change to what a run took in or to
// its recorded end is found, a killed recording verifies up to its last frame, damaged files are
// refused with a line that names the place, and a recording made on another processor or by the
// desktop game verifies here.
#include "app/replay.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/replay_file.h"
#include "app/run_setup.h"
#include "app/sim_driver.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/platform/test_twins.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void Spill(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

struct Verdict {
  int status;
  std::string line;
};

class ReplayTest : public ::testing::Test {
 protected:
  ReplayTest() { dir_ = test_support::FreshTestFolder("ringfall-replay-"); }
  ~ReplayTest() override {
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    fs::remove_all(dir_);
  }

  // Runs the headless driver in this process with a fresh data folder (or `data`); returns its
  // status.
  int Sim(std::vector<std::string> args, fs::path data = {}) {
    static int run = 0;
    if (data.empty()) data = dir_ / ("data" + std::to_string(++run));
    args.insert(args.begin(), {"ringfall-sim", "--data-dir", data.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    const int status = app::RunSim(static_cast<int>(argv.size()), argv.data());
    ::testing::internal::GetCapturedStdout();
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    return status;
  }
  fs::path Record(const std::string& name, const std::vector<std::string>& args) {
    const fs::path file = dir_ / name;
    std::vector<std::string> all = args;
    all.push_back("--record");
    all.push_back(file.string());
    EXPECT_EQ(Sim(all), 0);
    return file;
  }
  Verdict Verify(const fs::path& file) {
    ::testing::internal::CaptureStdout();
    const int status = app::VerifyReplay(file.string());
    std::string out = ::testing::internal::GetCapturedStdout();
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return {status, out};
  }
  // Writes `from` again frame by frame into `to`, letting `edit` change each frame and the end.
  void Rewrite(const fs::path& from, const fs::path& to,
               const std::function<void(uint64_t, app::ReplayFrame&)>& edit,
               const std::function<void(app::ReplayEnd&)>& editEnd = nullptr) {
    const std::string bytes = Slurp(from);
    app::ReplayReader reader(bytes);
    app::ReplayHeader header;
    app::ReplayError error;
    ASSERT_TRUE(reader.ReadHeader(header, error)) << error.Describe();
    std::string out = app::ReplayEncoder::Header(header);
    app::ReplayEncoder encoder;
    app::ReplayFrame frame;
    std::optional<app::ReplayEnd> end;
    std::optional<app::ReplayError> bad;
    for (uint64_t n = 1; reader.Next(frame, end, bad); ++n) {
      edit(n, frame);
      encoder.Frame(frame, out);
    }
    ASSERT_FALSE(bad) << bad->Describe();
    if (end) {
      if (editEnd) editEnd(*end);
      out += app::ReplayEncoder::End(*end);
    }
    Spill(to, out);
  }
  // Every frame of a replay, read back.
  std::vector<app::ReplayFrame> Frames(const fs::path& file) {
    const std::string bytes = Slurp(file);
    app::ReplayReader reader(bytes);
    app::ReplayHeader header;
    app::ReplayError error;
    std::vector<app::ReplayFrame> frames;
    if (!reader.ReadHeader(header, error)) return frames;
    app::ReplayFrame frame;
    std::optional<app::ReplayEnd> end;
    std::optional<app::ReplayError> bad;
    while (reader.Next(frame, end, bad)) frames.push_back(frame);
    return frames;
  }
  fs::path Write(const std::string& name, const std::string& text) {
    Spill(dir_ / name, text);
    return dir_ / name;
  }
  fs::path dir_;
};

// A player's drag session: start the game, then turn the column with a held drag and a flick.
std::string DragScript() {
  std::string s = "5 tap PlayButton\n30 pointer down 270 480\n";
  for (int f = 31; f < 90; ++f)
    s += std::to_string(f) + " pointer move " + std::to_string(270 + 3 * (f - 30)) + ".25 480\n";
  s += "90 pointer up 447.25 480\n100 pointer down 100 300\n101 pointer move 180 300\n"
       "102 pointer up 260 300\n";
  return s;
}

}  // namespace

TEST_F(ReplayTest, RecordedRunsReSimulateToTheSameEnd) {
  const fs::path script = Write("drag.txt", DragScript());
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* outcome;
  };
  const Case cases[] = {
      {"drag", {"--scene", "game", "--frames", "200", "--script", script.string()}, nullptr},
      {"win", {"--scene", "game", "--frames", "1500", "--seed", "3", "--autoplay", "win"}, "win"},
      {"kit-test", {"--scene", "game", "--frames", "300", "--kit-test", "--autoplay"}, nullptr},
      {"lose-revive",
       {"--scene", "game", "--frames", "900", "--autoplay", "lose", "--host", "test",
        "--host-method", "ShowVideo", "--host-reply-after", "30"},
       "fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Record(std::string(c.name) + ".rfr", c.args);
    const Verdict v = Verify(file);
    EXPECT_EQ(v.status, 0) << v.line;
    EXPECT_NE(v.line.find("the same"), std::string::npos) << v.line;
    app::ReplayError error;
    auto summary = app::CheckReplay(Slurp(file), error);
    ASSERT_TRUE(summary) << error.Describe();
    ASSERT_TRUE(summary->end);
    EXPECT_EQ(summary->frames, std::stoull(c.args[3]));
    EXPECT_EQ(summary->header.scene, "game");
    if (c.outcome) {
      EXPECT_STREQ(app::ReplayOutcomeName(summary->end->outcome), c.outcome);
    }
  }
  // The drag reached the engine as the pointer events of the script, at their frames.
  const auto drag = Frames(dir_ / "drag.rfr");
  ASSERT_EQ(drag.size(), 200u);
  ASSERT_EQ(drag[30].input.size(), 1u);
  EXPECT_EQ(drag[30].input[0].kind, engine::InputEvent::Kind::PointerDown);
  EXPECT_EQ(drag[40].input[0].position.x, 300.25f);
  // The revive came through the host: its reward reply arrived 30 frames after the request.
  bool rewarded = false;
  for (auto& f : Frames(dir_ / "lose-revive.rfr"))
    for (auto& m : f.messages) rewarded |= m.object == "QX_RewardManager";
  EXPECT_TRUE(rewarded);
}

// What the game keeps beside its store (the drag hint's memory) is part of where a run starts:
// a recording made where the hint was done long ago verifies, and verifying writes nothing there.
TEST_F(ReplayTest, TheDataFilesBesideTheStoreGoWithTheReplay) {
  const fs::path data = dir_ / "played-before";
  fs::create_directories(data);
  Spill(data / "drag_hint_done", "1\n");
  const fs::path file = dir_ / "hinted.rfr";
  ASSERT_EQ(Sim({"--scene", "game", "--frames", "90", "--record", file.string()}, data), 0);
  app::ReplayError error;
  auto summary = app::CheckReplay(Slurp(file), error);
  ASSERT_TRUE(summary) << error.Describe();
  ASSERT_EQ(summary->header.files.size(), 1u);
  EXPECT_EQ(summary->header.files[0].first, "drag_hint_done");
  const Verdict v = Verify(file);
  EXPECT_EQ(v.status, 0) << v.line;
  // Without it the run starts with the hint up: another state.
  const fs::path without = dir_ / "without.rfr";
  std::string bytes = Slurp(file);
  app::ReplayHeader h = summary->header;
  h.files.clear();
  app::ReplayReader reader(bytes);
  app::ReplayHeader ignored;
  ASSERT_TRUE(reader.ReadHeader(ignored, error));
  Rewrite(file, without, [](uint64_t, app::ReplayFrame&) {});
  std::string rewritten = Slurp(without);
  const std::string oldHeader = app::ReplayEncoder::Header(summary->header);
  Spill(without, app::ReplayEncoder::Header(h) + rewritten.substr(oldHeader.size()));
  EXPECT_EQ(Verify(without).status, 1);
  EXPECT_EQ(Slurp(data / "drag_hint_done"), "1\n");
}

TEST_F(ReplayTest, AChangedScoreInputOrFrameTimeFailsVerification) {
  const fs::path script = Write("drag.txt", DragScript());
  const fs::path file =
      Record("drag.rfr", {"--scene", "game", "--frames", "150", "--script", script.string()});
  ASSERT_EQ(Verify(file).status, 0);
  struct Case {
    const char* name;
    std::function<void(uint64_t, app::ReplayFrame&)> frame;
    std::function<void(app::ReplayEnd&)> end;
  };
  const Case cases[] = {
      {"score", [](uint64_t, app::ReplayFrame&) {}, [](app::ReplayEnd& e) { e.score += 10; }},
      {"input",
       [](uint64_t n, app::ReplayFrame& f) {
         if (n == 41) f.input.at(0).position.x += 1.f;
       },
       nullptr},
      {"frame time",
       [](uint64_t n, app::ReplayFrame& f) {
         if (n == 60) f.frameTime = std::nextafter(f.frameTime, 1.f);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path changed = dir_ / (std::string(c.name) + ".rfr");
    Rewrite(file, changed, c.frame, c.end);
    const Verdict v = Verify(changed);
    EXPECT_EQ(v.status, 1) << v.line;
    EXPECT_NE(v.line.find("they differ"), std::string::npos) << v.line;
  }
}

TEST_F(ReplayTest, AKilledRecordingVerifiesUpToItsLastFrame) {
  // A run killed while it plays leaves every frame it wrote.
  const fs::path file = dir_ / "killed.rfr";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string data = (dir_ / "data").string(), record = file.string();
    std::string cmd = std::string(RINGFALL_SIM) + " --data-dir " + data +
                      " --scene game --autoplay --frames 1000000 --record " + record +
                      " >/dev/null";
    ::execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 600 && (!fs::exists(file) || fs::file_size(file) < 3000); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(fs::exists(file));
  Verdict v = Verify(file);
  EXPECT_EQ(v.status, 0) << v.line;
  EXPECT_NE(v.line.find("no end (the run stopped after frame "), std::string::npos) << v.line;
  EXPECT_NE(v.line.find("verified up to its last frame"), std::string::npos) << v.line;

  // A frame cut off midway (killed while writing it) is left out; a changed frame before the
  // cut is still found through the checkpoints.
  const std::string bytes = Slurp(file);
  const fs::path cut = dir_ / "cut.rfr";
  Spill(cut, bytes.substr(0, bytes.size() - 3));
  v = Verify(cut);
  EXPECT_EQ(v.status, 0) << v.line;
  const fs::path changed = dir_ / "changed.rfr";
  Rewrite(file, changed, [](uint64_t n, app::ReplayFrame& f) {
    if (n == 20) f.frameTime *= 2.f;
  });
  v = Verify(changed);
  EXPECT_EQ(v.status, 1) << v.line;
  EXPECT_NE(v.line.find("first differs at the checkpoint of frame 300"), std::string::npos)
      << v.line;
}

TEST_F(ReplayTest, ADamagedFileIsRefusedWithALineThatNamesThePlace) {
  app::ReplayHeader h;
  h.gameVersion = app::kGameVersion;
  h.scene = "game";
  h.screenWidth = 540;
  h.screenHeight = 960;
  const std::string header = app::ReplayEncoder::Header(h);
  const std::string at = "byte " + std::to_string(header.size());
  app::ReplayEncoder encoder;
  std::string frames;
  app::ReplayFrame frame;
  frame.frameTime = 1.f / 60.f;
  for (int i = 0; i < 3; ++i) encoder.Frame(frame, frames);
  app::ReplayEnd end;
  end.frames = 3;
  const std::string good = header + frames + app::ReplayEncoder::End(end);
  auto frameTime = [](float t) {
    std::string s("\x02", 1);
    uint32_t bits;
    std::memcpy(&bits, &t, 4);
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(bits >> (8 * i)));
    return s;
  };
  app::ReplayHeader escaping = h;
  escaping.files = {{"../prefs.json", "{}"}};
  std::string otherVersion = good, hugeHeader = good;
  otherVersion[4] = 9;
  hugeHeader.replace(6, 4, "\xff\xff\xff\x7f");
  app::ReplayEnd tooMany = end;
  tooMany.frames = 7;

  struct Case {
    const char* name;
    std::string bytes;
    std::string says;
  };
  const Case cases[] = {
      {"empty", "", "byte 0: the file ends inside its header"},
      {"foreign", "PK\x03\x04 some archive", "byte 0: not a replay"},
      {"cut header", good.substr(0, header.size() - 2), "the file ends inside its header"},
      {"other version", otherVersion, "byte 6: format version 9; this build reads version 1"},
      {"huge header", hugeHeader, "byte 10: a header of 2147483647 bytes (at most 2097152)"},
      {"unknown command", header + "\x99" + frames, at + " (frame 1): an unknown record 153"},
      {"data file outside its folder", app::ReplayEncoder::Header(escaping) + frames,
       "a data file named \"../prefs.json\""},
      {"frame time nan", header + frameTime(std::nanf("")),
       at + " (frame 1): a frame time that is not a finite number above 0"},
      {"frame time infinite", header + frameTime(std::numeric_limits<float>::infinity()),
       "a frame time that is not a finite number above 0"},
      {"frame time zero", header + frameTime(0.f),
       "a frame time that is not a finite number above 0"},
      {"frame time negative", header + frames + frameTime(-0.01f),
       "(frame 4): a frame time that is not a finite number above 0"},
      {"frame count past the end", header + frames + app::ReplayEncoder::End(tooMany),
       "the end counts 7 frames; the file holds 3"},
      {"trailing bytes", good + "xy", "2 bytes after the end"},
      {"huge text", header + std::string("\x20\xff\xff\xff\xff\x0f", 6),
       "a text of 4294967295 bytes (at most 65536)"},
      {"overlong number", header + std::string("\x41\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 11),
       "a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Write("bad.rfr", c.bytes);
    const Verdict v = Verify(file);
    EXPECT_EQ(v.status, 2) << v.line;
    EXPECT_NE(v.line.find(c.says), std::string::npos) << v.line;
    EXPECT_EQ(v.line.rfind("replay " + file.string() + ": ", 0), 0u) << v.line;
  }
  // Whole, it is taken (its made-up digest then differs from the run's).
  const Verdict whole = Verify(Write("good.rfr", good));
  EXPECT_EQ(whole.status, 1) << whole.line;
  const Verdict missing = Verify(dir_ / "nowhere.rfr");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.line.find("cannot be read (No such file or directory)"), std::string::npos);
}

TEST_F(ReplayTest, TheDriverRefusesRunFlagsBesideAReplay) {
  const fs::path file = Write("good.rfr", "");
  EXPECT_EQ(Sim({"--replay", file.string(), "--verify", "--autoplay"}), 2);
  EXPECT_EQ(Sim({"--verify"}), 2);
  EXPECT_EQ(Sim({"--frames", "1", "--record", (dir_ / "no" / "such" / "f.rfr").string()}), 2);
}

// A replay recorded on x86-64 and kept with the tests verifies on every processor and compiler
// (the ARM64 build runs this under qemu). After a deliberate change of the game's behaviour,
// record it again on x86-64 with RINGFALL_RECORD_STATE=1.
TEST_F(ReplayTest, AReplayRecordedOnAnotherProcessorVerifiesHere) {
  const char* source = std::getenv("RINGFALL_SOURCE_DIR");
  const fs::path kept = fs::path(source && *source ? source : RINGFALL_SOURCE_TREE) / "tests" /
                        "app" / "replays" / "lose_revive.rfr";
#if defined(__x86_64__)
  if (std::getenv("RINGFALL_RECORD_STATE")) {
    fs::create_directories(kept.parent_path());
    Record("kept.rfr",
           {"--scene", "game", "--frames", "700", "--seed", "5", "--autoplay", "lose", "--host",
            "test", "--host-method", "ShowVideo", "--host-reply-after", "20"});
    fs::copy_file(dir_ / "kept.rfr", kept, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "recorded " << kept;
  }
#endif
  const Verdict v = Verify(kept);
  EXPECT_EQ(v.status, 0) << v.line;
  EXPECT_NE(v.line.find("the same"), std::string::npos) << v.line;
  // It holds a revive through the host: the video request's answer and the reward's reply.
  bool rewarded = false;
  for (auto& f : Frames(kept))
    for (auto& m : f.messages) rewarded |= m.operation == "RewardCallBack";
  EXPECT_TRUE(rewarded);
}

TEST_F(ReplayTest, AScoreReportCarriesTheDigestOfTheReplaySoFar) {
  auto e = std::make_unique<engine::Engine>(engine::EngineConfig::InMemory());
  auto board = std::make_unique<engine::TestLeaderboard>();
  engine::TestLeaderboard* b = board.get();
  e->SetLeaderboard(std::move(board));
  e->scenes().SetBuildList({{"main", [] {}}});
  e->scenes().LoadNow(0);
  engine::Leaderboard::ReportScore(3);
  EXPECT_EQ(b->lastReplayDigest(), "") << "a run that is not recorded has none";
  app::ReplayRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Create((dir_ / "board.rfr").string(), error)) << error;
  recorder.Start(*e, 1, "main", false, {});
  e->Run(5);
  engine::Leaderboard::ReportScore(12);
  EXPECT_EQ(b->lastReportedScore(), 12);
  EXPECT_EQ(b->lastReplayDigest(), recorder.ReplayDigest());
  EXPECT_EQ(b->lastReplayDigest().rfind("5:", 0), 0u) << b->lastReplayDigest();
  e->Run(1);
  EXPECT_NE(recorder.ReplayDigest(), b->lastReplayDigest()) << "the digest follows the replay";
  recorder.Finish(*e);
  engine::Leaderboard::ReportScore(13);
  EXPECT_EQ(b->lastReplayDigest(), "");
}

#ifdef RINGFALL_GAME
// The desktop game records what its window, clock and bot gave it; the headless driver verifies
// the file, and the game watches it again to its end (at eight times the pace here).
TEST_F(ReplayTest, ADesktopRecordingVerifiesHeadlessAndPlaysBackInTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const fs::path file = dir_ / "desktop.rfr";
  const std::string watch = std::string("ALSOFT_DRIVERS=null ") + RINGFALL_GAME + " --no-msaa ";
  const std::string game = watch + "--data-dir " + (dir_ / "data").string() + " ";
  ASSERT_EQ(std::system((game +
                         "--scene game --frames 150 --autoplay --width 600 --height 900 "
                         "--record " +
                         file.string() + " >/dev/null 2>&1")
                            .c_str()),
            0);
  const Verdict v = Verify(file);
  EXPECT_EQ(v.status, 0) << v.line;
  EXPECT_NE(v.line.find("the same"), std::string::npos) << v.line;
  // The window's measured frame times went in bit for bit; its screen size too.
  const auto frames = Frames(file);
  ASSERT_EQ(frames.size(), 150u);
  std::string header = Slurp(file);
  app::ReplayReader reader(header);
  app::ReplayHeader h;
  app::ReplayError error;
  ASSERT_TRUE(reader.ReadHeader(h, error));
  EXPECT_EQ(h.screenWidth, 600);
  EXPECT_EQ(h.screenHeight, 900);

  const fs::path log = dir_ / "watch.txt";
  ASSERT_EQ(
      std::system(
          (watch + "--replay " + file.string() + " --speed 8 >" + log.string() + " 2>&1").c_str()),
      0)
      << Slurp(log);
  EXPECT_NE(Slurp(log).find("watched 150 of 150 frames"), std::string::npos) << Slurp(log);
  EXPECT_NE(
      std::system((watch + "--replay " + file.string() + " --autoplay >/dev/null 2>&1").c_str()), 0)
      << "a run flag beside a replay is refused";
}
#endif

#ifdef RINGFALL_WITH_JAVA
// A run against the reference Java host (its videos cover the game, its rewards revive the ball)
// verifies without any Java: the covers, replies and bridge answers are in the replay.
TEST_F(ReplayTest, ARunAgainstTheJavaHostVerifiesWithoutIt) {
  const fs::path settings =
      Write("fill.json", R"({"fillRate": 1, "videoSeconds": 1, "adSeconds": 1})");
  const fs::path file = dir_ / "java.rfr";
  // The Java VM catches SIGSEGV itself; under the address sanitizer its handler must stay in place.
  const std::string cmd =
      std::string("ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 ") +
      RINGFALL_SIM + " --data-dir " + (dir_ / "data").string() +
      " --scene game --autoplay lose --host java --host-config " + settings.string() +
      " --frames 900 --record " + file.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  bool covered = false, rewarded = false;
  for (auto& f : Frames(file)) {
    covered |= !f.covers.requests.empty();
    for (auto& m : f.messages) rewarded |= m.operation == "RewardCallBack";
  }
  EXPECT_TRUE(covered);
  EXPECT_TRUE(rewarded);
  const Verdict v = Verify(file);
  EXPECT_EQ(v.status, 0) << v.line;
  EXPECT_NE(v.line.find("the same"), std::string::npos) << v.line;
}
#endif

// The host's lifecycle is taken in like the rest: a run sent to the background for a while (its
// frames count for nothing there) replays with the same pauses.
TEST_F(ReplayTest, ARunSentToTheBackgroundReplaysWithItsPauses) {
  const fs::path file = dir_ / "paused.rfr";
  {
    app::ResetProcessState();
    engine::EngineConfig config = engine::EngineConfig::InMemory();
    config.resourceDir = content::ResourceFolder();
    engine::Engine e(config);
    content::Register(e);
    app::ReplayRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Create(file.string(), error)) << error;
    engine::Random::Seed(4);
    recorder.Start(e, 4, "game", false, {});
    e.scenes().LoadNow(1);
    recorder.Started();
    e.Run(30);
    e.lifecycle().Pause();
    e.Run(20);
    e.lifecycle().Resume();
    e.Run(30);
    recorder.Finish(e);
  }
  int changes = 0;
  for (auto& f : Frames(file)) changes += f.lifecycle.has_value();
  EXPECT_EQ(changes, 3) << "paused, back, and on again";
  const Verdict v = Verify(file);
  EXPECT_EQ(v.status, 0) << v.line;
  const fs::path never = dir_ / "never-paused.rfr";
  Rewrite(file, never, [](uint64_t, app::ReplayFrame& f) { f.lifecycle.reset(); });
  EXPECT_EQ(Verify(never).status, 1);
}
