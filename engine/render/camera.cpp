// Camera lists, projections and the conversions between screen, viewport and world space.
#include "engine/render/camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/detail/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/render/render_model.h"

namespace engine {
namespace {
using CameraRegistry = detail::ComponentRegistry<Camera, true>;

// Without a render backend, cameras with a target still "draw" every frame: their target is
// cleared to the background colour, so headless code reads a picture of the right size.
struct HeadlessTargets : System {
  void Draw() override {
    if (RenderModel::backend()) return;
    Camera::GetAllCameras(cameras);
    for (Camera* c : cameras)
      if (c->targetTexture && c->clearFlags == CameraClearFlags::SolidColor) {
        c->targetTexture->Fill(c->backgroundColor);
        c->targetTexture->MarkRendered();
      }
  }
  int order() const override { return 100; }
  std::vector<Camera*> cameras;
};

float TanHalfFov(float fieldOfView) {
  // Cameras keep their field of view, and a frame maps many points through the same camera: the
  // last tangent is kept, by the bits of the angle it was made for.
  thread_local std::optional<uint32_t> madeFor;
  thread_local float tangent = 1.f;
  const uint32_t bits = std::bit_cast<uint32_t>(fieldOfView);
  if (madeFor != bits) {
    tangent = std::tan(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.f)) * 0.5f);
    madeFor = bits;
  }
  return tangent;
}
}  // namespace

void Camera::GetAllCameras(std::vector<Camera*>& out) {
  const auto& enabled = CameraRegistry::Items();
  out.assign(enabled.begin(), enabled.end());
  // Insertion sort: there are few cameras and it keeps the enable order among equal depths.
  for (size_t i = 1; i < out.size(); ++i) {
    Camera* c = out[i];
    size_t j = i;
    for (; j > 0 && out[j - 1]->depth > c->depth; --j) out[j] = out[j - 1];
    out[j] = c;
  }
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  GetAllCameras(out);
  return out;
}

int Camera::allCamerasCount() { return static_cast<int>(CameraRegistry::Items().size()); }

Camera* Camera::main() {
  // The first tagged camera in camera order: the lowest depth, the earliest enabled among equals.
  Camera* best = nullptr;
  for (Camera* c : CameraRegistry::Items())
    if (c->gameObject().CompareTag("MainCamera") && (!best || c->depth < best->depth)) best = c;
  return best;
}

void Camera::OnEnable() {
  // Every system the cameras need is made here, never inside the engine's walk of its systems.
  CameraRegistry::Get().Add(this, slot_);
  Engine::Current().system<HeadlessTargets>();
}
void Camera::OnDisable() { CameraRegistry::Get().Remove(this, slot_); }
Camera::~Camera() { CameraRegistry::Forget(this, slot_); }

int Camera::targetWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::targetHeight() const {
  return targetTexture ? targetTexture->height() : Screen::height();
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
  // The viewport rectangle is clipped to 0..1 as a viewport cannot reach outside its target.
  float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
  float x1 = Clamp01(rect.x + rect.width), y1 = Clamp01(rect.y + rect.height);
  return {x0 * w, y0 * h, std::max(0.f, x1 - x0) * w, std::max(0.f, y1 - y0) * h};
}

float Camera::aspect() const {
  Rect r = pixelRect();
  return r.height > 0.f ? r.width / r.height : 1.f;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  return glm::inverse(Trs(t.position(), t.rotation(), Vec3(1.f)));
}

Mat4 Camera::projectionMatrix() const {
  // Clip planes that cross or a degenerate view would give a singular matrix; keep them apart.
  float n = std::max(nearClipPlane, 1e-4f);
  float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    float h = std::max(std::fabs(orthographicSize), 1e-6f), w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.f)), aspect(), n, f);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
  float nx = v.x * 2.f - 1.f, ny = v.y * 2.f - 1.f;
  Vec3 view;
  if (orthographic) {
    view = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
  } else {
    float t = TanHalfFov(fieldOfView);
    view = {nx * v.z * t * aspect(), ny * v.z * t, v.z};
  }
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * view;
}

namespace {
using detail::ViewToViewport;

// World to viewport through a camera's turn, place and lens (the one formula both the camera and
// its projection snapshot use).
Vec3 ToViewport(const Quat& toView, const Vec3& eye, bool orthographic, float halfHeight,
                float tanHalfFov, float aspect, const Vec3& world) {
  return ViewToViewport(orthographic, halfHeight, tanHalfFov, aspect, toView * (world - eye));
}
}  // namespace

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Transform& tr = transform();
  return ToViewport(glm::inverse(tr.rotation()), tr.position(), orthographic,
                    std::max(std::fabs(orthographicSize), 1e-6f), TanHalfFov(fieldOfView),
                    aspect(), world);
}

Camera::ScreenProjection Camera::screenProjection() const {
  const Transform& tr = transform();
  ScreenProjection p;
  p.toView = glm::inverse(tr.rotation());
  p.eye = tr.position();
  p.orthographic = orthographic;
  p.halfHeight = std::max(std::fabs(orthographicSize), 1e-6f);
  p.tanHalfFov = TanHalfFov(fieldOfView);
  p.aspect = aspect();
  p.pixels = pixelRect();
  return p;
}

Vec3 Camera::ScreenProjection::operator()(const Vec3& world) const {
  return FromView(ToView(world));
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
  Rect r = pixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0.f, r.height > 0 ? (s.y - r.y) / r.height : 0.f,
          s.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(const Vec3& viewport) const {
  Vec3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  Vec3 dir = orthographic ? transform().forward() : origin - transform().position();
  float len = glm::length(dir);
  return {origin, len > 0.f ? dir / len : transform().forward()};
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::Render() {
  ++renderRequests_;
  if (RenderBackend* b = RenderModel::backend()) {
    b->RenderCamera(*this);
    return;
  }
  if (targetTexture) {
    if (clearFlags == CameraClearFlags::SolidColor) targetTexture->Fill(backgroundColor);
    targetTexture->MarkRendered();
  }
}

}  // namespace engine
