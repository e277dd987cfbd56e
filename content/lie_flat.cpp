// Level splash marks.
#include "content/lie_flat.h"

#include "engine/core/game_object.h"

namespace content {

void LieFlat::Start() {
  engine::Transform& t = transform();
  engine::Transform* root = t.parent();
  if (!root) return;
  // The root's own turn about z (the ball's random spin) becomes a spin about the vertical; the
  // piece's turn about the column comes from the piece's world rotation.
  const float spin = engine::QuatToEuler(root->localRotation()).z;
  const engine::Transform* piece = root->parent();
  const float yaw = piece ? engine::QuatToEuler(piece->rotation()).y : 0.f;
  t.SetRotation(engine::EulerToQuat({0.f, yaw + spin, 0.f}));
  t.SetPosition(root->position() + engine::Vec3(0.f, lift, 0.f));
}

}  // namespace content
