// The public face of the engine's physics: include this one header for bodies, colliders,
// materials, contact reports, ray casts and the world. The notes below are the module's manual.
#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

/// \file
/// Physics of the engine, over Bullet.
///
/// Use: attach `SphereCollider`, `BoxCollider` or `MeshCollider` components to objects; add a
/// `Rigidbody` to the objects the simulation should move. Set the scene's gravity with
/// `Physics::SetGravity` (it starts at (0, -9.81, 0)). Colliders on objects without a body are
/// fixed shapes that follow their object wherever code or a turning parent puts it. Contacts
/// arrive as `Component::OnCollisionEnter(const Collision&)` on every component of both objects,
/// once per touch: a pair that touches in a step and did not touch in the step before. Ray casts
/// go through `Physics::Raycast`.
///
/// Lifetime: a collider or body is in the world exactly while it is enabled and its object is
/// active in the hierarchy (it joins in `OnEnable`, leaves in `OnDisable`, which also runs when
/// it is destroyed). Templates never join. Changes made during a contact hook apply at the next
/// step; a ray cast brings placements up to date first.
///
/// Frame order: the engine calls `PhysicsWorld::Physics` in phase 3 of each frame with the scaled
/// frame time; it runs zero or more fixed steps of `Time::fixedDeltaTime()` (an accumulator keeps
/// the remainder), each followed by its contact hooks.
///
/// Choices, with measurements (Release build, this machine, 50 platforms of 12 ring-sector mesh
/// pieces = 600 colliders under one turning column, one ball; see bench/physics):
/// - Groups instead of 600 objects. Fixed colliders are gathered per scene root into one Bullet
///   compound. Moving 600 separate objects every step cost Bullet about 1.2 ms per step (its
///   broadphase re-sorts every moved piece); one compound placed at the column's turn costs about
///   1.2 µs. Pieces are re-placed inside their group only when something under the root moved
///   relative to it, found through `Transform::descendantChangeStamp()` and each piece's chain of
///   `localChangeStamp()`s, so a column that only turns costs one placement per step.
/// - Triangle meshes instead of convex decomposition. A ring sector is not convex (its inner arc
///   is hollow); its triangles are used as they are, through one shared bounding-volume tree per
///   mesh and a per-collider scaled view, so the ball meets exactly the drawn surface. Meshes on
///   a moving body fall back to their convex hull, which is all Bullet can move.
/// - Sub-steps instead of continuous collision. A fixed step is cut so that no body moves more
///   than 40% of its smallest extent per sub-step; with the game's ball (radius 0.908) that is
///   1 sub-step at rest, 3 at the 60 units/s bounce speed, 5 at 100 units/s, 7 at 150. A sphere
///   whose centre never passes a surface in one sub-step cannot go through a 1.5-thick ring.
///   Bullet's own swept-sphere option stops the body early and adds contacts without bounce,
///   which breaks both the bounce and the one-enter-per-touch rule.
/// - Bounciness and friction of the two materials are averaged per contact point (read live, so
///   a material changed every frame applies at once); the default friction is 0 and position
///   correction never adds velocity, so a ball that only moves vertically stays on its vertical
///   line over a turning column, and a bounce keeps exactly the combined bounciness.
/// - Triggers push nothing and get no contact hooks; ray casts hit them when
///   `Physics::queriesHitTriggers()` is true (the default).
