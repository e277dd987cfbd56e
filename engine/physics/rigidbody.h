// The body component: gives an object mass, velocity, gravity and drag, so the simulation moves
// it; or, kinematic, keeps it where code puts it while it still pushes dynamic bodies.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"

namespace engine {

/// A rigid body. Its shape is the collider on the same object (none: it moves but touches
/// nothing). The simulation writes the body's placement back to the object's transform after
/// every fixed step; moving the transform from code teleports the body and keeps its velocity.
/// The fields are read at every step, so code may change them at any time (also from a contact
/// hook; the change applies from the next step).
class Rigidbody : public Component {
 public:
  /// Mass in kilograms (values below 0.0001 count as 0.0001).
  float mass = 1.f;
  /// Linear drag: each step of length h first scales the velocity by 1 / (1 + drag * h), then
  /// gravity and contacts act (so gravity g alone settles at g / drag + g h).
  float drag = 0.f;
  /// Whether the world's gravity pulls this body.
  bool useGravity = true;
  /// A kinematic body is not moved by the simulation: it keeps its place (or follows its
  /// transform), has no velocity, and ignores `SetVelocity`.
  bool isKinematic = false;
  /// Keeps the body from turning (contacts then never spin it).
  bool freezeRotation = false;
  /// Keeps the body's world x, y or z where its transform has it: the simulation, contacts and
  /// `SetVelocity` never move it along a frozen axis (code that moves the transform still may).
  /// A body frozen in both x and z lives on a vertical line and meets fixed shapes as flat
  /// slabs: a contact that overlaps a shape lifts the body onto the shape's top, or pushes it
  /// below the shape's bottom when its centre is lower than the shape's middle. A shape that
  /// turns or slides into such a body from the side therefore never pushes it off its line nor
  /// holds it inside.
  bool freezePositionX = false;
  bool freezePositionY = false;
  bool freezePositionZ = false;

  /// The current velocity in world units per second (zero while kinematic).
  Vec3 velocity() const;
  /// Sets the velocity; ignored while kinematic. Takes effect for the next step.
  void SetVelocity(const Vec3& v);
  /// The current turn rate in radians per second about each world axis.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  detail::PhysicsSlot slot_;
  // Velocity held while the body is not yet (or no longer) in the world.
  Vec3 pendingVelocity_{0.f};
  Vec3 pendingAngular_{0.f};
};

}  // namespace engine
