// Shattered pieces' flight, bent away from the camera and the HUD.
#include "content/debris_flight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/mesh.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace content {

using engine::Vec2;
using engine::Vec3;

Vec2 BendAwayFromCamera(Vec2 heading, Vec2 view, float awayShare) {
  const float toward = -glm::dot(heading, view);
  if (toward <= 0.f) return heading;
  // The camera's right, seen from above (x right, z ahead).
  const Vec2 side{view.y, -view.x};
  const float across = glm::dot(heading, side);
  const float lean = across >= 0.f ? 1.f : -1.f;
  const Vec2 bent = side * (across + lean * toward) + view * (awayShare * toward);
  const float length = glm::length(bent);
  return length > 1e-6f ? bent / length : side * lean;
}

namespace {

// The main camera's mapping and the world's up in its view space, shared by every piece that
// flies in a frame (the camera moves in the frame's updates, before the pieces' late hooks):
// taken again when the frame, the camera or its placement is another. The camera is held by a
// reference, so a later camera made at the same address is another one.
struct SharedView {
  engine::Ref<const engine::Camera> camera;
  int64_t frame = -1;
  uint64_t stamp = 0;
  engine::Camera::ScreenProjection project;
  Vec3 up{0.f};
};

const SharedView& ViewOf(const engine::Camera& camera) {
  static SharedView shared;
  const int64_t frame = engine::Time::frameCount();
  const uint64_t stamp = camera.transform().changeStamp();
  if (shared.camera.get() != &camera || shared.frame != frame || shared.stamp != stamp) {
    shared.camera = &camera;
    shared.frame = frame;
    shared.stamp = stamp;
    shared.project = camera.screenProjection();
    shared.up = shared.project.toView * Vec3(0.f, 1.f, 0.f);
  }
  return shared;
}

}  // namespace

bool DebrisFlight::Look(const engine::Camera& camera, Sight& sight) {
  if (!hasBox_) {
    const auto* filter = gameObject().GetComponent<engine::MeshFilter>();
    if (!filter || !filter->mesh) return false;
    boxMin_ = filter->mesh->boundsMin;
    boxMax_ = filter->mesh->boundsMax;
    hasBox_ = true;
  }
  const engine::Transform& t = transform();
  const SharedView& view = ViewOf(camera);
  sight.project = view.project;
  sight.up = view.up;
  sight.nearClip = camera.nearClipPlane;
  // A corner is the sum of its three scaled box axes, so the turn is made once per axis.
  const glm::mat3 turn = glm::mat3_cast(view.project.toView * t.rotation());
  const Vec3 scale = t.lossyScale();
  const Vec3 x[2] = {turn[0] * (boxMin_.x * scale.x), turn[0] * (boxMax_.x * scale.x)};
  const Vec3 y[2] = {turn[1] * (boxMin_.y * scale.y), turn[1] * (boxMax_.y * scale.y)};
  const Vec3 z[2] = {turn[2] * (boxMin_.z * scale.z), turn[2] * (boxMax_.z * scale.z)};
  for (int corner = 0; corner < 8; ++corner)
    sight.corners[corner] = x[corner & 1] + y[(corner >> 1) & 1] + z[(corner >> 2) & 1];
  return true;
}

bool DebrisFlight::ScreenTop(const Sight& sight, const Vec3& root, ScreenBox& box) {
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 screen = sight.project.FromView(root + sight.corners[corner]);
    if (screen.z <= sight.nearClip) return false;
    if (corner == 0) {
      box = {screen.y, screen.x, screen.x};
    } else {
      box.top = std::max(box.top, screen.y);
      box.left = std::min(box.left, screen.x);
      box.right = std::max(box.right, screen.x);
    }
  }
  return true;
}

