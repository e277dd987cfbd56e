// The host activity's lifecycle as the engine sees it: paused (in the background), without the
// audio focus, or finishing. The host reports changes from any thread; the engine takes them at
// the start of each frame, so a frame sees one state from its start to its end.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

/// The engine owns one (`Engine::lifecycle`).
class HostLifecycle {
 public:
  /// What a frame sees (taken at its start).
  struct State {
    /// The activity is in the background: time, sound, cover countdowns, input and host
    /// messages hold.
    bool paused = false;
    /// The app has no audio focus: every game sound holds; time goes on.
    bool audioHeld = false;
    /// The activity was paused at some point since the last frame: the real time this frame
    /// measured was spent away and counts for nothing.
    bool cameBack = false;
    /// The host asked the program to end (the activity finished).
    bool ending = false;
  };

  // Reports from the host; any thread.
  void Pause();
  void Resume();
  void SetAudioFocus(bool hasFocus);
  void Finish();

  /// Frame start (main thread): the state this frame runs with. The engine's frame tap may
  /// change it before the frame reads it (a replay puts back the recorded one).
  State& BeginFrame();
  /// The state of the current frame.
  const State& state() const { return state_; }

 private:
  std::atomic<bool> paused_{false}, noFocus_{false}, finishing_{false};
  std::atomic<uint64_t> pauses_{0};
  uint64_t pausesSeen_ = 0;
  State state_;
};

}  // namespace engine
