// Vectors, turns and matrices (GLM) plus the engine's angle conventions: left-handed, y up,
// Euler angles in degrees applied as z, then x, then y.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// The turn of Euler angles (degrees), applied as z, then x, then y.
Quat EulerToQuat(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360), of a turn.
Vec3 QuatToEuler(const Quat& q);
/// A turn of `degrees` about `axis`.
Quat AngleAxis(float degrees, const Vec3& axis);
/// The angle in degrees, in [0, 180], between two turns.
float AngleBetween(const Quat& a, const Quat& b);
/// Wraps an angle in degrees into [0, 360).
float Repeat360(float degrees);
/// Linear interpolation without clamping.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
/// The scale-free model matrix of a placement.
Mat4 Trs(const Vec3& position, const Quat& rotation, const Vec3& scale);

/// An RGBA colour, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static Color Hex(unsigned rgb, float alpha = 1.f) {
    return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, alpha};
  }
  /// Channel by channel product, alpha included: a colour tinted by another (a vertex colour by a
  /// material's, a particle's start colour by its colour over lifetime).
  static Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
  }
  /// This colour with red, green and blue times `f` and alpha kept (a darker or lighter shade).
  Color Scaled(float f) const { return Multiply(*this, {f, f, f, 1.f}); }
  static Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {engine::Lerp(a.r, b.r, t), engine::Lerp(a.g, b.g, t), engine::Lerp(a.b, b.b, t),
            engine::Lerp(a.a, b.a, t)};
  }
};

}  // namespace engine
