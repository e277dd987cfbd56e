// The desktop game: a window with drawing, sound and input around the same engine and scenes
// that ringfall-sim runs headless. `--screenshot FILE --frames N` renders N frames, saves what
// the window shows as a PNG and quits; such a capture runs at a fixed 1/60 s a frame, so it shows
// the same moment of the game on a fast machine and a loaded one. `--replay FILE` watches a
// recorded run at its recorded pace: space pauses, the right arrow steps a frame, Escape or
// closing the window quits; nothing else the player does reaches the game.
#include <CLI/CLI.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/replay.h"
#include "app/run_setup.h"
#include "content/content.h"
#include "content/kit_objects.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/desktop/desktop_loop.h"

namespace {

// Plays a replay in a window opened at the recorded screen's size.
int WatchReplay(const std::string& path, double speed, engine::WindowConfig window, int msaa,
                engine::DesktopRunOptions run) {
  auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "ringfall: --replay %s: %s\n", path.c_str(), why.c_str());
    return 2;
  };
  std::string problem;
  std::optional<std::string> bytes = app::ReadReplayFile(path, problem);
  if (!bytes) return refuse(problem);
  app::ReplayPlayer player(std::move(*bytes));
  app::ReplayError error;
  if (!player.Open(error)) return refuse("damaged at " + error.Describe());
  engine::Log::ClearSinks();
  engine::Log::AddSink(engine::Log::ConsoleSink());
  std::unique_ptr<engine::Engine> engine = player.SetUp(problem, content::kFolderName);
  if (!engine) return refuse("cannot be run: " + problem);
  window.width = player.summary().header.screenWidth;
  window.height = player.summary().header.screenHeight;
  // The replay sets the pace; the display must not.
  window.vsync = false;
  engine::DesktopLoop loop(*engine);
  if (!loop.Open(window, msaa)) return 1;
  loop.SetWidestAspect(3.f / 4.f);
  player.Begin(*engine);

  // The watcher's own keys: the window's events are read here, so none reaches the game.
  bool paused = false, quit = false;
  int steps = 0;
  std::vector<engine::InputEvent> events;
  run.gate = [&]() -> engine::FrameGate {
    events.clear();
    engine->window().Poll(events);
    for (auto& e : events) {
      if (e.kind != engine::InputEvent::Kind::KeyDown) continue;
      if (e.key == engine::Key::Escape) quit = true;
      if (e.key == engine::Key::Space) paused = !paused;
      if (e.key == engine::Key::Right && paused) ++steps;
    }
    if (quit) return {engine::FrameGate::Step::Stop};
    if (paused && steps == 0) return {engine::FrameGate::Step::Hold};
    if (paused) --steps;
    float dt = 0.f;
    if (!player.Advance(*engine, dt)) return {engine::FrameGate::Step::Stop};
    return {engine::FrameGate::Step::Run, static_cast<double>(dt) / speed};
  };
  const int status = loop.Run(run);
  engine::Log::Info("Replay " + path + ": watched " + std::to_string(player.framesPlayed()) +
                    " of " + std::to_string(player.summary().frames) + " frames");
  engine->SetFrameTap(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli("ringfall: the desktop game", "ringfall");
  app::CommonOptions common;
  app::AddCommonOptions(cli, common);
  bool fullscreen = false, noVsync = false, saveBtnLists = false;
  engine::DesktopRunOptions run;
  engine::WindowConfig window;
  int targetFps = -1;
  cli.add_flag("--fullscreen", fullscreen, "Fill the screen");
  app::AddIntegerOption(cli, "--width", window.width, 1, INT_MAX, "Window width in pixels")
      ->capture_default_str();
  app::AddIntegerOption(cli, "--height", window.height, 1, INT_MAX, "Window height in pixels")
      ->capture_default_str();
  cli.add_flag("--no-vsync", noVsync, "Do not wait for the display between frames");
  cli.add_flag("--gles", window.gles,
               "Draw with OpenGL ES 3.0 (the phone's API) instead of the desktop core profile");
  bool noMsaa = false;
  int msaa = -1;
  cli.add_flag("--no-msaa", noMsaa, "Draw without multisampling");
  app::AddIntegerOption(
      cli, "--msaa", msaa, 0, INT_MAX,
      "Multisampling samples per pixel (default: 4, or 0 on a software rasterizer)");
  app::AddIntegerOption(cli, "--fps", targetFps, 1, INT_MAX,
                        "Target frame rate (the game may set its own)");
  cli.add_option("--screenshot", run.screenshot,
                 "After --frames frames, save what the window shows to this PNG file and quit");
  cli.add_flag("--uncapped", run.uncapped,
               "Run as fast as possible, ignoring the target frame rate (measurements)");
  cli.add_flag("--stats", run.stats,
               "Print frame figures at exit (frames per second, our CPU time per frame)");
  cli.add_flag("--save-btn-lists", saveBtnLists,
               "At exit, write the button router's lists (with this run's key-pair edits) back "
               "to the btnManager asset");
  std::string replayFile;
  double speed = 1.0;
  cli.add_option("--replay", replayFile,
                 "Watch a replay at its recorded pace: space pauses, the right arrow steps a "
                 "frame, Escape quits (the run comes from the file: no other run flags)");
  cli.add_option("--speed", speed, "With --replay: play this many times as fast (0.01 to 100)")
      ->check(CLI::Validator(
          [](std::string& text) {
            double v = 0;
            return CLI::detail::lexical_cast(text, v) && std::isfinite(v) && v >= 0.01 &&
                           v <= 100.0
                       ? std::string()
                       : "not a number from 0.01 to 100: " + text;
          },
          "SPEED"));
  if (auto stop = app::ParseCommandLine(cli, argc, argv, common)) return *stop;
  if (!run.screenshot.empty() && common.frames < 1) common.frames = 1;
  if (cli.count("--speed") > 0 && replayFile.empty()) {
    std::fprintf(stderr, "ringfall: --speed needs --replay FILE\n");
    return 2;
  }
  if (!replayFile.empty()) {
    if (auto flag = app::RunFlagBesideReplay(cli, {"--frames", "--screenshot"})) {
      std::fprintf(stderr, "ringfall: --replay takes the run from the file: %s cannot be given "
                   "with it\n", flag->c_str());
      return 2;
    }
    run.frames = common.frames;
    window.fullscreen = fullscreen;
    window.hidden = false;
    return WatchReplay(replayFile, speed, window, noMsaa ? 0 : msaa, run);
  }

  app::Run setup;
  if (auto stop = app::SetUpRun(common, "ringfall", setup)) return *stop;
  engine::Engine& engine = *setup.engine;
  window.fullscreen = fullscreen;
  // Captures must not wait for a display that may never refresh.
  window.vsync = !noVsync && run.screenshot.empty();
  engine::DesktopLoop loop(engine);
  if (!loop.Open(window, noMsaa ? 0 : msaa)) return 1;
  // Laid out for portrait phones and tablets: a landscape or wider window shows the game at its
  // full height between black bars.
  loop.SetWidestAspect(3.f / 4.f);
  if (targetFps > 0) engine::Time::SetTargetFrameRate(targetFps);
  setup.LoadStartScene();

  run.frames = common.frames;
  if (!run.screenshot.empty()) run.fixedFrameTime = 1.f / 60.f;
  run.printFirstFrame = std::getenv("RINGFALL_PRINT_FIRST_FRAME") != nullptr;
  int status = loop.Run(run);
  // Before the engine goes, while the router still holds the lists.
  if (saveBtnLists && !content::SaveBtnLists()) status = 1;
  if (!setup.FinishRecording() && status == 0) status = 1;
  if (!engine.SaveAtExit() && status == 0) status = 1;
  return status;
}