bool DebrisFlight::LowerTo(const Sight& sight, const Vec3& root, float row, float& move) {
  const engine::Camera::ScreenProjection& p = sight.project;
  if (!(p.pixels.height > 0.f)) return false;
  // The row in the lens's units (-1 at the bottom edge, 1 at the top). A corner at v, moved by
  // m along the up u, is drawn on that row where (v.y + m u.y) = k (v.z + m u.z) with
  // k = row * tan(fov / 2) (perspective), or where v.y + m u.y = row * halfHeight (orthographic).
  const float n = 2.f * (row - p.pixels.y) / p.pixels.height - 1.f;
  const Vec3& u = sight.up;
  bool any = false;
  for (const Vec3& offset : sight.corners) {
    const Vec3 v = root + offset;
    float m;
    if (p.orthographic) {
      if (!(u.y > 1e-6f)) return false;
      m = (n * p.halfHeight - v.y) / u.y;
    } else {
      const float k = n * p.tanHalfFov;
      const float across = u.y - k * u.z;
      // Rows must grow with height at the corner, and the row must be reachable by moving.
      if (!(u.y * v.z - v.y * u.z > 0.f) || !(across > 1e-6f)) return false;
      m = (k * v.z - v.y) / across;
    }
    move = any ? std::min(move, m) : m;
    any = true;
  }
  return any;
}

void DebrisFlight::LateUpdate() {
  engine::Transform& t = transform();
  if (t.parent()) {
    // Still part of its ring: note where it is, so the first step of a shatter can be told
    // from the place it started. A placement whose stamp has not moved since it was noted is
    // where it was.
    if (!placed_ || t.changeStamp() != notedStamp_) {
      last_ = t.position();
      notedStamp_ = t.changeStamp();
    }
    placed_ = true;
    flying_ = hasTop_ = false;
    return;
  }
  notedStamp_ = 0;  // off its ring: a later return to one is noted afresh
  const engine::Camera* camera = engine::Camera::main();
  const Vec3 now = t.position();
  if (!camera || !placed_) {
    last_ = now;
    placed_ = true;
    return;
  }
  const Vec3 step = now - last_;
  const Vec2 flat{step.x, step.z};
  const float speed = glm::length(flat);
  Sight sight;
  if (!flying_) {
    // Choose the line once, from the shatter's first step (or the piece's forward if that step
    // had no horizontal part).
    Vec2 heading = flat;
    if (speed < 1e-6f) heading = {t.forward().x, t.forward().z};
    const Vec3 eye = camera->transform().position();
    Vec2 view{last_.x - eye.x, last_.z - eye.z};
    const float viewLength = glm::length(view);
    view = viewLength > 1e-6f ? view / viewLength : Vec2{0.f, 1.f};
    const float headingLength = glm::length(heading);
    line_ = headingLength > 1e-6f ? BendAwayFromCamera(heading / headingLength, view, awayShare)
                                  : Vec2{0.f};
    ScreenBox start;
    hasTop_ = Look(*camera, sight) && ScreenTop(sight, sight.project.ToView(last_), start);
    top_ = start.top;
    flying_ = true;
  } else if (hasTop_ && !Look(*camera, sight)) {
    hasTop_ = false;
  }
  Vec3 next = last_ + Vec3(line_.x * speed, step.y, line_.y * speed);
  ScreenBox box;
  Vec3 root = hasTop_ ? sight.project.ToView(next) : Vec3(0.f);
  bool seen = hasTop_ && ScreenTop(sight, root, box);
  if (seen) {
    // Lower the piece until its top is back on the row it had.
    float move = 0.f;
    if (box.top > top_ + 0.25f && LowerTo(sight, root, top_, move) && move < 0.f) {
      next.y += move;
      root += sight.up * move;
      seen = ScreenTop(sight, root, box);
    }
    if (seen) top_ = std::min(top_, box.top);
  } else {
    hasTop_ = false;
  }
  t.SetPosition(next);
  last_ = next;
  // Its top never rises again and its line leads away from the middle, so a piece that has
  // left the view stays out of it: it is put away at once instead of at the end of its flight.
  if (!seen) return;
  const engine::Rect& view = sight.project.pixels;
  if (box.top < view.y || box.right < view.x || box.left > view.x + view.width)
    gameObject().SetActive(false);
}

}  // namespace content
