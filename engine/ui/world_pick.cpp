// The default world picker: a physics ray from the main camera through the pointer, up to the
// camera's far plane, against the default ray-cast layers. It exists only when the engine is built
// with its camera and physics modules; otherwise presses outside the UI reach no scene object
// unless a backend or test installs a picker.
#include "engine/ui/ui_system.h"

#if defined(RINGFALL_HAS_RENDER) && defined(RINGFALL_HAS_PHYSICS) && \
    __has_include("engine/render/camera.h") && __has_include("engine/physics/physics_world.h")
#define RINGFALL_WORLD_PICK 1
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#endif

namespace engine::ui {

WorldPicker DefaultWorldPicker() {
#ifdef RINGFALL_WORLD_PICK
  return [](Vec2 screenPoint) -> std::optional<WorldHit> {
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
    return WorldHit{object, hit.point};
  };
#else
  return {};
#endif
}

}  // namespace engine::ui
