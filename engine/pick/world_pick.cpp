// The camera-ray world picker and its installation on the UI system.
#include "engine/pick/world_pick.h"

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"

namespace engine {

ui::WorldPicker CameraRayPicker() {
  return [](Vec2 screenPoint) -> std::optional<ui::WorldHit> {
    // No physics world yet means nothing can be hit; do not create one for a press.
    auto* world = Engine::Current().findSystem<PhysicsWorld>();
    Camera* camera = Camera::main();
    if (!world || !camera) return std::nullopt;
    Ray ray = camera->ScreenPointToRay(screenPoint);
    RaycastHit hit;
    if (!world->Raycast(ray.origin, ray.direction, hit, camera->farClipPlane,
                        Physics::kDefaultRaycastLayers))
      return std::nullopt;
    GameObject* object = hit.gameObject();
    if (!object) return std::nullopt;
    return ui::WorldHit{object, hit.point};
  };
}

void UseCameraRayPicking(Engine& engine) {
  engine.system<ui::UISystem>().SetWorldPicker(CameraRayPicker());
}

}  // namespace engine
