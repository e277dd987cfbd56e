// The headless driver ringfall-sim.
#include "app/sim_driver.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/autoplay.h"
#include "app/notice_watch.h"
#include "app/replay.h"
#include "app/sim_script.h"
#include "app/state_report.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/lookup.h"
#include "game/ball.h"
#include "game/column.h"

namespace app {

namespace {
// The lambda captures `key` under a new name because C++17 does not let a lambda capture a
// structured binding directly. The JSON object sorts its keys, so the order in the store does not
// show in the report.
nlohmann::json PrefsJson(const engine::PrefStore& store) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [key, v] : store.values()) std::visit([&j, &key = key](auto& x) { j[key] = x; }, v);
  return j;
}

// Status 2 marks a run that could not be started as asked; status 1 is left for a run that played
// but could not be saved or recorded.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "ringfall-sim: %s\n", message.c_str());
  return 2;
}

// `javaRun`, when given, adds the Java host's replies; `notices`, the notices the run showed.
void PrintState(engine::Engine& engine, const std::vector<std::vector<std::string>>& hostCalls,
                const Run* javaRun = nullptr, const nlohmann::json* notices = nullptr) {
  nlohmann::json j;
  j["frames"] = engine.clock().frameCount;
  j["time"] = engine.clock().time;
  j["timeScale"] = engine.clock().timeScale;
  j["activeScene"] = engine.scenes().active().name;
  j["prefs"] = PrefsJson(engine.prefs());
  nlohmann::json calls = nlohmann::json::array();
  for (auto& call : hostCalls) calls.push_back(call);
  j["hostCalls"] = calls;
  // The key is left out altogether without a Java host, so a reader can tell "no such host" from
  // "a host that sent nothing".
  if (javaRun) j["hostReplies"] = javaRun->HostReplies();
  TowerState(j);
  RunState(j);
  OverlayState(j);
  KitState(j);
  if (notices) j["notices"] = *notices;
  // dump() throws on text that is not valid UTF-8, so whatever goes into the report has to be
  // UTF-8.
  std::cout << j.dump(2) << std::endl;
}

// Runs a replay with the game's log lines on the console and, with `state`, the state report.
int PlayReplay(const std::string& path, bool state) {
  // The steps depend on each other: read the file, open it, let the player build the engine,
  // begin, then advance. A failure in the first three returns status 2 before a frame has run.
  std::string problem;
  std::optional<std::string> bytes = ReadReplayFile(path, problem);
  if (!bytes) return UsageError("--replay " + path + ": " + problem);
  ReplayPlayer player(std::move(*bytes));
  ReplayError error;
  if (!player.Open(error)) return UsageError("--replay " + path + ": damaged at " + error.Describe());
  // Set before SetUp, so that what is logged while the engine is being built reaches the console
  // too.
  engine::Log::ClearSinks();
  engine::Log::AddSink(engine::Log::ConsoleSink());
  std::unique_ptr<engine::Engine> engine = player.SetUp(problem);
  if (!engine) return UsageError("--replay " + path + ": cannot be run: " + problem);
  player.Begin(*engine);
  // Advance fills in `dt` for the coming frame, so frame times come from the recording and not
  // from --dt; it returns false when there are no more frames.
  float dt = 0.f;
  while (player.Advance(*engine, dt)) engine->Frame(dt);
  // A replay has no Run and so no live host, hence the empty list of calls.
  if (state) PrintState(*engine, {});
  // Detaches the tap while player and engine both still exist; the engine, declared later, is
  // destroyed first.
  engine->SetFrameTap(nullptr);
  return 0;
}
}  // namespace

