// The desktop run loop: window, renderer with context renewal, mixer, frame pacing and figures.
#include "engine/desktop/desktop_loop.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <cstdio>
#include <ctime>
#include <latch>
#include <thread>

#include "engine/core/generated_cache.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/desktop/audio_openal.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/desktop/render_gl.h"
#include "engine/render/png_io.h"
#include "engine/ui/font.h"
#include "engine/ui/glyph_store.h"

namespace engine {
namespace {
long long WallNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

ScreenArea LetterboxArea(int windowWidth, int windowHeight, float widestAspect) {
  ScreenArea a = ScreenArea::Whole(windowWidth, windowHeight);
  if (!(widestAspect > 0.f) || windowHeight <= 0) return a;
  const int widest = static_cast<int>(std::lround(static_cast<double>(windowHeight) * widestAspect));
  if (windowWidth <= widest || widest < 1) return a;
  a.width = widest;
  a.x = (windowWidth - widest) / 2;
  return a;
}

void DesktopLoop::ScreenInput::Poll(std::vector<InputEvent>& out) {
  const size_t first = out.size();
  window->Poll(out);
  for (size_t i = first; i < out.size(); ++i) {
    InputEvent& e = out[i];
    if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp) continue;
    e.position -= Vec2(static_cast<float>(area->x), static_cast<float>(area->y));
  }
}

DesktopLoop::DesktopLoop(Engine& engine) : engine_(engine) {
  input_.area = &area_;
}

DesktopLoop::~DesktopLoop() {
  // It may still use the renderer (a loop closed before its first frame).
  if (firstDraws_.joinable()) firstDraws_.join();
  if (engine_.inputSource() == &input_) engine_.SetInputSource(nullptr);
  // The renderer's objects live in the window's context, which the engine may close later.
  if (draw_) draw_->renderer = nullptr;
  renderer_.reset();
}

bool DesktopLoop::Open(const WindowConfig& config, int multisampling) {
  return Open(MakeSdlWindow(), config, multisampling);
}

bool DesktopLoop::Open(std::unique_ptr<Window> window, const WindowConfig& config,
                       int multisampling) {
  if (!window) {
    Log::Error("DesktopLoop: no window to open");
    return false;
  }
  // The sound device opens on the mixer's worker while the window and its context are made, and
  // so is the UI font found and opened (the font configuration is read from many small files)
  // and the first screen's stored glyphs loaded; the font is ready, the thread joined, before
  // this returns and anything draws.
  auto mixer = std::make_unique<OpenAlMixer>();
  mixer->OpenInBackground();
  engine_.SetAudioOutput(std::move(mixer));
  std::jthread font([cache = GeneratedCache::OfCurrentEngine()] {
    ui::Font* main = ui::Font::Default();
    ui::GlyphStore::Shared().Load(cache, main, ui::Font::GeneralFallback());
  });
  if (!window->Open(config)) return false;
  Window& w = *window;
  engine_.SetWindow(std::move(window));
  const std::filesystem::path programs =
      GlRenderer::DefaultProgramFolder(engine_.config().folderName);
  renderer_ = std::make_unique<GlRenderer>();
  const int samples = multisampling >= 0                ? multisampling
                      : renderer_->softwareRasterizer() ? 0
                                                        : 4;
  // Without the first frame's programs stored (the first start with this driver), the driver
  // has their code to build as well: workers start on it now, while this thread compiles.
  std::shared_ptr<std::jthread> meshes, quads;
  if (samples == 0 && !programs.empty() && !GlRenderer::FirstFrameProgramsStored(programs))
    PrepareFirstFrame(w, programs, meshes, quads);
  if (!renderer_->Init(programs, false)) return false;
  // A first start compiles the shaders, and the driver then keeps its whole shader compiler in
  // memory for the context's life. Once the programs are stored, a fresh context loads them and
  // never holds the compiler (it takes them from memory while the writer puts them on disk).
  const bool compiled = renderer_->programsStored() > 0;
  if (compiled) {
    renderer_->LinkEveryProgram();
    renderer_.reset();
    w.RenewContext();
    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->Init(programs)) return false;
  }
  renderer_->SetMultisampling(samples);
  // The first draws of each kind wait for the worker that prepares them.
  if (meshes) renderer_->WaitBeforeMeshDraws([meshes] { meshes->join(); });
  if (quads) renderer_->WaitBeforeQuadDraws([quads] { quads->join(); });
  // The first frame's code for this context is built on a worker that holds the context while
  // this thread loads the scene and lays out the first frame's UI; the renderer takes the
  // context back before it next needs it.
  if (samples == 0 && w.ReleaseContext()) {
    auto handedBack = std::make_shared<std::latch>(1);
    firstDraws_ = std::jthread([&w, renderer = renderer_.get(), handedBack] {
      if (w.TakeContext()) {
        renderer->PrepareFirstDraws();
        w.ReleaseContext();
      }
      handedBack->count_down();
#ifdef __GLIBC__
      // The driver's work on this thread ran in a heap arena of the thread's own; what it freed
      // there goes back now instead of staying resident for the game's life.
      malloc_trim(0);
#endif
    });
    renderer_->WaitForContext([&w, handedBack] {
      handedBack->wait();
      w.TakeContext();
    });
  }
  draw_ = &engine_.system<GlDrawSystem>();
  draw_->renderer = renderer_.get();
  font.join();
  if (!engine_.inputSource()) {
    input_.window = &w;
    engine_.SetInputSource(&input_);
  }
  PlaceScreen();
  return true;
}

