// The host lifecycle: flags from any thread, read once per frame.
#include "engine/core/host_lifecycle.h"

namespace engine {

void HostLifecycle::Pause() {
  pauses_.fetch_add(1, std::memory_order_acq_rel);
  paused_.store(true, std::memory_order_release);
}

void HostLifecycle::Resume() { paused_.store(false, std::memory_order_release); }

void HostLifecycle::SetAudioFocus(bool hasFocus) {
  noFocus_.store(!hasFocus, std::memory_order_release);
}

void HostLifecycle::Finish() { finishing_.store(true, std::memory_order_release); }

HostLifecycle::State& HostLifecycle::BeginFrame() {
  const uint64_t pauses = pauses_.load(std::memory_order_acquire);
  const bool wasPaused = state_.paused;
  state_.paused = paused_.load(std::memory_order_acquire);
  // Back from the background: paused in the last frame, or paused and resumed between frames.
  state_.cameBack = !state_.paused && (wasPaused || pauses != pausesSeen_);
  pausesSeen_ = pauses;
  state_.audioHeld = noFocus_.load(std::memory_order_acquire);
  state_.ending = finishing_.load(std::memory_order_acquire);
  return state_;
}

}  // namespace engine
