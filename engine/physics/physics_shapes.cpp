// Collider shapes of the physics world: spheres, boxes, and meshes (shared triangle copies, as
// fixed triangle meshes or as convex hulls for bodies), built for the object's world scale.
#include "engine/physics/detail/world_impl.h"

namespace engine {

// Gives colliders on the same mesh one shared triangle copy. The table holds it only weakly; the
// `rec.mesh` of its users keeps it alive, so it goes with the last of them. Null when no triangle
// is usable.
std::shared_ptr<MeshEntry> PhysicsWorld::Impl::MeshFor(const MeshPtr& mesh, ColliderRec& rec) {
  auto name = [&] { return "'" + mesh->name + "' on " + rec.object->name(); };
  auto it = meshes.find(mesh.get());
  // The key is a bare address, which a new mesh can take over once the old one is freed, so an
  // entry counts only while its source is still this very mesh.
  if (it != meshes.end())
    if (auto e = it->second.lock())
      if (e->source.lock() == mesh) return e;
  auto e = std::make_shared<MeshEntry>();
  e->source = mesh;
  size_t vertexCount = mesh->positions.size();
  size_t dropped = 0;
  // Stopping at `i + 2` leaves out a partial triangle: 8 indices give the triangles at 0 and 3,
  // and the last two are ignored.
  for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
      ++dropped;
      continue;
    }
    e->indices.insert(e->indices.end(),
                      {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
  }
  if (dropped > 0 || mesh->indices.size() % 3 != 0)
    Log::Warning("physics: mesh " + name() + " has " + std::to_string(dropped) +
                 " triangles that refer past its " + std::to_string(vertexCount) +
                 " vertices (or a partial triangle); they are left out of its collider");
  if (e->indices.empty()) {
    Log::Warning("physics: mesh " + name() +
                 " has no usable triangle; its collider collides "
                 "with nothing");
    return nullptr;
  }
  e->vertices.reserve(vertexCount * 3);
  for (auto& p : mesh->positions) e->vertices.insert(e->vertices.end(), {p.x, p.y, p.z});
  // Bullet keeps pointers into both vectors instead of copying them, so neither may be resized
  // from here on.
  e->array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(e->indices.size() / 3), e->indices.data(), 3 * sizeof(int),
      static_cast<int>(vertexCount), e->vertices.data(), 3 * sizeof(btScalar));
  e->shape = std::make_unique<btBvhTriangleMeshShape>(e->array.get(), true, true);
  // Forget meshes nobody uses any more once the table has doubled since the last sweep.
  if (meshes.size() >= meshSweepAt) {
    for (auto i = meshes.begin(); i != meshes.end();)
      i = i->second.expired() ? meshes.erase(i) : std::next(i);
    // With 100 entries left the next sweep waits for 200; with 10 left it waits for 64.
    meshSweepAt = std::max<size_t>(64, meshes.size() * 2);
  }
  meshes[mesh.get()] = e;
  return e;
}

// Builds the collider's shape for its object's world scale; false when it has none.
bool PhysicsWorld::Impl::BuildShape(ColliderRec& rec, bool forBody) {
  // The shape goes before the mesh entry, because a scaled mesh shape points into that entry
  // without owning it.
  rec.shape.reset();
  rec.mesh.reset();
  rec.shapeForBody = forBody;
  Vec3 s = Abs(rec.object->transform().lossyScale());
  // SyncGroup compares against this scale to tell when the shape has to be built again.
  rec.scale = s;
  Collider* c = rec.collider;
  switch (c->shapeKind()) {
    case ColliderShape::Sphere: {
      auto* sc = static_cast<SphereCollider*>(c);
      // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2) gives
      // 1.5.
      float r = std::max(1e-4f, std::fabs(sc->radius) * MaxOf(s));
      rec.shape = std::make_unique<btSphereShape>(r);
      rec.extent = r;
      break;
    }
    case ColliderShape::Box: {
      auto* bc = static_cast<BoxCollider*>(c);
      Vec3 half = glm::max(Abs(bc->size) * s * 0.5f, Vec3(1e-4f));
      rec.shape = std::make_unique<btBoxShape>(ToBt(half));
      rec.extent = MinOf(half);
      break;
    }
    case ColliderShape::Mesh: {
      auto* mc = static_cast<MeshCollider*>(c);
      if (!mc->mesh) {
        if (!rec.warned)
          Log::Warning("physics: MeshCollider on " + rec.object->name() +
                       " has no mesh; it collides with nothing");
        rec.warned = true;
        return false;
      }
      rec.mesh = MeshFor(mc->mesh, rec);
      if (!rec.mesh) return false;
      if (forBody) {
        // The hull wraps all vertices, so hollows in the mesh are filled for a body.
        auto hull = std::make_unique<btConvexHullShape>(
            rec.mesh->vertices.data(), static_cast<int>(rec.mesh->vertices.size() / 3),
            3 * sizeof(btScalar));
        hull->setLocalScaling(ToBt(glm::max(s, Vec3(1e-4f))));
        hull->recalcLocalAabb();
        btVector3 lo, hi;
        hull->getAabb(btTransform::getIdentity(), lo, hi);
        // Half the thinnest side of the bounds; SubstepsFor divides by it, hence the floor above
        // zero.
        rec.extent = std::max(1e-3f, MinOf(FromBt(hi - lo)) * 0.5f);
        rec.shape = std::move(hull);
      } else {
        // Only the scale belongs to this collider; the triangle tree is shared.
        rec.shape = std::make_unique<btScaledBvhTriangleMeshShape>(rec.mesh->shape.get(),
                                                                   ToBt(glm::max(s, Vec3(1e-4f))));
        rec.extent = 0.f;
      }
      break;
    }
  }
  return true;
}

// The offset is in the object's own unscaled space; RelativePlacement applies scale and turn.
Vec3 PhysicsWorld::Impl::CenterOf(const Collider* c) {
  switch (c->shapeKind()) {
    case ColliderShape::Sphere:
      return static_cast<const SphereCollider*>(c)->center;
    case ColliderShape::Box:
      return static_cast<const BoxCollider*>(c)->center;
    default:
      return Vec3(0.f);
  }
}

}  // namespace engine
