// Cameras: a view into the world (field of view, clip planes, clear colour, depth order, optional
// orthographic projection and render target) and the conversions between screen, viewport and
// world space. World space is left-handed with y up; a camera looks along its own +z; screen
// positions are pixels with the origin at the bottom left.
#pragma once

#include <cmath>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/detail/registry_slot.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

/// A rectangle: position of its bottom-left corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(const Vec2& p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  bool operator==(const Rect&) const = default;
};

/// A half-line: an origin and a unit direction.
struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// What a camera clears its target to before drawing.
enum class CameraClearFlags { SolidColor, Depth, Nothing };

/// A camera component. While enabled and active it is in the engine's camera list, drawn in
/// depth order (lower first). The main camera is the first of that list whose object is tagged
/// "MainCamera".
namespace detail {
/// Distance along the view axis that a point at view depth 0 is nudged to, so conversions of
/// points in the camera's plane stay finite.
inline constexpr float kMinDepth = 1e-6f;
/// View space to viewport through a camera's lens: the one formula every world-to-screen
/// conversion of a camera goes through.
inline Vec3 ViewToViewport(bool orthographic, float halfHeight, float tanHalfFov, float aspect,
                           const Vec3& view) {
  float nx, ny;
  if (orthographic) {
    nx = view.x / (halfHeight * aspect);
    ny = view.y / halfHeight;
  } else {
    float z = std::fabs(view.z) < kMinDepth ? (view.z < 0 ? -kMinDepth : kMinDepth) : view.z;
    nx = view.x / (z * tanHalfFov * aspect);
    ny = view.y / (z * tanHalfFov);
  }
  return {(nx + 1.f) * 0.5f, (ny + 1.f) * 0.5f, view.z};
}
}  // namespace detail

class Camera : public Component {
 public:
  /// Vertical field of view in degrees (perspective cameras).
  float fieldOfView = 60.f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  bool orthographic = false;
  /// Half the view's height in world units (orthographic cameras).
  float orthographicSize = 5.f;
  /// Draw order among cameras: lower depth draws first, higher draws on top.
  float depth = 0.f;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
  /// Layers this camera draws (bit i = layer i).
  int cullingMask = ~0;
  /// The part of the target drawn into, in viewport units (0..1).
  Rect rect{0.f, 0.f, 1.f, 1.f};
  /// The render target; empty means the screen. A camera with a target does not draw to the
  /// screen while the target is set.
  RenderTexturePtr targetTexture;

  /// The first enabled camera tagged "MainCamera" in camera order, or nullptr.
  static Camera* main();
  /// Every enabled camera of active objects, in depth order (ties: in the order they were
  /// enabled). A copy, so the caller may enable, disable or destroy cameras while walking it.
  static std::vector<Camera*> allCameras();
  /// The same into `out` (cleared first), reusing its storage.
  static void GetAllCameras(std::vector<Camera*>& out);
  static int allCamerasCount();

  /// The size in pixels of what this camera draws into: its target, or the screen.
  int targetWidth() const;
  int targetHeight() const;
  /// `rect` in pixels of the target.
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }
  /// Width over height of the pixel rectangle.
  float aspect() const;

  /// World to view space: view space has the camera at the origin looking along +z, y up.
  Mat4 worldToCameraMatrix() const;
  /// View space to clip space, OpenGL style (-1..1 on each axis, z = -1 at the near plane),
  /// left-handed: larger view z maps to larger clip z.
  Mat4 projectionMatrix() const;

  /// Screen pixels (x, y) and a distance z in world units in front of the camera, to world.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// World to screen pixels; z is the distance in front of the camera along its view axis.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  /// The camera's world-to-screen mapping as it stands now, taken once for many points: each
  /// call gives what WorldToScreenPoint gives, without working out the camera's turn, field of
  /// view and pixel rectangle again for every point.
  struct ScreenProjection {
    Quat toView;
    Vec3 eye;
    bool orthographic = false;
    float halfHeight = 1.f, tanHalfFov = 1.f, aspect = 1.f;
    Rect pixels;
    Vec3 operator()(const Vec3& world) const;
    /// A world point in the camera's view space (x right, y up, z ahead): linear in the point,
    /// so points that differ by a fixed offset can share one turn of that offset.
    Vec3 ToView(const Vec3& world) const { return toView * (world - eye); }
    /// The screen point of a point given in view space: operator() is FromView(ToView(world)).
    /// Inline: a flying piece maps the eight corners of its box this way a few times a frame.
    Vec3 FromView(const Vec3& view) const {
      const Vec3 v = detail::ViewToViewport(orthographic, halfHeight, tanHalfFov, aspect, view);
      return {pixels.x + v.x * pixels.width, pixels.y + v.y * pixels.height, v.z};
    }
  };
  ScreenProjection screenProjection() const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  /// The ray from the camera through a screen point (z ignored): from the near plane for a
  /// perspective camera, along the view axis for an orthographic one.
  Ray ScreenPointToRay(const Vec3& screen) const;
  Ray ScreenPointToRay(const Vec2& screen) const { return ScreenPointToRay(Vec3(screen, 0.f)); }
  Ray ViewportPointToRay(const Vec3& viewport) const;

  /// Renders this camera once, now, into its target (or the screen when it has none), through
  /// the installed render backend. Without a backend the target is cleared to the background
  /// colour, so headless code gets a picture of the right size.
  void Render();
  /// How many times Render() was called on this camera.
  int renderRequests() const { return renderRequests_; }

  Camera() = default;
  Camera(const Camera&) = default;
  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  int renderRequests_ = 0;
  detail::RegistrySlot slot_;
};

}  // namespace engine
