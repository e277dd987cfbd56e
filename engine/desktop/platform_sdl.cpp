// The SDL window, its OpenGL 3.3 core or ES 3.0 context and the translation of mouse, touch and key
// events into engine input events (screen pixels, origin at the bottom left).
#include "engine/desktop/platform_sdl.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {
namespace {

std::optional<Key> MapKey(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
  switch (code) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    default:
      return std::nullopt;
  }
}

// The game reads keys, never composed text, so the X input method's compose table (half a
// megabyte read a character at a time, twice, at every start under a UTF-8 locale) is not needed:
// an empty one spares the start that work. A table the user chose is kept. Set before any other
// thread runs, since it changes the environment.
void SkipComposeTable() {
  setenv("XCOMPOSEFILE", "/dev/null", /*overwrite=*/0);
}

// Without a session bus named in the environment, the bus library starts one while the video
// system starts, by forking the game while its sound and font workers run. The child of a fork
// of a threaded process may wait forever on a lock another thread held at the moment of the fork
// (an allocator's, say) before it gets to run the bus launcher. A bus started for the game alone
// would serve nothing, so where none is named none is started; a named one is used as before.
// Set before any other thread runs, since it changes the environment.
void StartNoSessionBus() {
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", /*overwrite=*/0);
}

class SdlWindow final : public Window {
 public:
  SdlWindow() {
    SkipComposeTable();
    StartNoSessionBus();
  }
  ~SdlWindow() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (initialised_) SDL_Quit();
  }

  bool Open(const WindowConfig& config) override {
    if (!StartVideo()) return false;
    initialised_ = true;
    gles_ = config.gles;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles_ ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!window_) {
      Log::Error(std::string("Window: could not open a window: ") + SDL_GetError());
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      Log::Error(std::string("Window: no OpenGL ") + (gles_ ? "ES 3.0" : "3.3 core") +
                 " context: " + SDL_GetError());
      return false;
    }
    wantVsync_ = config.vsync;
    SetSwapInterval();
    UpdateSize();
    return true;
  }

  // Starts SDL's video on a display server. A busy server may turn a new connection away for
  // a moment (its queue of waiting connections is full), and SDL then quietly falls back to its
  // off-screen driver: a "window" nobody sees, whose picture keeps the size it was made with.
  // Unless that driver was asked for (SDL_VIDEODRIVER), ask the display again after a short
  // wait, and report a failure rather than run unseen.
  static bool StartVideo() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool anyDriver = asked && *asked;
    std::string problem;
    int waitMs = 10;
    for (int attempt = 0; attempt < kVideoAttempts; ++attempt) {
      if (attempt > 0) {
        SDL_Delay(static_cast<Uint32>(waitMs));
        waitMs *= 2;
      }
      // Set before every start: SDL_Quit forgets them.
      // Touches arrive as finger events; the mouse events synthesised from them would double them.
      SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
      SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
      SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
      if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        problem = std::string("could not start the video system: ") + SDL_GetError();
        continue;
      }
      const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      if (anyDriver || (driver != "offscreen" && driver != "dummy")) {
        if (attempt > 0)
          Log::Info("Window: the display server took the connection at attempt " +
                    std::to_string(attempt + 1) + " (" + problem + " before)");
        return true;
      }
      problem = "no display server took the connection (SDL offered only its \"" + driver +
                "\" driver)";
      SDL_Quit();
    }
    Log::Error("Window: " + problem);
    return false;
  }
  // Waits of 10, 20, 40, 80 and 160 ms between the attempts: a third of a second in all.
  static constexpr int kVideoAttempts = 6;

  bool RenewContext() override {
    if (!window_) return false;
    std::unique_lock<std::mutex> making(contextsMutex_);
    SDL_GLContext fresh = SDL_GL_CreateContext(window_);
    making.unlock();
    if (!fresh) {
      Log::Error(std::string("Window: could not make a fresh OpenGL context: ") + SDL_GetError());
      if (context_) SDL_GL_MakeCurrent(window_, context_);
      return false;
    }
    if (context_) {
      std::lock_guard<std::mutex> deleting(contextsMutex_);
      SDL_GL_DeleteContext(context_);
    }
    context_ = fresh;
    SDL_GL_MakeCurrent(window_, context_);
    SetSwapInterval();
#ifdef __GLIBC__
    // The old context's memory lies scattered through the heap; hand the free pages back.
    malloc_trim(0);
#endif
    return true;
  }
  bool RunWithOwnContext(const std::function<void()>& work) override {
    if (!window_ || !context_) return false;
    // Made on this thread and current on it only; the window's context stays current on its.
    std::unique_lock<std::mutex> making(contextsMutex_);
    SDL_GLContext own = SDL_GL_CreateContext(window_);
    making.unlock();
    if (!own) {
      // Expected where a window surface can be current in only one context at a time (EGL,
      // while the window's own context is current on the main thread): nothing runs.
      Log::Info(std::string("Window: no OpenGL context of its own for a worker: ") +
                SDL_GetError());
      return false;
    }
    work();
    SDL_GL_MakeCurrent(window_, nullptr);
    std::lock_guard<std::mutex> deleting(contextsMutex_);
    SDL_GL_DeleteContext(own);
    return true;
  }

  bool ReleaseContext() override {
    return window_ && context_ && SDL_GL_MakeCurrent(window_, nullptr) == 0;
  }
  bool TakeContext() override {
    if (!window_ || !context_) return false;
    if (SDL_GL_MakeCurrent(window_, context_) == 0) return true;
    Log::Error(std::string("Window: the OpenGL context cannot be made current here: ") +
               SDL_GetError());
    return false;
  }

  // Vsync where the driver offers it; adaptive first, then plain. It belongs to the context.
  void SetSwapInterval() {
    vsync_ = false;
    if (wantVsync_) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) SDL_GL_SetSwapInterval(0);
  }

  bool PumpEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          quit_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            Push(InputEvent::Kind::PointerDown, FromWindow(e.button.x, e.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            Push(InputEvent::Kind::PointerUp, FromWindow(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID)
            Push(InputEvent::Kind::PointerMove, FromWindow(e.motion.x, e.motion.y));
          break;
        case SDL_FINGERDOWN:
          // Only the first finger down is the pointer; the others are ignored until it lifts.
          if (!hasFinger_) {
            finger_ = e.tfinger.fingerId;
            hasFinger_ = true;
            Push(InputEvent::Kind::PointerDown, FromNormalised(e.tfinger.x, e.tfinger.y));
          }
          break;
        case SDL_FINGERMOTION:
          if (hasFinger_ && e.tfinger.fingerId == finger_)
            Push(InputEvent::Kind::PointerMove, FromNormalised(e.tfinger.x, e.tfinger.y));
          break;
        case SDL_FINGERUP:
          if (hasFinger_ && e.tfinger.fingerId == finger_) {
            hasFinger_ = false;
            finger_ = 0;
            Push(InputEvent::Kind::PointerUp, FromNormalised(e.tfinger.x, e.tfinger.y));
          }
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat)
            if (auto k = MapKey(e.key.keysym.sym)) Push(InputEvent::Kind::KeyDown, {}, *k);
          break;
        case SDL_KEYUP:
          if (auto k = MapKey(e.key.keysym.sym)) Push(InputEvent::Kind::KeyUp, {}, *k);
          break;
        default:
          break;
      }
    }
    return !quit_;
  }

  void Poll(std::vector<InputEvent>& out) override {
    out.insert(out.end(), events_.begin(), events_.end());
    events_.clear();
  }

  void Present() override { SDL_GL_SwapWindow(window_); }
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool hasContext() const override { return context_ != nullptr; }
  bool vsync() const override { return vsync_; }
  double Now() const override {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  }
  void Sleep(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

 private:
  void UpdateSize() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  }
  // Window points (origin top left) to drawable pixels (origin bottom left).
  Vec2 FromWindow(int x, int y) const {
    float sx = windowWidth_ > 0 ? float(width_) / float(windowWidth_) : 1.f;
    float sy = windowHeight_ > 0 ? float(height_) / float(windowHeight_) : 1.f;
    return {float(x) * sx, float(height_) - float(y) * sy};
  }
  Vec2 FromNormalised(float x, float y) const {
    return {x * float(width_), (1.f - y) * float(height_)};
  }
  void Push(InputEvent::Kind kind, Vec2 position, Key key = Key::Unknown) {
    events_.push_back(InputEvent{kind, position, key});
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  // Contexts are made and deleted one at a time: making one swaps the display connection's
  // error handler, which belongs to the whole process.
  std::mutex contextsMutex_;
  bool initialised_ = false;
  bool quit_ = false;
  bool vsync_ = false;
  bool wantVsync_ = false;
  bool gles_ = false;
  int width_ = 0, height_ = 0, windowWidth_ = 0, windowHeight_ = 0;
  SDL_FingerID finger_ = 0;
  bool hasFinger_ = false;
  std::vector<InputEvent> events_;
};

}  // namespace

std::unique_ptr<Window> MakeSdlWindow() { return std::make_unique<SdlWindow>(); }

}  // namespace engine
