// Frame time as the game reads it: scaled and real frame time, elapsed times, the shared time
// scale and the target frame rate. Read through the current engine.
#pragma once

#include <cstdint>

namespace engine {

/// The time values of the running engine. All in seconds.
class Time {
 public:
  /// Scaled frame time: real frame time x time scale, with a stall counted as at most 1/3 s.
  static float deltaTime();
  /// Real frame time of this frame (capped the same way).
  static float unscaledDeltaTime();
  /// Scaled time since the engine started.
  static double time();
  /// Real time since the engine started.
  static double realtimeSinceStartup();
  static float timeScale();
  /// Sets the shared time scale; 0 freezes game time. Negative values are taken as 0; a value
  /// that is not finite or is above `kMaxTimeScale` is ignored with a warning line.
  static void SetTimeScale(float scale);
  /// The fixed physics step of scaled time.
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static int64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  /// The most a single frame counts for.
  static constexpr float kMaxDeltaTime = 1.f / 3.f;
  /// The largest time scale: a frame then counts for at most about half a minute of game time,
  /// which physics, timers and effects still step through in a bounded time.
  static constexpr float kMaxTimeScale = 100.f;
};

}  // namespace engine
