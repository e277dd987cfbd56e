// The desktop game: a window with drawing, sound and input around the same engine and scenes
// that ringfall-sim runs headless. `--screenshot FILE --frames N` renders N frames, saves what
// the window shows as a PNG and quits.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "app/autoplay.h"
#include "app/sim_driver.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/desktop/audio_openal.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/desktop/render_gl.h"
#include "engine/render/png_io.h"

namespace {

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ringfall: %s\n", message.c_str());
  return 2;
}

long long WallNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli("ringfall: the desktop game", "ringfall");
  app::CommonOptions common;
  app::AddCommonOptions(cli, common);
  bool fullscreen = false, noVsync = false, stats = false, uncapped = false;
  std::string screenshot;
  engine::WindowConfig window;
  int targetFps = -1;
  cli.add_flag("--fullscreen", fullscreen, "Fill the screen");
  cli.add_option("--width", window.width, "Window width in pixels")->capture_default_str();
  cli.add_option("--height", window.height, "Window height in pixels")->capture_default_str();
  cli.add_flag("--no-vsync", noVsync, "Do not wait for the display between frames");
  bool noMsaa = false;
  int msaa = -1;
  cli.add_flag("--no-msaa", noMsaa, "Draw without multisampling");
  cli.add_option("--msaa", msaa,
                 "Multisampling samples per pixel (default: 4, or 0 on a software rasterizer)");
  cli.add_option("--fps", targetFps, "Target frame rate (the game may set its own)");
  cli.add_option("--screenshot", screenshot,
                 "After --frames frames, save what the window shows to this PNG file and quit");
  cli.add_flag("--uncapped", uncapped,
               "Run as fast as possible, ignoring the target frame rate (measurements)");
  cli.add_flag("--stats", stats,
               "Print frame figures at exit (frames per second, our CPU time per frame)");
  if (auto stop = app::ParseCommandLine(cli, argc, argv, common)) return *stop;
  if (!screenshot.empty() && common.frames < 1) common.frames = 1;
  if (window.width < 1 || window.height < 1) return UsageError("--width and --height must be >= 1");
  std::map<std::string, int> ints;
  std::map<std::string, std::string> texts;
  std::string error;
  if (!app::ParsePrefs(common, ints, texts, error)) return UsageError(error);

  engine::Log::ClearSinks();
  engine::Log::AddSink(engine::Log::ConsoleSink());
  engine::EngineConfig config;
  config.dataDir = engine::PrefStore::DataFolder(common.dataDir);
  engine::Engine engine(config);
  content::Register(engine);
  std::vector<std::string> names;
  for (auto& s : engine.scenes().buildList()) names.push_back(s.name);
  int sceneIndex = app::ResolveScene(common.scene, names);
  if (sceneIndex < 0)
    return UsageError("--scene \"" + common.scene + "\" is not in the build list");

  window.fullscreen = fullscreen;
  // Captures must not wait for a display that may never refresh.
  window.vsync = !noVsync && screenshot.empty();
  std::unique_ptr<engine::Platform> platform = engine::MakeSdlPlatform();
  if (!platform->Open(window)) return 1;
  const std::filesystem::path programs = engine::GlRenderer::DefaultProgramFolder();
  auto owned = std::make_unique<engine::GlRenderer>();
  if (!owned->Init(programs)) return 1;
  // A first start compiles the shaders, and the driver then keeps its whole shader compiler in
  // memory for the context's life. Once the programs are stored, a fresh context loads them and
  // never holds the compiler.
  if (owned->programsStored() > 0) {
    owned.reset();
    platform->RenewContext();
    owned = std::make_unique<engine::GlRenderer>();
    if (!owned->Init(programs)) return 1;
  }
  engine::GlRenderer& renderer = *owned;
  // Smooth edges where they are cheap: a processor-rasterised display would lose half its frame
  // rate to them, so there they are off unless asked for.
  renderer.SetMultisampling(noMsaa ? 0 : msaa >= 0 ? msaa : renderer.softwareRasterizer() ? 0 : 4);
  auto& draw = engine.system<engine::GlDrawSystem>();
  draw.renderer = &renderer;
  engine::OpenAlMixer mixer;
  mixer.Open();
  engine.system<engine::OpenAlAudioSystem>().mixer = &mixer;

  std::unique_ptr<engine::InputSource> bot;
  if (common.autoplayOn) {
    bot = app::MakeAutoplay(common.autoplay);
    if (!bot) return UsageError("--autoplay \"" + common.autoplay + "\" is not available");
    engine.SetInputSource(bot.get());
  } else {
    engine.SetInputSource(platform.get());
  }
  if (common.seed) engine::Random::Seed(*common.seed);
  for (auto& [k, v] : ints) engine.prefs().SetInt(k, v);
  for (auto& [k, v] : texts) engine.prefs().SetString(k, v);
  if (targetFps > 0) engine::Time::SetTargetFrameRate(targetFps);
  engine::Screen::SetSize(platform->width(), platform->height());
  engine.scenes().LoadNow(sceneIndex);

  const bool printFirstFrame = std::getenv("RINGFALL_PRINT_FIRST_FRAME") != nullptr;
  double last = platform->Now();
  double start = last, ourSeconds = 0, drawSeconds = 0, uiSeconds = 0;
  long long frame = 0;
  int status = 0;
  while (common.frames < 0 || frame < common.frames) {
    double frameStart = platform->Now();
    if (!platform->PumpEvents()) break;
    engine::Screen::SetSize(platform->width(), platform->height());
    draw.screenWidth = platform->width();
    draw.screenHeight = platform->height();
    double now = platform->Now();
    float dt = frame == 0 ? 1.f / 60.f : static_cast<float>(now - last);
    last = now;
    engine.Frame(dt);
    ++frame;
    const bool lastFrame = common.frames >= 0 && frame >= common.frames;
    if (lastFrame && !screenshot.empty()) {
      std::vector<uint8_t> rgba;
      int w = 0, h = 0;
      if (!renderer.ReadScreen(rgba, w, h) ||
          !engine::WritePngFile(screenshot, engine::RgbFromBottomUpRgba(rgba.data(), w, h))) {
        engine::Log::Error("ringfall: could not save the screenshot " + screenshot);
        status = 1;
      } else {
        engine::Log::Info("Screenshot saved to " + screenshot);
      }
    }
    double workEnd = platform->Now();
    // Our own time: everything but presenting (the driver's swap) and pacing.
    ourSeconds += workEnd - frameStart;
    drawSeconds += renderer.stats().cpuSeconds;
    uiSeconds += renderer.stats().uiBuildSeconds;
    platform->Present();
    if (frame == 1 && printFirstFrame) {
      std::printf("first-frame-ns %lld\n", WallNanoseconds());
      std::fflush(stdout);
    }
    // The target frame rate: a frame that came in early (no vsync, or a target below the
    // display's rate) waits for the rest of its period.
    const int fps = engine::Time::targetFrameRate();
    if (fps > 0 && !uncapped) {
      double wait = 1.0 / fps - (platform->Now() - frameStart);
      if (wait > 0.0005) platform->Sleep(wait);
    }
  }
  if (stats && frame > 0) {
    double seconds = platform->Now() - start;
    // "frame-ms": everything but presenting; "draw-ms": of that, issuing the drawing (our code
    // and the driver calls it makes), of which "ui-build-ms" lays out the UI quads (our code
    // only); "logic-ms": the rest (game, physics, UI routing, sound).
    std::printf(
        "frames %lld fps %.1f frame-ms %.3f draw-ms %.3f ui-build-ms %.3f logic-ms %.3f "
        "draw-calls %d meshes %d particles %d glyphs %d\n",
        frame, double(frame) / seconds, 1000.0 * ourSeconds / double(frame),
        1000.0 * drawSeconds / double(frame), 1000.0 * uiSeconds / double(frame),
        1000.0 * (ourSeconds - drawSeconds) / double(frame), renderer.stats().drawCalls,
        renderer.stats().meshes, renderer.stats().particles, renderer.stats().glyphs);
  }
  engine.prefs().Flush();
  return status;
}
