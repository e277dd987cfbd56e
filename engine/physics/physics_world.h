// The physics system of the engine: a rigid-body world over Bullet that the frame loop advances
// in fixed steps, the contact hooks after each step, ray casts, and the static `Physics` facade.
// Bullet stays inside the physics sources (detail/world_impl.h); nothing here needs its headers.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/physics/collision.h"

namespace engine {

class Collider;
class Rigidbody;

/// The rigid-body world of the current engine (`Engine::Current().system<PhysicsWorld>()`).
///
/// Each frame `Physics(scaledDeltaTime)` adds the frame's scaled time to an accumulator and runs
/// as many fixed steps of `Time::fixedDeltaTime()` as it holds (none while the time scale is 0).
/// A fixed step:
///  1. brings the world up to date with the scene: colliders that joined or left, bodies whose
///     settings changed, and the world placement of every collider and body (see "Groups");
///  2. advances the simulation, cut into as many sub-steps as the fastest body needs so that it
///     never moves more than 40% of its smallest extent in one (at most `maxSubsteps`); a ball of
///     radius 0.908 falling at 100 units/s takes 5 sub-steps of a 1/60 s step and cannot pass
///     through a ring 1.5 thick;
///  3. writes the placement of every moving body back to its transform;
///  4. calls `OnCollisionEnter` on every component of both objects of each pair that touches now
///     (in any sub-step of this step) and did not touch in the previous step. Hooks may destroy,
///     deactivate, re-parent, move objects or change body settings: contacts are gathered first
///     and each call checks that both colliders still exist and that the receiver is still
///     active. Changes apply from the next step. Components get the hook whether or not they
///     are enabled, as long as their object is active. Triggers get no contact hooks.
///
/// Groups: colliders without a body are gathered per scene root (the topmost ancestor of their
/// object) into one compound shape placed at the root's world position and turn. Turning a
/// column of 50 platforms with 12 pieces each therefore moves one object in the world, not 600;
/// the pieces' places inside the group are recomputed only when something below the root moved
/// relative to it (`Transform::descendantChangeStamp`), and then only for the pieces whose own
/// chain of parents changed. See physics.h for the measured figures.
class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Phase 3 of the frame: the fixed steps that `scaledDeltaTime` completes.
  void Physics(float scaledDeltaTime) override;
  /// One fixed step of `dt` seconds with its contact hooks (the frame loop calls it; tests and
  /// benchmarks may too).
  void FixedStep(float dt);
  /// Brings collider and body placements up to date with the scene without stepping. Ray casts
  /// call it first, so they see objects where the scene has them now.
  void SyncTransforms();

  /// Global gravity (scene data); (0, -9.81, 0) until a scene sets it.
  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);
  /// Whether ray casts hit trigger colliders (true by default).
  bool queriesHitTriggers = true;
  /// The most sub-steps one fixed step is cut into (32 keeps the game's ball safe up to about
  /// 650 units/s at 60 steps per second).
  int maxSubsteps = 32;

  /// Casts a ray from `origin` along `direction` (need not be unit length) up to `maxDistance`
  /// and reports the nearest collider hit whose object's layer is in `layerMask`. Triggers count
  /// as `queriesHitTriggers` says. Returns false (and leaves `hit` unchanged) when nothing is hit.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(),
               int layerMask = ~(1 << kIgnoreRaycastLayer));

  /// Counters of the last fixed step, for tests and benchmarks.
  struct Stats {
    int substeps = 0;
    int colliders = 0;
    int bodies = 0;
    int groups = 0;
    /// Pairs touching at the end of the step.
    int touchingPairs = 0;
    /// Group members whose place inside their group was recomputed.
    int membersResynced = 0;
  };
  const Stats& stats() const { return stats_; }

  struct Impl;

 private:
  // The colliders and bodies join, leave and read the world through these.
  friend class Collider;
  friend class Rigidbody;
  void Add(Collider* c);
  void Remove(Collider* c);
  void Rebuild(Collider* c);
  void Add(Rigidbody* b);
  void Remove(Rigidbody* b);
  Vec3 VelocityOf(const Rigidbody& b) const;
  void SetVelocityOf(Rigidbody& b, const Vec3& v);
  Vec3 AngularVelocityOf(const Rigidbody& b) const;
  void SetAngularVelocityOf(Rigidbody& b, const Vec3& w);
  Rigidbody* BodyOf(const Collider& c) const;

  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0.f, -9.81f, 0.f};
  double accumulator_ = 0.0;
  Stats stats_;
};

/// Static access to the current engine's physics world.
class Physics {
 public:
  /// Every layer except `kIgnoreRaycastLayer`.
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr int kAllLayers = ~0;

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  /// See `PhysicsWorld::Raycast`.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      int layerMask = kDefaultRaycastLayers);
  /// Same, without the hit details.
  static bool Raycast(const Vec3& origin, const Vec3& direction,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      int layerMask = kDefaultRaycastLayers);
  static void SyncTransforms();
  /// The world of the current engine (created on first use).
  static PhysicsWorld& world();
};

}  // namespace engine
