// The desktop run loop: opens the engine's window, drawing and sound, then runs frames paced to
// the target frame rate until the window closes or a frame count is reached, optionally saving
// the last frame as a PNG and printing frame figures. The engine owns the window and the mixer;
// the loop owns the renderer, which lives in the window's context.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/desktop/render_gl.h"
#include "engine/platform/window.h"

namespace engine {

class GlRenderer;
class GlDrawSystem;

/// What the loop does with its next frame (see `DesktopRunOptions::gate`).
struct FrameGate {
  enum class Step {
    Run,   // run the frame
    Hold,  // run no frame now; ask again after a short wait (a paused replay)
    Stop,  // end the loop
  } step = Step::Run;
  /// Wall-clock seconds the frame should take (a replay's recorded pace); 0: as the target
  /// frame rate says.
  double seconds = 0.0;
};

/// How the loop runs.
struct DesktopRunOptions {
  /// Frames to run; -1 until the window closes.
  long long frames = -1;
  /// After the last frame, save what the window shows to this PNG file (needs `frames` >= 1).
  std::string screenshot;
  /// Run as fast as possible, ignoring the target frame rate (measurements).
  bool uncapped = false;
  /// Print frame figures at exit (frames per second, our CPU time per frame).
  bool stats = false;
  /// Print "first-frame-ns <wall-clock ns>" once the first frame is shown.
  bool printFirstFrame = false;
  /// Advance every frame by this many seconds instead of the measured frame time (0: measured),
  /// so a capture after N frames shows the same moment whatever the machine's speed.
  float fixedFrameTime = 0.f;
  /// Asked before every frame, after the window's events were pumped; null: every frame runs,
  /// paced by the target frame rate.
  std::function<FrameGate()> gate;
};

/// The part of a `windowWidth` x `windowHeight` window that shows a picture no wider than
/// `widestAspect` (width over height): the whole window when it is that narrow or narrower (or
/// `widestAspect` is 0), else a column of the window's full height in its middle.
ScreenArea LetterboxArea(int windowWidth, int windowHeight, float widestAspect);

class DesktopLoop {
 public:
  explicit DesktopLoop(Engine& engine);
  ~DesktopLoop();
  DesktopLoop(const DesktopLoop&) = delete;
  DesktopLoop& operator=(const DesktopLoop&) = delete;

  /// Gives the engine an SDL window (opened with `config`), a renderer and an OpenAL mixer, and
  /// makes the window the input source unless the engine already has one. A start that had to
  /// compile its shaders renews the context so the driver's compiler memory is freed. The
  /// screen draws with `multisampling` samples per pixel (0: none; -1: 4, or none on a software
  /// rasterizer, where smooth edges would cost half the frame rate). False (with an error line)
  /// when no window or renderer could be made.
  bool Open(const WindowConfig& config, int multisampling = -1);
  /// The same with a window made by the caller (an SDL window, say, or one that wraps it), not
  /// opened yet.
  bool Open(std::unique_ptr<Window> window, const WindowConfig& config, int multisampling = -1);
  /// The widest shape the game is laid out for (width over height; 0, the default: any). A
  /// wider window shows the game's screen in its middle, at the window's full height, with
  /// black bars at the sides; the engine's screen size and pointer positions are those of that
  /// middle part.
  void SetWidestAspect(float widestAspect);
  /// Runs frames; returns the process exit status (1 when the screenshot could not be saved).
  /// Frames that run back to back overlap: see `PresentAfterNextLogic`.
  int Run(const DesktopRunOptions& options);
  /// Whether a drawn frame is presented only after the next frame has read its input and run its
  /// logic (the frame's drawing handed to the driver first, which finishes the picture
  /// meanwhile), rather than at once: for frames that run back to back without vsync (the last
  /// one did not wait out a period of the target frame rate), except the run's last frame. Its
  /// input is then shown by the next present but one, less than two frames after it was read;
  /// a frame with time to spare, or with vsync, is shown by the next present.
  static bool PresentAfterNextLogic(bool vsync, bool waitedLastFrame, bool lastFrame);

 private:
  Engine& engine_;
  std::unique_ptr<GlRenderer> renderer_;
  // Builds the first frame's code in the window's context while this thread goes on (Open).
  std::jthread firstDraws_;
  GlDrawSystem* draw_ = nullptr;
  float widestAspect_ = 0.f;
  ScreenArea area_;

  // The window's events with pointer and touch positions taken relative to the screen's part.
  class ScreenInput final : public InputSource {
   public:
    Window* window = nullptr;
    const ScreenArea* area = nullptr;
    void Poll(std::vector<InputEvent>& out) override;
  };
  ScreenInput input_;
  // Places the screen in the window's current size and tells the engine and the renderer.
  void PlaceScreen();
  // On a start that compiles its programs: workers build the driver's code for the first
  // frame's meshes, and for its background and UI, while the main thread goes on.
  static void PrepareFirstFrame(Window& window, const std::filesystem::path& programs,
                                std::shared_ptr<std::jthread>& meshes,
                                std::shared_ptr<std::jthread>& quads);
};

}  // namespace engine