void DesktopLoop::PrepareFirstFrame(Window& window, const std::filesystem::path& programs,
                                    std::shared_ptr<std::jthread>& meshes,
                                    std::shared_ptr<std::jthread>& quads) {
  // Each worker has a context of its own. The meshes' code is the most there is to build and
  // the meshes draw first, so it gets a worker to itself; the background's and the UI's share
  // the other. Only the screen drawn straight into the window is prepared so: the state of a
  // multisampled one differs.
  meshes = std::make_shared<std::jthread>([&window, programs] {
    window.RunWithOwnContext([&] { GlRenderer::PrepareFirstMeshes(programs); });
  });
  quads = std::make_shared<std::jthread>([&window, programs] {
    window.RunWithOwnContext([&] { GlRenderer::PrepareFirstFrame(programs); });
  });
}

void DesktopLoop::SetWidestAspect(float widestAspect) {
  widestAspect_ = std::isfinite(widestAspect) && widestAspect > 0.f ? widestAspect : 0.f;
  if (draw_) PlaceScreen();
}

void DesktopLoop::PlaceScreen() {
  Window& window = engine_.window();
  area_ = LetterboxArea(window.width(), window.height(), widestAspect_);
  Screen::SetSize(area_.width, area_.height);
  draw_->screenWidth = area_.width;
  draw_->screenHeight = area_.height;
  draw_->screenX = area_.x;
  draw_->screenY = area_.y;
  draw_->windowWidth = area_.windowWidth;
  draw_->windowHeight = area_.windowHeight;
}

bool DesktopLoop::PresentAfterNextLogic(bool vsync, bool waitedLastFrame, bool lastFrame) {
  // With vsync the driver queues the picture and the present waits for the display, not for the
  // drawing; a frame that waited out its period shows at once, so its input is at most a frame
  // old; the last frame's picture is read and shown before the run ends.
  return !vsync && !waitedLastFrame && !lastFrame;
}