int RunSim(int argc, char** argv) {
  CLI::App cli("ringfall-sim: runs Ringfall headless at a fixed frame time", "ringfall-sim");
  CommonOptions common;
  // Replaces the -1 default, which means "until closed" and would have no end in a headless run.
  common.frames = 0;
  // Headless runs are exact: the Java host keeps time in frames.
  common.hostFrameClock = true;
  AddCommonOptions(cli, common);
  float dt = 1.f / 60.f;
  std::string scriptFile;
  bool state = false;
  cli.add_option("--dt", dt, "Frame time in seconds")
      ->capture_default_str()
      ->check(CLI::PositiveNumber)
      ->check(CLI::Validator(
          [](std::string& text) {
            // "inf" passes as a positive number; no frame time may be one.
            float v = 0;
            // The text is read as a float, the type of `dt`, so "1e39", finite as a double but too
            // large for a float, is refused as well.
            return CLI::detail::lexical_cast(text, v) && std::isfinite(v)
                       ? std::string()
                       : "not a finite number: " + text;
          },
          "FINITE"));
  cli.add_option("--script", scriptFile, "Script of \"<frame> <command>\" lines")
      ->check(CLI::ExistingFile);
  cli.add_flag("--state", state, "Print the final state as JSON after the last frame");
  std::string replayFile;
  bool verify = false;
  cli.add_option("--replay", replayFile,
                 "Run a replay file again (the run comes from the file: no other run flags)");
  cli.add_flag("--verify", verify,
               "With --replay: re-simulate and compare with the recorded end; prints one line, "
               "exits 0 (the same), 1 (they differ) or 2 (the file cannot be taken)");
  long long progressEvery = 0;
  // The least value taken is 1, which leaves 0 to mean "off" and keeps the modulo in the frame
  // loop from dividing by zero.
  AddIntegerOption(cli, "--progress", progressEvery, 1, LLONG_MAX,
                   "Every N frames, log one line of the run's progress (level, score, points "
                   "earned since the start), so a long run can be seen to be moving");
  cli.footer(
      "Script commands (one per line, \"<frame> <command>\"):\n"
      "  pointer down|move|up X Y   key down|up KEY   tap NAME\n"
      "  host OBJECT METHOD [VALUE]   timescale S   load SCENE");
  if (auto stop = ParseCommandLine(cli, argc, argv, common)) return *stop;
  if (common.frames < 0) return UsageError("--frames must be >= 0");
  if (verify && replayFile.empty()) return UsageError("--verify needs --replay FILE");
  if (!replayFile.empty()) {
    // Everything a run starts from and takes in is in the file.
    if (auto flag = RunFlagBesideReplay(cli, {"--script", "--dt"}))
      return UsageError("--replay takes the run from the file: " + *flag +
                        " cannot be given with it");
    // Returns before PlayReplay, so --state prints no report together with --verify.
    if (verify) return VerifyReplay(replayFile);
    return PlayReplay(replayFile, state);
  }

  std::string error;
  // The script is read and parsed before SetUpRun, so a bad one is reported before an engine or a
  // replay file exists.
  std::vector<ScriptCommand> script;
  if (!scriptFile.empty()) {
    auto text = ReadScriptFile(scriptFile, error);
    if (!text) return UsageError(error);
    auto parsed = ParseScript(*text, error);
    if (!parsed) return UsageError(error);
    script = std::move(*parsed);
  }

  Run run;
  if (auto stop = SetUpRun(common, "ringfall-sim", run)) return *stop;
  engine::Engine& engine = *run.engine;
  const std::vector<std::string>& names = run.sceneNames;
  // Scene names can be checked only now that the build list is known. Doing it before the first
  // frame means the lookup in the loop cannot come back with -1 halfway through a run.
  for (auto& c : script)
    if (c.kind == ScriptCommand::Kind::Load && ResolveScene(c.name, names) < 0)
      return UsageError("script: scene \"" + c.name + "\" is not in the build list");
  run.LoadStartScene();

  NoticeWatch notices;
  // Taps release one frame after they press, at the same point.
  std::vector<std::pair<long long, glm::vec2>> releases;
  // Index of the first command not yet carried out; it only moves forward, which is why the script
  // is sorted by frame next. The sort is stable so that commands for the same frame keep their
  // order in the file.
  size_t next = 0;
  std::stable_sort(
      script.begin(), script.end(),
      [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
  long long earned = 0;
  // Taken after the start scene is loaded, so a score set by the load does not count as earned.
  int lastScore = game::mc::score;
  for (long long frame = 0; frame < common.frames; ++frame) {
    // Releases go in before the frame's own commands: with taps at frames 5 and 6, frame 6 queues
    // the first tap's release and then the second press.
    for (auto it = releases.begin(); it != releases.end();) {
      if (it->first == frame) {
        engine.QueueInput({engine::InputEvent::Kind::PointerUp, it->second, engine::Key::Unknown});
        it = releases.erase(it);
      } else {
        ++it;
      }
    }
    // Matches on equality, so it needs the sorted order, frame numbers from 0 up and a loop that
    // skips no frame. Commands at or past the --frames count are not reached.
    for (; next < script.size() && script[next].frame == frame; ++next) {
      const ScriptCommand& c = script[next];
      switch (c.kind) {
        case ScriptCommand::Kind::Pointer:
          engine.QueueInput({c.inputKind, {c.x, c.y}, engine::Key::Unknown});
          break;
        case ScriptCommand::Kind::Key:
          engine.QueueInput({c.inputKind, {0, 0}, c.key});
          break;
        case ScriptCommand::Kind::Tap: {
          // The object is looked up when the tap falls due, before this frame runs, so it must
          // already be active. If it is not, the tap is dropped with a warning and the run goes
          // on.
          auto point = engine::ui::TapPointOf(c.name);
          if (!point) {
            engine::Log::Warning("tap: no active UI object named " + c.name);
            break;
          }
          engine.QueueInput({engine::InputEvent::Kind::PointerDown, *point, engine::Key::Unknown});
          engine.QueueInput({engine::InputEvent::Kind::PointerMove, *point, engine::Key::Unknown});
          // A tap at frame 10 presses in frame 10 and releases in frame 11, so a run needs at
          // least 12 frames to finish it.
          releases.push_back({frame + 1, *point});
          break;
        }
        case ScriptCommand::Kind::Host:
          engine.PostHostMessage(c.name, c.method, c.value);
          break;
        case ScriptCommand::Kind::TimeScale:
          // Script commands that change the engine directly are reported to the recorder just
          // before they take effect, so the replay can repeat them.
          if (run.recorder) run.recorder->TimeScale(c.scale);
          engine::Time::SetTimeScale(c.scale);
          break;
        case ScriptCommand::Kind::Load: {
          const int index = ResolveScene(c.name, names);
          if (run.recorder) run.recorder->Load(index);
          engine.scenes().Load(index);
          break;
        }
      }
    }
    // Comes after the script's commands and right before the frame, with the same `dt`, so the
    // Java host's clock and the engine stay in step.
    run.BeforeFrame(dt);
    engine.Frame(dt);
    // Only the state report shows what the watch counts.
    if (state) notices.Observe();
    // Points earned: every rise of the score, so a run that fails and starts again still
    // counts up while the game is being played.
    if (progressEvery > 0) {
      // Falls in the score are skipped: 0, 3, 0, 2 over successive frames earns 3 + 2 = 5, though
      // the score ends at 2.
      const int score = game::mc::score;
      if (score > lastScore) earned += score - lastScore;
      lastScore = score;
      // `frame` counts from 0, so with --progress 60 the first line comes after the frame with
      // index 59 and says 60.
      if ((frame + 1) % progressEvery == 0)
        engine::Log::Info("progress: frame " + std::to_string(frame + 1) + ", level " +
                          std::to_string(game::Base::currentLevel) + ", score " +
                          std::to_string(score) + ", points earned " + std::to_string(earned));
    }
    // Tested after the frame, so the frame in which the host asked to end is played and counted.
    if (engine.endRequested()) break;  // the host finished its activity
  }

  if (state) {
    const nlohmann::json seen = notices.Json();
    PrintState(engine, run.HostCalls(), run.javaHost ? &run : nullptr, &seen);
  }
  // Kept out of the return expression on purpose of order: inside the && it would be skipped
  // whenever SaveAtExit failed, and the recording would lose its checked end. Either failure gives
  // status 1.
  const bool recorded = run.FinishRecording();
  return engine.SaveAtExit() && recorded ? 0 : 1;
}

}  // namespace app
