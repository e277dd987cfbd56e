// Angle conventions over GLM.
#include "engine/core/math.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {
// Converts between Euler degrees, quaternions and matrices with one order of turns: z first, then
// x, then y. QuatToEuler undoes EulerToQuat by reading the angles back from matrix entries.
constexpr float kDeg = 180.f / 3.14159265358979f;
}

float Repeat360(float d) {
  float r = std::fmod(d, 360.f);
  if (r < 0) r += 360.f;
  // A tiny negative remainder plus 360 can round to exactly 360, which lies outside the half-open
  // range.
  if (r >= 360.f) r -= 360.f;
  return r;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat EulerToQuat(const Vec3& d) {
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vec3 QuatToEuler(const Quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto R = [&](int r, int c) { return m[c][r]; };
  float sx = -R(1, 2);
  sx = sx > 1.f ? 1.f : (sx < -1.f ? -1.f : sx);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(R(0, 2), R(2, 2));
    z = std::atan2(R(1, 0), R(1, 1));
  } else {
    // With x at about 90 degrees up or down, y and z turn about the same axis, so z is set to 0
    // and y carries both.
    z = 0.f;
    y = std::atan2(-R(2, 0), R(0, 0));
  }
  return {Repeat360(x * kDeg), Repeat360(y * kDeg), Repeat360(z * kDeg)};
}

float AngleBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negative are the same turn, hence the absolute value.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = d > 1.f ? 1.f : d;
  return 2.f * std::acos(d) * kDeg;
}

Mat4 Trs(const Vec3& p, const Quat& r, const Vec3& s) {
  Mat4 m = glm::translate(Mat4(1.f), p) * glm::mat4_cast(r);
  return glm::scale(m, s);
}

}  // namespace engine
