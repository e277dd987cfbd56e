// The physics world: the fixed steps of a frame, each cut into sub-steps with damping, and the
// static `Physics` facade.
#include "engine/physics/detail/world_impl.h"

namespace engine {

// ----- PhysicsWorld -----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) {
  // Set here in the body because `gravity_` is declared after `impl_` and has its value only once
  // the members are initialised.
  impl_->world.setGravity(ToBt(gravity_));
}

// Defined where `Impl` is a complete type, which `unique_ptr` needs to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b.body && b.rb) impl_->ApplyGravity(b);
}

// Time short of a full step carries over: with steps of 1/60 s, a first frame of 0.025 s runs one
// step and keeps about 0.0083 s, so a second such frame runs two.
void PhysicsWorld::Physics(float scaledDeltaTime) {
  if (!(scaledDeltaTime > 0.f)) return;
  float h = Engine::Current().clock().fixedDeltaTime;
  if (!(h > 0.f)) return;
  accumulator_ += scaledDeltaTime;
  int steps = 0;
  // A small tolerance keeps a frame of exactly one step from rounding down to none.
  while (accumulator_ >= h * (1.0 - 1e-4) && steps < kMaxStepsPerFrame) {
    FixedStep(h);
    accumulator_ -= h;
    ++steps;
  }
  // At the step cap the remaining time is dropped, so a slow frame leaves no backlog. The
  // tolerance above can also leave a tiny negative rest.
  if (steps == kMaxStepsPerFrame || accumulator_ < 0.0) accumulator_ = 0.0;
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(stats_); }

void PhysicsWorld::FixedStep(float dt) {
  Impl& m = *impl_;
  m.Sync(stats_);
  stats_.colliders = m.colliderCount;
  stats_.bodies = m.bodyCount;
  stats_.groups = m.groupCount;
  if (m.bodyCount == 0) {
    // Nothing moves and fixed shapes never meet each other.
    stats_.substeps = 0;
    stats_.touchingPairs = 0;
    // Pairs touching before this count as new if they touch again later.
    m.previous.clear();
    return;
  }
  for (auto& b : m.bodies)
    if (b.body && b.rb) {
      // Both values are taken before the first sub-step, since stepping changes them.
      b.startVelocity = b.kinematic ? Vec3(0.f) : FromBt(b.rb->getLinearVelocity());
      b.held = FromBt(b.rb->getWorldTransform().getOrigin());
    }
  int n = m.SubstepsFor(dt);
  float h = dt / static_cast<float>(n);
  m.ApplyDamping(h);
  for (int i = 0; i < n; ++i) {
    // Zero sub-steps makes Bullet advance by exactly `h`, without its own time accumulator.
    m.world.stepSimulation(h, 0);
    m.HoldFrozenAxes();
    m.CollectTouching();
  }
  stats_.substeps = n;
  m.WriteBack();
  m.FindEnters();
  // Read before Dispatch, whose hooks may remove colliders and so purge pairs from `previous`.
  stats_.touchingPairs = static_cast<int>(m.previous.size());
  m.Dispatch();
}

// At 30 units/s without gravity, a body of extent 0.5 travels 0.5 in 1/60 s; 40% of its extent is
// 0.2, so 2.5 rounds up to 3.
int PhysicsWorld::Impl::SubstepsFor(float dt) const {
  float worst = 0.f;
  for (auto& b : bodies) {
    if (!b.body || !b.inWorld || b.kinematic || b.collider < 0) continue;
    const ColliderRec& c = colliders[static_cast<size_t>(b.collider)];
    if (c.extent <= 0.f) continue;
    // Adding the lengths bounds the speed gravity can bring about within the step, whatever its
    // direction.
    float speed = b.rb->getLinearVelocity().length() + glm::length(b.gravity) * dt;
    worst = std::max(worst, speed * dt / (kSafeTravel * c.extent));
  }
  int n = static_cast<int>(std::ceil(worst));
  return std::clamp(n, 1, std::max(1, owner->maxSubsteps));
}

void PhysicsWorld::Impl::ApplyDamping(float h) {
  for (auto& b : bodies) {
    if (!b.body || !b.inWorld || b.kinematic) continue;
    float drag = std::max(0.f, b.body->drag);
    if (drag == b.dampingDrag && h == b.dampingStep) continue;
    b.dampingDrag = drag;
    b.dampingStep = h;
    // Bullet scales velocity by (1 - damping)^h per step; this makes that 1 / (1 + drag h).
    float factor = 1.f / (1.f + drag * h);
    // For drag 2 and h 0.02 the factor is 1 / 1.04, and the damping 1 - 0.9615^50, about 0.86.
    float damping = drag > 0.f ? 1.f - std::pow(factor, 1.f / h) : 0.f;
    b.rb->setDamping(std::clamp(damping, 0.f, 1.f), 0.f);
  }
}

// ----- Facade -----

PhysicsWorld& Physics::world() { return Engine::Current().system<PhysicsWorld>(); }
Vec3 Physics::gravity() { return world().gravity(); }
void Physics::SetGravity(const Vec3& g) { world().SetGravity(g); }
bool Physics::queriesHitTriggers() { return world().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { world().queriesHitTriggers = hit; }
bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
  return world().Raycast(origin, direction, hit, maxDistance, layerMask);
}
bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask) {
  RaycastHit hit;
  return world().Raycast(origin, direction, hit, maxDistance, layerMask);
}
void Physics::SyncTransforms() { world().SyncTransforms(); }

}  // namespace engine
