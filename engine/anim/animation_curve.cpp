// Keyframe curves evaluated as cubic Hermite segments.
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
  for (const Keyframe& k : keys) AddKey(k);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.f;
  // A NaN time would pass both end tests and send the search past the last key.
  if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key after `time`; the segment runs from the one before it.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0.f) return k1.value;
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  float s = (time - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) {
    *it = key;
  } else {
    it = keys_.insert(it, key);
  }
  return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangentsLinear() {
  int n = length();
  if (n < 2) {
    for (auto& k : keys_) k.inTangent = k.outTangent = 0.f;
    return;
  }
  auto slope = [&](int a, int b) {
    float dt = keys_[b].time - keys_[a].time;
    return dt > 0.f ? (keys_[b].value - keys_[a].value) / dt : 0.f;
  };
  for (int i = 0; i < n; ++i) {
    // Each side of a key takes the slope of its own segment, so segments are straight lines.
    keys_[i].inTangent = i > 0 ? slope(i - 1, i) : slope(0, 1);
    keys_[i].outTangent = i + 1 < n ? slope(i, i + 1) : slope(n - 2, n - 1);
  }
}

float AnimationCurve::startTime() const { return keys_.empty() ? 0.f : keys_.front().time; }
float AnimationCurve::endTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return AnimationCurve{{t0, v0, 0.f, slope}, {t1, v1, slope, 0.f}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve{{t0, v0, 0.f, 0.f}, {t1, v1, 0.f, 0.f}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve{{t0, value, 0.f, 0.f}, {t1, value, 0.f, 0.f}};
}

}  // namespace engine
