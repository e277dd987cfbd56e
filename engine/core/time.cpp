// Time facade over the current engine's clock.
#include "engine/core/time.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// Forwards each static Time call to the clock of the current engine, looked up anew on every call,
// so nothing is cached here and the setters change that shared clock directly.
Clock& C() { return Engine::Current().clock(); }
}  // namespace
float Time::deltaTime() { return C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
double Time::time() { return C().time; }
double Time::realtimeSinceStartup() { return C().realtime; }
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float s) {
  // Must come before the comparisons below: NaN fails both of them and would otherwise be stored
  // as the scale.
  if (!std::isfinite(s)) {
    Log::Warning("Time.timeScale: " + std::to_string(s) + " is not a finite number; kept " +
                 std::to_string(C().timeScale));
    return;
  }
  if (s > Time::kMaxTimeScale) {
    Log::Warning("Time.timeScale: " + std::to_string(s) + " is above the largest scale " +
                 std::to_string(Time::kMaxTimeScale) + "; kept " + std::to_string(C().timeScale));
    return;
  }
  // Exactly 100 passes the strict check above and is stored; -2 becomes 0, without a warning.
  C().timeScale = s < 0.f ? 0.f : s;
}
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
// Zero, a negative number or NaN fails the comparison, so the current step is silently written
// back.
void Time::SetFixedDeltaTime(float s) { C().fixedDeltaTime = s > 0.f ? s : C().fixedDeltaTime; }
int64_t Time::frameCount() { return C().frameCount; }
int Time::targetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }
}  // namespace engine
