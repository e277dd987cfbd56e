// Animation curves: a value over time given by keyframes with in and out tangents, evaluated as
// cubic Hermite segments and held at the first and last key's value outside the keys.
#pragma once

#include <initializer_list>
#include <limits>
#include <vector>

namespace engine {

/// One key of a curve. Tangents are slopes (value per unit of time); an infinite tangent holds
/// the segment at the earlier key's value (a step).
struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;
  float outTangent = 0.f;
};

/// A curve of keyframes kept sorted by time.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);

  /// The value at `time`: the first key's value before it, the last key's value after it, the
  /// Hermite segment between. An empty curve gives 0; a NaN time gives the first key's value.
  float Evaluate(float time) const;

  /// Inserts a key in time order; a key at the same time as an existing one replaces it.
  /// Returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.f, 0.f}); }
  void RemoveKey(int index);
  /// Sets the tangents so that every segment is a straight line between its two keys.
  void SmoothTangentsLinear();

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  bool empty() const { return keys_.empty(); }
  /// Time of the first and of the last key (0 for an empty curve).
  float startTime() const;
  float endTime() const;

  /// A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// An S-curve from (t0, v0) to (t1, v1) with flat ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  /// A constant value between t0 and t1.
  static AnimationCurve Constant(float t0, float t1, float value);

  static constexpr float kStep = std::numeric_limits<float>::infinity();

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
