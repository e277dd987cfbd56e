// Scenery riding with the main camera (see ride_with_camera.h).
#include "content/ride_with_camera.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace content {

void RideWithCamera::LateUpdate() {
  engine::Camera* camera = engine::Camera::main();
  // Without a main camera the object keeps its last placement until a later call finds one.
  if (!camera) return;
  const engine::Transform& eye = camera->transform();
  engine::Transform& self = transform();
  // Each part is written only when it differs, so a camera that only moves causes no rotation
  // write.
  if (self.position() != eye.position()) self.SetPosition(eye.position());
  if (self.rotation() != eye.rotation()) self.SetRotation(eye.rotation());
}

}  // namespace content
