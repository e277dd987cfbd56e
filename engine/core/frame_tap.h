// The door through which the outside reaches a frame: the measured frame time (with the screen
// size), the host's lifecycle, covers and messages, and the input events. A tap set on the engine
// sees each of them at the moment the frame takes it in and may put something else in its place, so
// a recorder can write a run down and a player can run it again from what was written.
#pragma once

#include <string>
#include <vector>

#include "engine/core/host_cover.h"
#include "engine/core/host_lifecycle.h"
#include "engine/core/input.h"

namespace engine {

/// A host message as a frame delivers it: the active object named `object` gets `operation`
/// with `value` among its host replies.
struct HostMessage {
  std::string object, operation, value;
};

/// Sees, and may replace, what a frame takes in from outside. Set with `Engine::SetFrameTap`;
/// the engine calls it in this order within `Engine::Frame`, each at most once a frame.
class FrameTap {
 public:
  virtual ~FrameTap() = default;
  /// Phase 1, before the clock advances: the real frame time the frame was given (already
  /// clamped to >= 0). The screen size (`Screen`) at this point is the frame's too: a player
  /// sets it here.
  virtual void FrameStart(float& realDeltaTime) = 0;
  /// Phase 1: the host lifecycle this frame runs with (background, audio focus, back from the
  /// background, ending), before anything reads it. A paused or returning frame then counts
  /// its frame time for nothing.
  virtual void Lifecycle(HostLifecycle::State& state) { (void)state; }
  /// Phase 1: the cover requests and closes that arrived since the last frame, before they
  /// are applied (request ids stay as given).
  virtual void CoverArrivals(HostCover::Arrivals& arrivals) = 0;
  /// Phase 1: the host messages due in this frame, in order, before they are delivered. Not
  /// called in a covered frame (messages wait for the cover to close).
  virtual void HostMessages(std::vector<HostMessage>& due) = 0;
  /// Phase 4: the frame's input events (the input source's, then the queued ones) before they
  /// are applied.
  virtual void InputEvents(std::vector<InputEvent>& events) = 0;
  /// The frame's last step, after the store was flushed.
  virtual void FrameEnd() {}
};

}  // namespace engine