int DesktopLoop::Run(const DesktopRunOptions& options) {
  if (!renderer_) {
    Log::Error("DesktopLoop: Open the window before running");
    return 1;
  }
  Window& window = engine_.window();
  GlRenderer& renderer = *renderer_;
  double last = window.Now();
  double start = last, ourSeconds = 0, drawSeconds = 0, uiSeconds = 0;
  long long frame = 0;
  int status = 0;
  // Overdraw: fragments shaded per window pixel, over the frames the driver counted.
  if (options.stats) renderer.SetCountFragments(true);
  long long lastFragments = -1, fragments = 0, pixels = 0;
  // Frames that run back to back (uncapped, or slower than the target frame rate) overlap: a
  // frame's drawing is handed to the driver, the next frame reads its input and runs its logic
  // while the driver (a software rasterizer's threads, say) finishes the picture, and only then
  // is the picture presented and the next one drawn. A frame that waits out its period is
  // presented at once. `drawnAt` is when the picture waiting to be presented read its input.
  bool unpresented = false, waitedLastFrame = true;
  double presentSeconds = 0, drawnAt = 0, inputSeconds = 0, inputAt = 0;
  auto present = [&] {
    const double before = window.Now();
    renderer.EnsureContext();
    window.Present();
    const double after = window.Now();
    presentSeconds += after - before;
    inputSeconds += after - drawnAt;
    unpresented = false;
  };
  while (options.frames < 0 || frame < options.frames) {
    double frameStart = window.Now();
    presentSeconds = 0;
    if (!window.PumpEvents()) break;
    PlaceScreen();
    FrameGate gate;
    if (options.gate) gate = options.gate();
    if (gate.step == FrameGate::Step::Stop) break;
    if (gate.step == FrameGate::Step::Hold) {
      // Nothing new to show: the window keeps its last picture.
      if (unpresented) present();
      waitedLastFrame = true;
      window.Sleep(1.0 / 120.0);
      last = window.Now();
      continue;
    }
    double now = window.Now();
    float dt = options.fixedFrameTime > 0.f ? options.fixedFrameTime
               : frame == 0                  ? 1.f / 60.f
                                             : static_cast<float>(now - last);
    last = now;
    inputAt = frameStart;
    engine_.BeginFrame(dt);
    if (unpresented) present();
    drawnAt = inputAt;
    engine_.EndFrame();
    ++frame;
    const bool lastFrame = options.frames >= 0 && frame >= options.frames;
    if (lastFrame && !options.screenshot.empty()) {
      std::vector<uint8_t> rgba;
      int w = 0, h = 0;
      if (!renderer.ReadScreen(rgba, w, h) ||
          !WritePngFile(options.screenshot, RgbFromBottomUpRgba(rgba.data(), w, h))) {
        Log::Error("ringfall: could not save the screenshot " + options.screenshot);
        status = 1;
      } else {
        Log::Info("Screenshot saved to " + options.screenshot);
      }
    }
    double workEnd = window.Now();
    // Our own time: everything but presenting (the driver's swap) and pacing.
    ourSeconds += workEnd - frameStart - presentSeconds;
    drawSeconds += renderer.stats().cpuSeconds;
    uiSeconds += renderer.stats().uiBuildSeconds;
    if (renderer.stats().fragments >= 0 && renderer.stats().fragments != lastFragments) {
      lastFragments = renderer.stats().fragments;
      fragments += renderer.stats().fragments;
      pixels += renderer.stats().pixels;
    }
    if (PresentAfterNextLogic(window.vsync(), waitedLastFrame, lastFrame) &&
        !engine_.endRequested()) {
      renderer.Flush();
      unpresented = true;
    } else {
      present();
    }
    if (engine_.endRequested()) break;  // the host finished its activity
    if (frame == 1 && options.printFirstFrame) {
      // The first frame never waits for the next one: it follows no frame it could overlap.
      std::printf("first-frame-ns %lld\n", WallNanoseconds());
      std::fflush(stdout);
    }
    // The target frame rate: a frame that came in early (no vsync, or a target below the
    // display's rate) waits for the rest of its period, its picture shown first.
    const int fps = Time::targetFrameRate();
    const double period = gate.seconds > 0.0 ? gate.seconds : fps > 0 ? 1.0 / fps : 0.0;
    waitedLastFrame = false;
    if (period > 0.0 && !options.uncapped) {
      double wait = period - (window.Now() - frameStart);
      if (wait > 0.0005) {
        if (unpresented) present();
        waitedLastFrame = true;
        window.Sleep(period - (window.Now() - frameStart));
      }
    }
  }
  // The window shows the last picture drawn.
  if (unpresented) present();
  if (options.stats && frame > 0) {
    double seconds = window.Now() - start;
    // "frame-ms": everything but presenting; "draw-ms": of that, issuing the drawing (our code
    // and the driver calls it makes), of which "ui-build-ms" lays out the UI quads (our code
    // only); "logic-ms": the rest (game, physics, UI routing, sound). "input-ms": from the
    // moment a frame reads its input to the end of the present that shows its picture.
    // "mesh-triangles": the triangles of the meshes drawn in the last frame, as submitted.
    // "overdraw": fragments shaded per window pixel (the driver's pipeline statistics; -1
    // where it has none).
    std::printf(
        "frames %lld fps %.1f frame-ms %.3f draw-ms %.3f ui-build-ms %.3f logic-ms %.3f "
        "input-ms %.3f draw-calls %d meshes %d mesh-triangles %d particles %d glyphs %d "
        "overdraw %.2f\n",
        frame, double(frame) / seconds, 1000.0 * ourSeconds / double(frame),
        1000.0 * drawSeconds / double(frame), 1000.0 * uiSeconds / double(frame),
        1000.0 * (ourSeconds - drawSeconds) / double(frame),
        1000.0 * inputSeconds / double(frame), renderer.stats().drawCalls,
        renderer.stats().meshes, renderer.stats().meshTriangles, renderer.stats().particles,
        renderer.stats().glyphs, pixels > 0 ? double(fragments) / double(pixels) : -1.0);
  }
  return status;
}

}  // namespace engine
