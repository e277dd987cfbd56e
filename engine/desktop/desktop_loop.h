// The desktop run loop: opens the engine's window, drawing and sound, then runs frames paced to
// the target frame rate until the window closes or a frame count is reached, optionally saving
// the last frame as a PNG and printing frame figures. The engine owns the window and the mixer;
// the loop owns the renderer, which lives in the window's context.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/window.h"

namespace engine {

class GlRenderer;
class GlDrawSystem;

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
};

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
  /// Runs frames; returns the process exit status (1 when the screenshot could not be saved).
  int Run(const DesktopRunOptions& options);

 private:
  Engine& engine_;
  std::unique_ptr<GlRenderer> renderer_;
  GlDrawSystem* draw_ = nullptr;
};

}  // namespace engine
