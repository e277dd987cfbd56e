// The desktop game: a window with drawing, sound and input around the same engine and scenes
// that ringfall-sim runs headless. `--screenshot FILE --frames N` renders N frames, saves what
// the window shows as a PNG and quits; such a capture runs at a fixed 1/60 s a frame, so it shows
// the same moment of the game on a fast machine and a loaded one.
#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "app/run_setup.h"
#include "content/kit_objects.h"
#include "engine/core/time.h"
#include "engine/desktop/desktop_loop.h"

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
  if (auto stop = app::ParseCommandLine(cli, argc, argv, common)) return *stop;
  if (!run.screenshot.empty() && common.frames < 1) common.frames = 1;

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
  if (!engine.SaveAtExit() && status == 0) status = 1;
  return status;
}
