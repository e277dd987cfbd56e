// The body component: joining and leaving the physics world, and its velocity.
#include "engine/physics/rigidbody.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace engine {

// Routes velocity reads and writes to the physics world while the body holds a slot there
// (`slot_.index` of 0 or more), and to the pending fields otherwise. Enabling joins the world and
// disabling leaves it. The accessors test the kinematic flag first, so a kinematic body reads zero
// and drops writes in either state.
void Rigidbody::OnEnable() { Engine::Current().system<PhysicsWorld>().Add(this); }

void Rigidbody::OnDisable() {
  // With no current engine, or an engine without a physics world, there is nothing to leave, so
  // disabling does nothing.
  if (!Engine::HasCurrent()) return;
  if (auto* world = Engine::Current().findSystem<PhysicsWorld>()) world->Remove(this);
}

Vec3 Rigidbody::velocity() const {
  if (isKinematic) return Vec3(0.f);
  if (slot_.index >= 0 && Engine::HasCurrent())
    if (auto* world = Engine::Current().findSystem<PhysicsWorld>()) return world->VelocityOf(*this);
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  if (isKinematic) return;
  if (slot_.index >= 0 && Engine::HasCurrent())
    if (auto* world = Engine::Current().findSystem<PhysicsWorld>()) {
      world->SetVelocityOf(*this, v);
      return;
    }
  pendingVelocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
  if (isKinematic) return Vec3(0.f);
  if (slot_.index >= 0 && Engine::HasCurrent())
    if (auto* world = Engine::Current().findSystem<PhysicsWorld>())
      return world->AngularVelocityOf(*this);
  return pendingAngular_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (isKinematic) return;
  if (slot_.index >= 0 && Engine::HasCurrent())
    if (auto* world = Engine::Current().findSystem<PhysicsWorld>()) {
      world->SetAngularVelocityOf(*this, w);
      return;
    }
  pendingAngular_ = w;
}

}  // namespace engine
