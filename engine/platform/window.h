// The window and its input: a drawing surface with an event pump and a presenter, which is also
// the engine's input source. `NullWindow` is the headless twin: no surface, no events, and it
// never asks to quit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/input_event.h"

namespace engine {

/// How the window opens.
struct WindowConfig {
  std::string title = "Ringfall";
  /// Portrait phone shape by default; the window can be resized by the user.
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  /// Synchronise presents with the display where the driver allows it.
  bool vsync = true;
  /// Keep the window off screen (captures and tests that need a context but not a view).
  bool hidden = false;
  /// An OpenGL ES 3.0 context (the phone's API) instead of the desktop 3.3 core profile.
  bool gles = false;
};

/// A window with a drawing context, an event pump and a presenter. It is also an input source:
/// every pointer, touch and key event it saw since the last poll.
class Window : public InputSource {
 public:
  /// Opens the window and its context; false (with one error line) when none could be made.
  virtual bool Open(const WindowConfig& config) = 0;
  /// Handles pending window events; false once the user asked to close the window.
  virtual bool PumpEvents() = 0;
  /// Shows what was drawn since the last present.
  virtual void Present() = 0;
  /// The drawable size in pixels (which is also the size of the screen the game sees).
  virtual int width() const = 0;
  virtual int height() const = 0;
  /// Whether a drawing context exists (false for the null window).
  virtual bool hasContext() const = 0;
  /// Replaces the drawing context with a fresh one, so whatever the driver built up in the old
  /// one is freed; every object of the old context is gone. False (with one error line) when no
  /// new context could be made; the old one then stays.
  virtual bool RenewContext() = 0;
  /// Runs `work` on the calling thread (a worker) with a drawing context of its own for this
  /// window, sharing nothing with the window's, current there during the call and deleted after;
  /// false, without running it, when no such context can be made (or the window has none), as
  /// where a window surface can be current in only one context at a time (EGL on a phone).
  virtual bool RunWithOwnContext(const std::function<void()>& work) {
    (void)work;
    return false;
  }
  /// Makes the window's context current on no thread, the calling one giving it up, so that
  /// another thread can take it (TakeContext); false where there is none or it cannot be moved.
  virtual bool ReleaseContext() { return false; }
  /// Makes the window's context current on the calling thread; no other thread may hold it.
  /// False (with one error line) when that fails.
  virtual bool TakeContext() { return false; }
  /// Whether presents wait for the display's refresh.
  virtual bool vsync() const = 0;
  /// Seconds since an arbitrary start, from a monotonic clock.
  virtual double Now() const = 0;
  /// Sleeps for about `seconds` (frame pacing when vsync is absent or slower than wanted).
  virtual void Sleep(double seconds) = 0;
};

/// No window: the size it was opened with, no events, no context; the clock is the monotonic one.
class NullWindow final : public Window {
 public:
  bool Open(const WindowConfig& config) override;
  bool PumpEvents() override { return true; }
  void Poll(std::vector<InputEvent>&) override {}
  void Present() override {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool hasContext() const override { return false; }
  bool RenewContext() override { return false; }
  bool vsync() const override { return false; }
  double Now() const override;
  void Sleep(double seconds) override;

 private:
  int width_ = 0, height_ = 0;
};

}  // namespace engine
