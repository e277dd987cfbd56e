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
/// Choices, with measurements (Release build, bench/physics, 50 platforms of 12 ring-sector
/// mesh pieces = 600 colliders under one column turning 2 degrees every step, the game's ball
/// bouncing on the top platform with its 60 units/s kick; medians per fixed step of 1/60 s):
///
/// | world                                        | median step | 90th percentile |
/// |----------------------------------------------|-------------|-----------------|
/// | bare Bullet, one compound (the floor)        | 2.0-2.1 µs  | 3.1 µs          |
/// | this layer, same world                       | 2.35 µs     | 3.4 µs          |
/// | bare Bullet, 600 separate objects            | 380-450 µs  | 420-650 µs      |
///
/// Our step is 1.10-1.16 times the floor. With a splash mark made under the touched piece at
/// every bounce (the group then re-checks its 600 pieces once) the median stays at 2.6 µs and
/// the 90th percentile is 5.4 µs. A whole engine frame with the column's turn through
/// the scene graph costs about 6 µs (most of it the transform hierarchy marking 650 children of
/// the turned column). A ray cast down through all 50 platforms costs about 9 µs.
///
/// - Groups instead of 600 objects. Fixed colliders are gathered per scene root into one Bullet
///   compound. Moving 600 separate objects every step makes Bullet's broadphase re-sort every
///   moved piece (the table above); one compound placed at the column's turn is one move. Pieces
///   are re-placed inside their group only when something under the root moved relative to it,
///   found through `Transform::descendantChangeStamp()` and each piece's chain of
///   `localChangeStamp()`s, so a column that only turns costs one placement per step. Contacts and
///   ray casts still name the exact piece.
/// - Triangle meshes instead of convex decomposition. A ring sector is not convex (its inner arc
///   is hollow); its triangles are used as they are, through one shared bounding-volume tree per
///   mesh and a per-collider scaled view, so the ball meets exactly the drawn surface. A contact
///   normal within 60 degrees of the touched triangle's face normal is replaced by the face
///   normal: without that, a ball pressed into a flat top near a triangle edge got a normal
///   tilted by up to 30 degrees and slid off sideways. Meshes on a moving body fall back to their
///   convex hull, which is all Bullet can move.
/// - Sub-steps instead of continuous collision. A fixed step is cut so that no body moves more
///   than 40% of its smallest extent per sub-step; with the game's ball (radius 0.908) that is
///   1 sub-step at rest, 3 at the 60 units/s bounce speed, 5 at 100 units/s, 8 at 150 and 14 at
///   300 (tests drop the ball at 60, 100, 150 and 300 units/s at eight phases of the step: it
///   always stops on the ring with one contact). A sphere whose centre never passes a surface in
///   one sub-step cannot go through a 1.5-thick ring. Bullet's own swept-sphere option stops the
///   body early and adds contacts without bounce, which breaks both the bounce and the
///   one-enter-per-touch rule.
/// - Bounciness and friction of the two materials are averaged per contact point (read live, so
///   a material changed every frame applies at once); the default friction is 0 and position
///   correction never adds velocity, so a ball that only moves vertically stays on its vertical
///   line over a turning column, and a bounce keeps the combined bounciness.
/// - A ball on the seam of two pieces touches both: each pair gets its own enter.
/// - Frozen position axes (`Rigidbody::freezePositionX/Y/Z`) go to Bullet as a linear factor of
///   0, and the frozen coordinates are put back after every sub-step, so they stay exact. A body
///   frozen in x and z (the game's ball on its line) meets fixed shapes as horizontal slabs: an
///   overlapping contact is rewritten as a vertical one onto the top of the shape's bounds, or
///   below its bottom when the body's centre is lower than their middle. Without that, a ring
///   piece turned into the ball from the side gave a sideways normal the ball cannot follow,
///   and held it inside the ring.
/// - Triggers push nothing and get no contact hooks; ray casts hit them when
///   `Physics::queriesHitTriggers()` is true (the default).
