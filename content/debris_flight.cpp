// Shattered pieces' flight, bent away from the camera and the HUD.
#include "content/debris_flight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/mesh.h"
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

bool DebrisFlight::Look(const engine::Camera& camera, Sight& sight) const {
  const auto* filter = gameObject().GetComponent<engine::MeshFilter>();
  if (!filter || !filter->mesh) return false;
  const engine::Mesh& mesh = *filter->mesh;
  const engine::Transform& t = transform();
  const engine::Quat turn = t.rotation();
  const Vec3 scale = t.lossyScale();
  sight.project = camera.screenProjection();
  sight.nearClip = camera.nearClipPlane;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 local{(corner & 1) ? mesh.boundsMax.x : mesh.boundsMin.x,
                     (corner & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                     (corner & 4) ? mesh.boundsMax.z : mesh.boundsMin.z};
    sight.corners[corner] = sight.project.toView * (turn * (local * scale));
  }
  sight.up = sight.project.toView * Vec3(0.f, 1.f, 0.f);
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

void DebrisFlight::LateUpdate() {
  engine::Transform& t = transform();
  if (t.parent()) {
    // Still part of its ring: note where it is, so the first step of a shatter can be told
    // from the place it started.
    last_ = t.position();
    placed_ = true;
    flying_ = hasTop_ = false;
    return;
  }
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
    // Lower the piece until its top is back on the row it had; the screen row grows steadily
    // with height here, so a few secant steps settle it.
    for (int i = 0; i < 4 && box.top > top_ + 0.25f; ++i) {
      ScreenBox higher;
      if (!ScreenTop(sight, root + sight.up, higher) || higher.top <= box.top) break;
      const float lower = (box.top - top_) / (higher.top - box.top);
      next.y -= lower;
      root -= sight.up * lower;
      if (!(seen = ScreenTop(sight, root, box))) break;
    }
    top_ = std::min(top_, box.top);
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
