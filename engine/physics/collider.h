// Collider components: spheres, boxes and triangle meshes, with their physics materials. A
// collider joins the physics world while it is enabled and its object active, and follows its
// object's world placement every step.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/core/not_copied.h"

namespace engine {

class Rigidbody;

namespace detail {
/// The index of a component's record in the physics world. Copies start unregistered, so a
/// template's copy never shares its original's record.
struct PhysicsIndex {
  int index = -1;
};
using PhysicsSlot = NotCopied<PhysicsIndex>;
}  // namespace detail

/// Surface settings shared by any number of colliders (hold it in a `std::shared_ptr` and change
/// it at any time: the next contact reads the current values). Two materials meet with the
/// average of their bounciness and the average of their friction; a collider without a material
/// counts as bounciness 0 and friction 0.
struct PhysicsMaterial {
  /// 0: no bounce; 1: the speed along the normal is kept.
  float bounciness = 0.f;
  /// Coulomb friction coefficient. Zero by default, so a ball that only moves vertically is
  /// never pushed sideways by a turning or sliding surface.
  float friction = 0.f;
};

/// The kinds of collider shape.
enum class ColliderShape { Sphere, Box, Mesh };

/// Base of the collider components. A collider on an object that also carries an enabled
/// `Rigidbody` is that body's shape (one collider per body: further colliders on the same object
/// act as fixed shapes that follow the object). Any other collider is fixed in the world and
/// follows its object's world placement: through turning parents, re-parenting, and code that
/// moves it. A body whose object is a scene root never meets the fixed colliders of its own
/// hierarchy (its children's and its extra ones). Change the shape settings of an enabled
/// collider through the setters (or call `Refresh`), so the world rebuilds it.
class Collider : public Component {
 public:
  /// A trigger takes part in ray casts (as `Physics::queriesHitTriggers` says) but pushes nothing
  /// and gets no contact hooks.
  bool isTrigger = false;
  /// The surface; nullptr counts as the default material (bounciness 0, friction 0).
  std::shared_ptr<PhysicsMaterial> material;

  ColliderShape shapeKind() const { return kind_; }
  /// The enabled body this collider shapes, or nullptr.
  Rigidbody* attachedRigidbody() const;
  /// Whether the collider is currently in the physics world.
  bool inWorld() const { return slot_.index >= 0; }
  /// The material's bounciness (0 without a material).
  float bounciness() const { return material ? material->bounciness : 0.f; }

  void SetTrigger(bool trigger);
  /// Rebuilds the collider's shape from its current settings.
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(ColliderShape kind) : kind_(kind) {}

 private:
  friend class PhysicsWorld;
  ColliderShape kind_;
  detail::PhysicsSlot slot_;
};

/// A sphere of `radius` around `center` (both in the object's local units; the radius is scaled
/// by the largest axis of the object's world scale).
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  Vec3 center{0.f};
  float radius = 0.5f;
  void SetRadius(float r) {
    radius = r;
    Refresh();
  }
  void SetCenter(const Vec3& c) {
    center = c;
    Refresh();
  }
};

/// A box of `size` (full edge lengths) around `center`, in the object's local units and axes.
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  Vec3 center{0.f};
  Vec3 size{1.f};
  void SetSize(const Vec3& s) {
    size = s;
    Refresh();
  }
  void SetCenter(const Vec3& c) {
    center = c;
    Refresh();
  }
};

/// The triangles of a mesh, exactly as drawn (non-convex shapes such as ring sectors are fine).
/// Meshes are shared: colliders of the same `MeshPtr` share one bounding-volume tree. On a
/// moving body the mesh collides as its convex hull. A mesh with no usable triangle (empty, or
/// indices outside its vertex list) logs one line and collides with nothing.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(ColliderShape::Mesh) {}
  MeshPtr mesh;
  void SetMesh(MeshPtr m) {
    mesh = std::move(m);
    Refresh();
  }
};

}  // namespace engine
