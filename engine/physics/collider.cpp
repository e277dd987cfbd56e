// Collider components: joining and leaving the physics world with their object's activity.
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace engine {

// Needs a current engine, which the other methods here check for first.
void Collider::OnEnable() { Engine::Current().system<PhysicsWorld>().Add(this); }

void Collider::OnDisable() {
  // Does nothing when the engine or its physics world is already gone, as at shutdown.
  if (!Engine::HasCurrent()) return;
  if (auto* world = Engine::Current().findSystem<PhysicsWorld>()) world->Remove(this);
}

void Collider::SetTrigger(bool trigger) {
  isTrigger = trigger;
  Refresh();
}

void Collider::Refresh() {
  // Outside the world (slot index -1) there is no record to rebuild, so setters then only store
  // their value.
  if (!inWorld() || !Engine::HasCurrent()) return;
  if (auto* world = Engine::Current().findSystem<PhysicsWorld>()) world->Rebuild(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // A collider outside the world reports no body, even if its object carries a Rigidbody.
  if (!inWorld() || !Engine::HasCurrent()) return nullptr;
  auto* world = Engine::Current().findSystem<PhysicsWorld>();
  return world ? world->BodyOf(*this) : nullptr;
}

}  // namespace engine
