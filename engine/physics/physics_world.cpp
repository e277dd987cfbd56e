// The physics world over Bullet: records of colliders, bodies and per-root groups, the fixed step
// with sub-steps, contact collection and "enter" dispatch, and ray casts.
#include "engine/physics/physics_world.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/hook_guard.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// A pair counts as touching while some contact point is closer than this.
constexpr float kTouchDistance = 0.01f;
// A body moves at most this share of its smallest extent in one sub-step.
constexpr float kSafeTravel = 0.4f;
// The longest ray Bullet is asked to cast (an "infinite" ray is cut here).
constexpr float kLongestRay = 1e5f;
constexpr int kMaxStepsPerFrame = 40;

// What the user index of a Bullet object says it is; the second user index is the record.
enum ObjectKind { kBodyObject = 1, kGroupObject = 2 };

Vec3 Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
float MaxOf(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinOf(const Vec3& v) { return std::min(v.x, std::min(v.y, v.z)); }
bool Near(const Vec3& a, const Vec3& b) {
  return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-6f)));
}

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int);

}  // namespace

// ----- Records -----

// The triangles of one mesh, copied once and shared by every collider of that mesh.
struct MeshEntry {
  std::weak_ptr<const Mesh> source;
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct ColliderRec {
  enum class Home { None, Body, Group };
  Collider* collider = nullptr;  // nullptr: a free slot
  GameObject* object = nullptr;
  Home home = Home::None;
  int owner = -1;  // body or group record
  int child = -1;  // index in the group's compound
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<MeshEntry> mesh;
  bool shapeForBody = false;  // built as a body shape (meshes as convex hulls)
  Vec3 scale{0.f};            // the world scale the shape was built for
  float extent = 0.f;         // smallest half size in world units
  uint64_t chainStamp = 0;    // newest local change on the chain up to the group root
  bool pending = false;       // waiting to be placed
  bool warned = false;
};

struct BodyRec {
  Rigidbody* body = nullptr;  // nullptr: a free slot
  GameObject* object = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> offsetShape;  // when the collider's centre is off the origin
  int collider = -1;
  bool inWorld = false;
  bool needsRebuild = true;
  uint64_t stamp = 0;
  // Settings as last given to Bullet.
  float mass = -1.f;
  bool kinematic = false, trigger = false, freezeRotation = false;
  // 1 on a free axis, 0 on a frozen one; `held` keeps the frozen coordinates of a step.
  Vec3 linearFactor{1.f};
  Vec3 held{0.f};
  Vec3 gravity{0.f};
  float dampingDrag = -1.f, dampingStep = -1.f;
  Vec3 startVelocity{0.f};
  Quat writtenRotation{1.f, 0.f, 0.f, 0.f};
};

struct GroupRec {
  GameObject* root = nullptr;  // nullptr: a free slot
  bool trigger = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionObject> object;
  std::vector<int> members;  // collider record per compound child
  uint64_t rootStamp = 0, descendantStamp = 0;
  Vec3 rootScale{0.f};
  bool inWorld = false;
  bool aabbDirty = false;
  bool forceMembers = false;
};

struct TouchingPair {
  uint64_t key = 0;
  int lo = -1, hi = -1;  // collider records, lo < hi
  int count = 0;
  std::array<ContactPoint, 4> points{};  // normals point towards `lo`, points lie on `hi`
  std::array<Vec3, 4> pointsOnLo{};
};

struct EnterEvent {
  Ref<Collider> lo, hi;
  Vec3 loVelocity{0.f}, hiVelocity{0.f};
  TouchingPair touch;
};

// Keeps a body from meeting the fixed colliders of its own hierarchy (a group rooted at the
// body's object holds its children's colliders and its own extra ones, all following it).
struct PairFilter : btOverlapFilterCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld* o)
      : owner(o),
        config(PoolSizes()),
        dispatcher(&config),
        world(&dispatcher, &broadphase, &solver, &config) {
    world.setForceUpdateAllAabbs(false);
    pairFilter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    // Position correction never adds velocity, so a bounce keeps exactly the combined bounciness.
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.f;
    gContactAddedCallback = &ContactAdded;
  }

  ~Impl() {
    // Bullet's world touches every object it still holds when it goes; take them out first.
    for (auto& b : bodies)
      if (b.rb && b.inWorld) world.removeRigidBody(b.rb.get());
    for (auto& g : groups)
      if (g.object && g.inWorld) world.removeCollisionObject(g.object.get());
  }

  // The default pools hold 4,096 contact manifolds and collision algorithms (about 3.5 MB made
  // up front). A ball over a column needs a handful; Bullet takes further ones from the heap
  // when a pool is full, so small pools cost nothing but memory we would not use.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
  }

  PhysicsWorld* owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  btEmptyShape emptyShape;
  PairFilter pairFilter;

  std::vector<ColliderRec> colliders;
  std::vector<int> freeColliders;
  std::vector<BodyRec> bodies;
  std::vector<int> freeBodies;
  std::vector<GroupRec> groups;
  std::vector<int> freeGroups;
  std::map<std::pair<GameObject*, bool>, int> groupByRoot;
  std::unordered_map<const Mesh*, std::weak_ptr<MeshEntry>> meshes;
  size_t meshSweepAt = 64;
  std::vector<int> pending;
  int colliderCount = 0, bodyCount = 0, groupCount = 0;

  std::vector<TouchingPair> touching;
  std::vector<uint64_t> previous;  // keys touching at the end of the last step, sorted
  std::vector<EnterEvent> events;
  std::vector<Ref<Component>> receivers;
  std::vector<int> scratch, scratch2;

  // ----- Shapes -----

  std::shared_ptr<MeshEntry> MeshFor(const MeshPtr& mesh, ColliderRec& rec) {
    auto name = [&] { return "'" + mesh->name + "' on " + rec.object->name(); };
    auto it = meshes.find(mesh.get());
    if (it != meshes.end())
      if (auto e = it->second.lock())
        if (e->source.lock() == mesh) return e;
    auto e = std::make_shared<MeshEntry>();
    e->source = mesh;
    size_t vertexCount = mesh->positions.size();
    size_t dropped = 0;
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
    e->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(e->indices.size() / 3), e->indices.data(), 3 * sizeof(int),
        static_cast<int>(vertexCount), e->vertices.data(), 3 * sizeof(btScalar));
    e->shape = std::make_unique<btBvhTriangleMeshShape>(e->array.get(), true, true);
    // Forget meshes nobody uses any more once the table has doubled since the last sweep.
    if (meshes.size() >= meshSweepAt) {
      for (auto i = meshes.begin(); i != meshes.end();)
        i = i->second.expired() ? meshes.erase(i) : std::next(i);
      meshSweepAt = std::max<size_t>(64, meshes.size() * 2);
    }
    meshes[mesh.get()] = e;
    return e;
  }

  // Builds the collider's shape for its object's world scale; false when it has none.
  bool BuildShape(ColliderRec& rec, bool forBody) {
    rec.shape.reset();
    rec.mesh.reset();
    rec.shapeForBody = forBody;
    Vec3 s = Abs(rec.object->transform().lossyScale());
    rec.scale = s;
    Collider* c = rec.collider;
    switch (c->shapeKind()) {
      case ColliderShape::Sphere: {
        auto* sc = static_cast<SphereCollider*>(c);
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
          auto hull = std::make_unique<btConvexHullShape>(
              rec.mesh->vertices.data(), static_cast<int>(rec.mesh->vertices.size() / 3),
              3 * sizeof(btScalar));
          hull->setLocalScaling(ToBt(glm::max(s, Vec3(1e-4f))));
          hull->recalcLocalAabb();
          btVector3 lo, hi;
          hull->getAabb(btTransform::getIdentity(), lo, hi);
          rec.extent = std::max(1e-3f, MinOf(FromBt(hi - lo)) * 0.5f);
          rec.shape = std::move(hull);
        } else {
          rec.shape = std::make_unique<btScaledBvhTriangleMeshShape>(
              rec.mesh->shape.get(), ToBt(glm::max(s, Vec3(1e-4f))));
          rec.extent = 0.f;
        }
        break;
      }
    }
    return true;
  }

  static Vec3 CenterOf(const Collider* c) {
    switch (c->shapeKind()) {
      case ColliderShape::Sphere:
        return static_cast<const SphereCollider*>(c)->center;
      case ColliderShape::Box:
        return static_cast<const BoxCollider*>(c)->center;
      default:
        return Vec3(0.f);
    }
  }

  // ----- Collider records -----

  int NewCollider(Collider* c) {
    int slot;
    if (!freeColliders.empty()) {
      slot = freeColliders.back();
      freeColliders.pop_back();
    } else {
      slot = static_cast<int>(colliders.size());
      colliders.emplace_back();
    }
    ColliderRec& rec = colliders[static_cast<size_t>(slot)];
    rec = ColliderRec();
    rec.collider = c;
    rec.object = &c->gameObject();
    ++colliderCount;
    return slot;
  }

  void MarkPending(int slot) {
    ColliderRec& rec = colliders[static_cast<size_t>(slot)];
    if (rec.pending) return;
    rec.pending = true;
    pending.push_back(slot);
  }

  void CleanPairs(btCollisionObject* o) {
    if (o->getBroadphaseHandle())
      world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
          o->getBroadphaseHandle(), &dispatcher);
  }

  // Takes a collider out of its body or group; it keeps its record.
  void Detach(int slot) {
    ColliderRec& rec = colliders[static_cast<size_t>(slot)];
    if (rec.home == ColliderRec::Home::Body) {
      BodyRec& b = bodies[static_cast<size_t>(rec.owner)];
      if (b.collider == slot) {
        b.collider = -1;
        b.needsRebuild = true;
        if (b.rb && b.inWorld) {
          // Its shape is about to go: keep Bullet from touching it until the rebuild.
          world.removeRigidBody(b.rb.get());
          b.inWorld = false;
        }
        if (b.rb) b.rb->setCollisionShape(&emptyShape);
        b.offsetShape.reset();
      }
    } else if (rec.home == ColliderRec::Home::Group) {
      GroupRec& g = groups[static_cast<size_t>(rec.owner)];
      int i = rec.child;
      g.compound->removeChildShapeByIndex(i);  // moves the last child into i
      int last = g.members.back();
      g.members[static_cast<size_t>(i)] = last;
      g.members.pop_back();
      if (last != slot) colliders[static_cast<size_t>(last)].child = i;
      g.aabbDirty = true;
      CleanPairs(g.object.get());
      if (g.members.empty()) FreeGroup(rec.owner);
    }
    rec.home = ColliderRec::Home::None;
    rec.owner = rec.child = -1;
    PurgeKeys(slot);
  }

  void PurgeKeys(int slot) {
    auto s = static_cast<uint64_t>(slot);
    previous.erase(
        std::remove_if(previous.begin(), previous.end(),
                       [&](uint64_t k) { return (k >> 32) == s || (k & 0xffffffffu) == s; }),
        previous.end());
  }

  void FreeCollider(int slot) {
    Detach(slot);
    ColliderRec& rec = colliders[static_cast<size_t>(slot)];
    rec = ColliderRec();
    freeColliders.push_back(slot);
    --colliderCount;
  }

  // Chooses the home of a pending collider: its object's body, or its root's group.
  void Place(int slot) {
    ColliderRec& rec = colliders[static_cast<size_t>(slot)];
    rec.pending = false;
    if (!rec.collider || rec.home != ColliderRec::Home::None) return;
    Rigidbody* rb = rec.object->GetComponent<Rigidbody>();
    if (rb && rb->slot_.index >= 0) {
      BodyRec& b = bodies[static_cast<size_t>(rb->slot_.index)];
      if (b.collider < 0) {
        b.collider = slot;
        b.needsRebuild = true;
        rec.home = ColliderRec::Home::Body;
        rec.owner = rb->slot_.index;
        return;
      }
    }
    if (!BuildShape(rec, false)) return;
    GameObject* root = rec.object;
    uint64_t chain = 0;
    while (GameObject* p = root->parentObject()) {
      chain = std::max(chain, root->transform().localChangeStamp());
      root = p;
    }
    int gi = GroupFor(root, rec.collider->isTrigger);
    GroupRec& g = groups[static_cast<size_t>(gi)];
    rec.home = ColliderRec::Home::Group;
    rec.owner = gi;
    rec.chainStamp = chain;
    rec.child = g.compound->getNumChildShapes();
    g.compound->addChildShape(RelativePlacement(g, rec), rec.shape.get());
    g.members.push_back(slot);
    g.aabbDirty = true;
    CleanPairs(g.object.get());
  }

  // The collider's placement relative to its group root's world position and turn.
  btTransform RelativePlacement(const GroupRec& g, const ColliderRec& rec) const {
    const Transform& rt = g.root->transform();
    const Transform& t = rec.object->transform();
    Quat inv = glm::inverse(rt.rotation());
    Quat r = inv * t.rotation();
    Vec3 p = inv * (t.position() - rt.position());
    Vec3 center = CenterOf(rec.collider);
    if (center != Vec3(0.f)) p += r * (center * t.lossyScale());
    return btTransform(ToBt(r), ToBt(p));
  }

  // ----- Groups -----

  int GroupFor(GameObject* root, bool trigger) {
    auto key = std::make_pair(root, trigger);
    auto it = groupByRoot.find(key);
    if (it != groupByRoot.end()) return it->second;
    int gi;
    if (!freeGroups.empty()) {
      gi = freeGroups.back();
      freeGroups.pop_back();
    } else {
      gi = static_cast<int>(groups.size());
      groups.emplace_back();
    }
    GroupRec& g = groups[static_cast<size_t>(gi)];
    g = GroupRec();
    g.root = root;
    g.trigger = trigger;
    g.compound = std::make_unique<btCompoundShape>(true);
    g.object = std::make_unique<btCollisionObject>();
    g.object->setCollisionShape(g.compound.get());
    g.object->setUserPointer(this);
    g.object->setUserIndex(kGroupObject);
    g.object->setUserIndex2(gi);
    int flags =
        btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    g.object->setCollisionFlags(flags);
    const Transform& rt = root->transform();
    g.object->setWorldTransform(btTransform(ToBt(rt.rotation()), ToBt(rt.position())));
    g.rootStamp = rt.changeStamp();
    g.descendantStamp = rt.descendantChangeStamp();
    g.rootScale = rt.lossyScale();
    world.addCollisionObject(g.object.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    g.inWorld = true;
    groupByRoot[key] = gi;
    ++groupCount;
    return gi;
  }

  void FreeGroup(int gi) {
    GroupRec& g = groups[static_cast<size_t>(gi)];
    if (g.inWorld) world.removeCollisionObject(g.object.get());
    groupByRoot.erase(std::make_pair(g.root, g.trigger));
    g = GroupRec();
    freeGroups.push_back(gi);
    --groupCount;
  }

  void SyncGroup(int gi, int& resynced) {
    GroupRec& g = groups[static_cast<size_t>(gi)];
    GameObject* root = g.root;
    if (root->parentObject()) {
      // The root went under another object: every member finds its new group.
      scratch2 = g.members;
      for (int m : scratch2) {
        Detach(m);
        MarkPending(m);
      }
      return;
    }
    const Transform& rt = root->transform();
    bool moved = false;
    if (rt.changeStamp() != g.rootStamp) {
      g.rootStamp = rt.changeStamp();
      g.object->setWorldTransform(btTransform(ToBt(rt.rotation()), ToBt(rt.position())));
      moved = true;
      Vec3 s = rt.lossyScale();
      if (!Near(s, g.rootScale)) {
        g.rootScale = s;
        g.forceMembers = true;
      }
    }
    bool childMoved = false;
    if (rt.descendantChangeStamp() != g.descendantStamp || g.forceMembers) {
      g.descendantStamp = rt.descendantChangeStamp();
      bool all = g.forceMembers;
      g.forceMembers = false;
      scratch.clear();
      for (size_t i = 0; i < g.members.size(); ++i) {
        int slot = g.members[i];
        ColliderRec& rec = colliders[static_cast<size_t>(slot)];
        uint64_t chain = 0;
        GameObject* o = rec.object;
        while (o && o != root) {
          chain = std::max(chain, o->transform().localChangeStamp());
          o = o->parentObject();
        }
        if (o != root) {
          scratch.push_back(slot);  // re-parented under another root
          continue;
        }
        if (!all && chain == rec.chainStamp) continue;
        rec.chainStamp = chain;
        ++resynced;
        if (!Near(Abs(rec.object->transform().lossyScale()), rec.scale)) {
          scratch.push_back(slot);  // rebuilt for its new scale below
          continue;
        }
        g.compound->updateChildTransform(static_cast<int>(i), RelativePlacement(g, rec), false);
        childMoved = true;
      }
      // Detaching reorders the members, so it waits until the walk is done.
      scratch2 = scratch;
      for (int slot : scratch2) {
        Detach(slot);
        MarkPending(slot);
      }
      if (groups[static_cast<size_t>(gi)].root != root) return;  // the group emptied
    }
    if (childMoved || g.aabbDirty) {
      g.compound->recalculateLocalAabb();
      g.aabbDirty = false;
      moved = true;
    }
    if (moved) world.updateSingleAabb(g.object.get());
  }

  // ----- Bodies -----

  int NewBody(Rigidbody* b) {
    int slot;
    if (!freeBodies.empty()) {
      slot = freeBodies.back();
      freeBodies.pop_back();
    } else {
      slot = static_cast<int>(bodies.size());
      bodies.emplace_back();
    }
    BodyRec& rec = bodies[static_cast<size_t>(slot)];
    rec = BodyRec();
    rec.body = b;
    rec.object = &b->gameObject();
    ++bodyCount;
    return slot;
  }

  void FreeBody(int slot) {
    BodyRec& b = bodies[static_cast<size_t>(slot)];
    if (b.rb && b.inWorld) world.removeRigidBody(b.rb.get());
    b.inWorld = false;
    if (b.collider >= 0) {
      int c = b.collider;
      Detach(c);
      MarkPending(c);  // back to a group as a fixed shape
    }
    b = BodyRec();
    freeBodies.push_back(slot);
    --bodyCount;
  }

  void RebuildBody(int slot) {
    BodyRec& b = bodies[static_cast<size_t>(slot)];
    Rigidbody* body = b.body;
    Vec3 v = b.rb ? FromBt(b.rb->getLinearVelocity()) : body->pendingVelocity_;
    Vec3 w = b.rb ? FromBt(b.rb->getAngularVelocity()) : body->pendingAngular_;
    if (b.rb && b.inWorld) world.removeRigidBody(b.rb.get());
    b.inWorld = false;
    b.offsetShape.reset();
    btCollisionShape* shape = &emptyShape;
    bool trigger = false;
    if (b.collider >= 0) {
      ColliderRec& c = colliders[static_cast<size_t>(b.collider)];
      if (BuildShape(c, true)) {
        shape = c.shape.get();
        trigger = c.collider->isTrigger;
        Vec3 center = CenterOf(c.collider);
        if (center != Vec3(0.f)) {
          b.offsetShape = std::make_unique<btCompoundShape>(false, 1);
          btTransform at(btQuaternion::getIdentity(), ToBt(center * c.scale));
          b.offsetShape->addChildShape(at, shape);
          shape = b.offsetShape.get();
        }
      }
    }
    const Transform& t = b.object->transform();
    btTransform placement(ToBt(t.rotation()), ToBt(t.position()));
    if (!b.rb) {
      btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shape);
      b.rb = std::make_unique<btRigidBody>(info);
      b.rb->setUserPointer(this);
      b.rb->setUserIndex(kBodyObject);
      b.rb->setUserIndex2(slot);
      b.rb->setActivationState(DISABLE_DEACTIVATION);
      b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    } else {
      b.rb->setCollisionShape(shape);
    }
    b.rb->setWorldTransform(placement);
    b.rb->setInterpolationWorldTransform(placement);
    b.stamp = t.changeStamp();
    b.writtenRotation = t.rotation();
    b.kinematic = body->isKinematic;
    b.trigger = trigger;
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.rb->setCollisionFlags(flags);
    ApplyMass(b);
    ApplyGravity(b);
    b.freezeRotation = body->freezeRotation;
    b.rb->setAngularFactor(b.freezeRotation ? 0.f : 1.f);
    b.linearFactor = LinearFactorOf(*body);
    b.rb->setLinearFactor(ToBt(b.linearFactor));
    v *= b.linearFactor;
    if (b.kinematic) {
      v = w = Vec3(0.f);
    }
    b.rb->setLinearVelocity(ToBt(v));
    b.rb->setAngularVelocity(ToBt(b.freezeRotation ? Vec3(0.f) : w));
    b.rb->clearForces();
    world.addRigidBody(b.rb.get());
    b.inWorld = true;
    b.needsRebuild = false;
  }

  static Vec3 LinearFactorOf(const Rigidbody& body) {
    return Vec3(body.freezePositionX ? 0.f : 1.f, body.freezePositionY ? 0.f : 1.f,
                body.freezePositionZ ? 0.f : 1.f);
  }

  // Puts frozen coordinates back where the step started: Bullet's linear factor keeps impulses
  // and velocity off those axes, but its position correction and integration round.
  void HoldFrozenAxes() {
    for (auto& b : bodies) {
      if (!b.body || !b.inWorld || b.kinematic || b.linearFactor == Vec3(1.f)) continue;
      btTransform t = b.rb->getWorldTransform();
      Vec3 p = FromBt(t.getOrigin());
      for (int axis = 0; axis < 3; ++axis)
        if (b.linearFactor[axis] == 0.f) p[axis] = b.held[axis];
      t.setOrigin(ToBt(p));
      b.rb->setWorldTransform(t);
      b.rb->setInterpolationWorldTransform(t);
    }
  }

  void ApplyMass(BodyRec& b) {
    b.mass = b.body->mass;
    if (b.kinematic) {
      b.rb->setMassProps(0.f, btVector3(0, 0, 0));
    } else {
      float m = std::max(1e-4f, b.mass);
      btVector3 inertia(0, 0, 0);
      b.rb->getCollisionShape()->calculateLocalInertia(m, inertia);
      b.rb->setMassProps(m, inertia);
    }
    b.rb->updateInertiaTensor();
    b.gravity = Vec3(NAN);  // re-apply: Bullet scales gravity by mass
  }

  void ApplyGravity(BodyRec& b) {
    Vec3 g = b.body->useGravity ? owner->gravity_ : Vec3(0.f);
    if (g == b.gravity) return;
    b.gravity = g;
    b.rb->setGravity(ToBt(g));
  }

  void SyncBody(int slot) {
    BodyRec& b = bodies[static_cast<size_t>(slot)];
    Rigidbody* body = b.body;
    bool trigger =
        b.collider >= 0 && colliders[static_cast<size_t>(b.collider)].collider->isTrigger;
    if (b.needsRebuild || body->isKinematic != b.kinematic || trigger != b.trigger) {
      RebuildBody(slot);
      return;
    }
    if (body->mass != b.mass) ApplyMass(b);
    ApplyGravity(b);
    if (body->freezeRotation != b.freezeRotation) {
      b.freezeRotation = body->freezeRotation;
      b.rb->setAngularFactor(b.freezeRotation ? 0.f : 1.f);
      if (b.freezeRotation) b.rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (const Vec3 factor = LinearFactorOf(*body); factor != b.linearFactor) {
      b.linearFactor = factor;
      b.rb->setLinearFactor(ToBt(factor));
      b.rb->setLinearVelocity(b.rb->getLinearVelocity() * ToBt(factor));
    }
    const Transform& t = b.object->transform();
    if (t.changeStamp() != b.stamp) {
      if (b.collider >= 0 &&
          !Near(Abs(t.lossyScale()), colliders[static_cast<size_t>(b.collider)].scale)) {
        RebuildBody(slot);
        return;
      }
      btTransform placement(ToBt(t.rotation()), ToBt(t.position()));
      b.rb->setWorldTransform(placement);
      b.rb->setInterpolationWorldTransform(placement);
      b.stamp = t.changeStamp();
      b.writtenRotation = t.rotation();
      if (b.rb->getBroadphaseHandle()) world.updateSingleAabb(b.rb.get());
    }
  }

  void WriteBack() {
    for (auto& b : bodies) {
      if (!b.body || !b.inWorld || b.kinematic) continue;
      const btTransform& w = b.rb->getWorldTransform();
      Transform& t = b.object->transform();
      Vec3 p = FromBt(w.getOrigin());
      if (p != t.position()) t.SetPosition(p);
      if (!b.freezeRotation) {
        Quat q = FromBt(w.getRotation());
        if (q != b.writtenRotation) {
          t.SetRotation(q);
          b.writtenRotation = q;
        }
      }
      b.stamp = t.changeStamp();
    }
  }

  // ----- Sync -----

  void Sync(Stats& stats) {
    // Placing may queue more (a body's collider that falls back to a group), so index-loop.
    for (size_t i = 0; i < pending.size(); ++i) Place(pending[i]);
    pending.clear();
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i].body) SyncBody(static_cast<int>(i));
    int resynced = 0;
    for (size_t i = 0; i < groups.size(); ++i)
      if (groups[i].root) SyncGroup(static_cast<int>(i), resynced);
    // Members that left a group during the walk join their new one now.
    for (size_t i = 0; i < pending.size(); ++i) Place(pending[i]);
    pending.clear();
    for (auto& g : groups)
      if (g.root && g.aabbDirty) {
        g.compound->recalculateLocalAabb();
        g.aabbDirty = false;
        world.updateSingleAabb(g.object.get());
      }
    stats.membersResynced = resynced;
  }

  // ----- Contacts -----

  int SlotOf(const btCollisionObjectWrapper* w) const {
    const btCollisionObjectWrapper* child = nullptr;
    while (w->m_parent) {
      child = w;
      w = w->m_parent;
    }
    const btCollisionObject* o = w->m_collisionObject;
    int index = o->getUserIndex2();
    if (o->getUserIndex() == kBodyObject) {
      if (index < 0 || index >= static_cast<int>(bodies.size())) return -1;
      return bodies[static_cast<size_t>(index)].collider;
    }
    if (o->getUserIndex() == kGroupObject && child) {
      if (index < 0 || index >= static_cast<int>(groups.size())) return -1;
      const GroupRec& g = groups[static_cast<size_t>(index)];
      int i = child->m_index;
      if (i < 0 || i >= static_cast<int>(g.members.size())) return -1;
      return g.members[static_cast<size_t>(i)];
    }
    return -1;
  }

  // Whether the wrapper is a body frozen in both x and z.
  bool HeldOnVerticalLine(const btCollisionObjectWrapper* w) const {
    while (w->m_parent) w = w->m_parent;
    const btCollisionObject* o = w->m_collisionObject;
    if (o->getUserIndex() != kBodyObject) return false;
    const int index = o->getUserIndex2();
    if (index < 0 || index >= static_cast<int>(bodies.size())) return false;
    const Vec3& f = bodies[static_cast<size_t>(index)].linearFactor;
    return f.x == 0.f && f.z == 0.f;
  }

  const PhysicsMaterial* MaterialOf(int slot) const {
    if (slot < 0) return nullptr;
    const Collider* c = colliders[static_cast<size_t>(slot)].collider;
    return c ? c->material.get() : nullptr;
  }

  void CollectTouching() {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int k = m->getNumContacts();
      for (int j = 0; j < k; ++j) {
        const btManifoldPoint& p = m->getContactPoint(j);
        if (p.getDistance() > kTouchDistance) continue;
        int a = p.m_partId0, b = p.m_partId1;
        if (a < 0 || b < 0 || a == b) continue;
        if (a >= static_cast<int>(colliders.size()) || b >= static_cast<int>(colliders.size()))
          continue;
        const Collider* ca = colliders[static_cast<size_t>(a)].collider;
        const Collider* cb = colliders[static_cast<size_t>(b)].collider;
        if (!ca || !cb || ca->isTrigger || cb->isTrigger) continue;
        bool swapped = a > b;
        int lo = swapped ? b : a, hi = swapped ? a : b;
        uint64_t key = (static_cast<uint64_t>(lo) << 32) | static_cast<uint64_t>(hi);
        TouchingPair* t = nullptr;
        for (auto& x : touching)
          if (x.key == key) {
            t = &x;
            break;
          }
        if (!t) {
          touching.emplace_back();
          t = &touching.back();
          t->key = key;
          t->lo = lo;
          t->hi = hi;
        }
        if (t->count < 4) {
          ContactPoint& cp = t->points[static_cast<size_t>(t->count++)];
          Vec3 onA = FromBt(p.getPositionWorldOnA()), onB = FromBt(p.getPositionWorldOnB());
          cp.point = swapped ? onA : onB;
          t->pointsOnLo[static_cast<size_t>(t->count - 1)] = swapped ? onB : onA;
          // Bullet's normal points from side 1 towards side 0.
          Vec3 normal = FromBt(p.m_normalWorldOnB);
          cp.normal = swapped ? -normal : normal;
          cp.separation = p.getDistance();
        }
      }
    }
  }

  Vec3 StartVelocity(int slot) const {
    const ColliderRec& rec = colliders[static_cast<size_t>(slot)];
    if (rec.home != ColliderRec::Home::Body) return Vec3(0.f);
    return bodies[static_cast<size_t>(rec.owner)].startVelocity;
  }

  void FindEnters() {
    std::sort(touching.begin(), touching.end(),
              [](const TouchingPair& a, const TouchingPair& b) { return a.key < b.key; });
    events.clear();
    for (auto& t : touching) {
      if (std::binary_search(previous.begin(), previous.end(), t.key)) continue;
      EnterEvent e;
      e.lo = colliders[static_cast<size_t>(t.lo)].collider;
      e.hi = colliders[static_cast<size_t>(t.hi)].collider;
      e.loVelocity = StartVelocity(t.lo);
      e.hiVelocity = StartVelocity(t.hi);
      e.touch = t;
      events.push_back(std::move(e));
    }
    previous.clear();
    for (auto& t : touching) previous.push_back(t.key);
    touching.clear();
  }

  void Deliver(Collider* self, Collider* other, const EnterEvent& e, bool selfIsLo) {
    GameObject& object = self->gameObject();
    if (!object.activeInHierarchy()) return;
    Collision c;
    c.collider = other;
    c.rigidbody = other->attachedRigidbody();
    c.gameObject = &other->gameObject();
    c.transform = &other->transform();
    c.relativeVelocity = selfIsLo ? e.loVelocity - e.hiVelocity : e.hiVelocity - e.loVelocity;
    c.contactCount = e.touch.count;
    c.contacts = e.touch.points;
    if (!selfIsLo)
      for (size_t i = 0; i < c.contacts.size(); ++i) {
        c.contacts[i].normal = -c.contacts[i].normal;
        c.contacts[i].point = e.touch.pointsOnLo[i];
      }
    receivers.clear();
    for (auto& comp : object.components()) receivers.emplace_back(comp.get());
    for (auto& r : receivers) {
      Component* comp = r.get();
      if (!comp) continue;
      if (!object.activeInHierarchy()) return;
      GuardHook(comp, "OnCollisionEnter", [&] { comp->OnCollisionEnter(c); });
    }
  }

  void Dispatch() {
    if (events.empty()) return;
    std::vector<EnterEvent> batch;
    batch.swap(events);
    for (auto& e : batch) {
      Collider* lo = e.lo.get();
      Collider* hi = e.hi.get();
      if (!lo || !hi) continue;
      Deliver(lo, hi, e, true);
      lo = e.lo.get();
      hi = e.hi.get();
      if (!lo || !hi) continue;
      Deliver(hi, lo, e, false);
    }
    batch.clear();
    if (events.empty()) events.swap(batch);  // keep the capacity
  }

  // ----- Sub-steps -----

  int SubstepsFor(float dt) const {
    float worst = 0.f;
    for (auto& b : bodies) {
      if (!b.body || !b.inWorld || b.kinematic || b.collider < 0) continue;
      const ColliderRec& c = colliders[static_cast<size_t>(b.collider)];
      if (c.extent <= 0.f) continue;
      float speed = b.rb->getLinearVelocity().length() + glm::length(b.gravity) * dt;
      worst = std::max(worst, speed * dt / (kSafeTravel * c.extent));
    }
    int n = static_cast<int>(std::ceil(worst));
    return std::clamp(n, 1, std::max(1, owner->maxSubsteps));
  }

  void ApplyDamping(float h) {
    for (auto& b : bodies) {
      if (!b.body || !b.inWorld || b.kinematic) continue;
      float drag = std::max(0.f, b.body->drag);
      if (drag == b.dampingDrag && h == b.dampingStep) continue;
      b.dampingDrag = drag;
      b.dampingStep = h;
      // Bullet scales velocity by (1 - damping)^h per step; this makes that 1 / (1 + drag h).
      float factor = 1.f / (1.f + drag * h);
      float damping = drag > 0.f ? 1.f - std::pow(factor, 1.f / h) : 0.f;
      b.rb->setDamping(std::clamp(damping, 0.f, 1.f), 0.f);
    }
  }
};

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (a->getUserIndex() == kGroupObject) std::swap(a, b);
  if (a->getUserIndex() != kBodyObject || b->getUserIndex() != kGroupObject) return true;
  const BodyRec& body = impl->bodies[static_cast<size_t>(a->getUserIndex2())];
  const GroupRec& group = impl->groups[static_cast<size_t>(b->getUserIndex2())];
  return body.object != group.root;
}

namespace {
// `side` is 1 when the triangle is the point's side B (Bullet's normal points away from it),
// -1 when it is side A.
void SnapToFace(btManifoldPoint& cp, const btCollisionObjectWrapper* triangle, float side) {
  const auto* tri = static_cast<const btTriangleShape*>(triangle->getCollisionShape());
  btVector3 face =
      (tri->m_vertices1[1] - tri->m_vertices1[0]).cross(tri->m_vertices1[2] - tri->m_vertices1[0]);
  if (face.length2() < 1e-12f) return;
  face = triangle->getWorldTransform().getBasis() * face.normalized();
  btVector3 away = cp.m_normalWorldOnB * side;  // from the triangle towards the other shape
  btScalar d = face.dot(away);
  if (d < 0) {
    face = -face;
    d = -d;
  }
  if (d < 0.5f) return;
  cp.m_normalWorldOnB = face * side;
}

// The wrapper right below the top-level object: a compound's child shape, or the object's own.
const btCollisionObjectWrapper* ShapeWrapperOf(const btCollisionObjectWrapper* w) {
  while (w->m_parent && w->m_parent->m_parent) w = w->m_parent;
  return w;
}

bool IsFixedShape(const btCollisionObjectWrapper* w) {
  while (w->m_parent) w = w->m_parent;
  return w->m_collisionObject->getUserIndex() == kGroupObject;
}

// Rewrites an overlapping contact of a body held on a vertical line (`body`, side A when
// `bodyIsA`) with a fixed shape (`other`) as a vertical one: the shape counts as a slab between
// the bottom and the top of its bounds, and the body is lifted onto the top, or pushed below the
// bottom when its centre is lower than the slab's middle. Sideways normals would only pin such a
// body, since it cannot move along them.
void MeetAsSlab(btManifoldPoint& cp, const btCollisionObjectWrapper* body,
                const btCollisionObjectWrapper* other, bool bodyIsA) {
  while (body->m_parent) body = body->m_parent;
  const btCollisionObjectWrapper* shape = ShapeWrapperOf(other);
  btVector3 lo, hi, bodyLo, bodyHi;
  shape->getCollisionShape()->getAabb(shape->getWorldTransform(), lo, hi);
  body->getCollisionShape()->getAabb(body->getWorldTransform(), bodyLo, bodyHi);
  const btVector3 centre = body->getWorldTransform().getOrigin();
  const bool up = (bodyLo.y() + bodyHi.y()) * 0.5f >= (lo.y() + hi.y()) * 0.5f;
  const btVector3 onBody(centre.x(), up ? bodyLo.y() : bodyHi.y(), centre.z());
  const btVector3 onShape(centre.x(), up ? hi.y() : lo.y(), centre.z());
  const btVector3 push(0, up ? 1 : -1, 0);  // the way the body is moved out
  const btVector3& onA = bodyIsA ? onBody : onShape;
  const btVector3& onB = bodyIsA ? onShape : onBody;
  cp.m_normalWorldOnB = bodyIsA ? push : -push;
  cp.m_positionWorldOnA = onA;
  cp.m_positionWorldOnB = onB;
  const btCollisionObject* a = (bodyIsA ? body : other)->getCollisionObject();
  const btCollisionObject* b = (bodyIsA ? other : body)->getCollisionObject();
  cp.m_localPointA = a->getWorldTransform().invXform(onA);
  cp.m_localPointB = b->getWorldTransform().invXform(onB);
  cp.m_distance1 = (onA - onB).dot(cp.m_normalWorldOnB);
}

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int) {
  const btCollisionObjectWrapper* top = w0;
  while (top->m_parent) top = top->m_parent;
  auto* impl = static_cast<const PhysicsWorld::Impl*>(top->m_collisionObject->getUserPointer());
  if (!impl) return false;
  int a = impl->SlotOf(w0), b = impl->SlotOf(w1);
  // A convex shape pressed into a triangle near one of its edges gets a normal from that edge,
  // tilted towards the neighbouring triangle even where both lie in one flat face. Such a tilt
  // would push a ball that falls straight down sideways, so a normal within 60 degrees of the
  // touched triangle's face normal is replaced by the face normal.
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    SnapToFace(cp, w1, 1.f);
  else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    SnapToFace(cp, w0, -1.f);
  if (cp.getDistance() < 0.f) {
    if (impl->HeldOnVerticalLine(w0) && IsFixedShape(w1))
      MeetAsSlab(cp, w0, w1, true);
    else if (impl->HeldOnVerticalLine(w1) && IsFixedShape(w0))
      MeetAsSlab(cp, w1, w0, false);
  }
  // The collider records ride along in the contact point, so contacts name the exact piece of
  // a group.
  cp.m_partId0 = a;
  cp.m_partId1 = b;
  const PhysicsMaterial* ma = impl->MaterialOf(a);
  const PhysicsMaterial* mb = impl->MaterialOf(b);
  float ba = ma ? ma->bounciness : 0.f, bb = mb ? mb->bounciness : 0.f;
  float fa = ma ? ma->friction : 0.f, fb = mb ? mb->friction : 0.f;
  cp.m_combinedRestitution = 0.5f * (ba + bb);
  cp.m_combinedFriction = 0.5f * (fa + fb);
  cp.m_combinedRollingFriction = 0.f;
  cp.m_combinedSpinningFriction = 0.f;
  return false;
}
}  // namespace

// ----- PhysicsWorld -----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) {
  impl_->world.setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b.body && b.rb) impl_->ApplyGravity(b);
}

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
    m.previous.clear();
    return;
  }
  for (auto& b : m.bodies)
    if (b.body && b.rb) {
      b.startVelocity = b.kinematic ? Vec3(0.f) : FromBt(b.rb->getLinearVelocity());
      b.held = FromBt(b.rb->getWorldTransform().getOrigin());
    }
  int n = m.SubstepsFor(dt);
  float h = dt / static_cast<float>(n);
  m.ApplyDamping(h);
  for (int i = 0; i < n; ++i) {
    m.world.stepSimulation(h, 0);
    m.HoldFrozenAxes();
    m.CollectTouching();
  }
  stats_.substeps = n;
  m.WriteBack();
  m.FindEnters();
  stats_.touchingPairs = static_cast<int>(m.previous.size());
  m.Dispatch();
}

void PhysicsWorld::Add(Collider* c) {
  if (c->slot_.index >= 0) return;
  int slot = impl_->NewCollider(c);
  c->slot_.index = slot;
  impl_->MarkPending(slot);
}

void PhysicsWorld::Remove(Collider* c) {
  if (c->slot_.index < 0) return;
  int slot = c->slot_.index;
  c->slot_.index = -1;
  auto& rec = impl_->colliders[static_cast<size_t>(slot)];
  if (rec.pending) {
    auto& p = impl_->pending;
    p.erase(std::remove(p.begin(), p.end(), slot), p.end());
  }
  impl_->FreeCollider(slot);
}

void PhysicsWorld::Rebuild(Collider* c) {
  if (c->slot_.index < 0) return;
  int slot = c->slot_.index;
  auto& rec = impl_->colliders[static_cast<size_t>(slot)];
  bool body = rec.home == ColliderRec::Home::Body;
  int owner = rec.owner;
  impl_->Detach(slot);
  rec.shape.reset();
  if (body) {
    // Stay the body's shape.
    BodyRec& b = impl_->bodies[static_cast<size_t>(owner)];
    b.collider = slot;
    b.needsRebuild = true;
    rec.home = ColliderRec::Home::Body;
    rec.owner = owner;
  } else {
    impl_->MarkPending(slot);
  }
}

void PhysicsWorld::Add(Rigidbody* b) {
  if (b->slot_.index >= 0) return;
  int slot = impl_->NewBody(b);
  b->slot_.index = slot;
  // A collider already on the object stops being a fixed shape and becomes this body's.
  for (Collider* c : b->gameObject().GetComponents<Collider>()) {
    if (c->slot_.index < 0) continue;
    auto& rec = impl_->colliders[static_cast<size_t>(c->slot_.index)];
    if (rec.home == ColliderRec::Home::Group) {
      impl_->Detach(c->slot_.index);
      impl_->MarkPending(c->slot_.index);
    }
  }
}

void PhysicsWorld::Remove(Rigidbody* b) {
  if (b->slot_.index < 0) return;
  int slot = b->slot_.index;
  auto& rec = impl_->bodies[static_cast<size_t>(slot)];
  if (rec.rb) {
    b->pendingVelocity_ = FromBt(rec.rb->getLinearVelocity());
    b->pendingAngular_ = FromBt(rec.rb->getAngularVelocity());
  }
  b->slot_.index = -1;
  impl_->FreeBody(slot);
}

Vec3 PhysicsWorld::VelocityOf(const Rigidbody& b) const {
  const BodyRec& rec = impl_->bodies[static_cast<size_t>(b.slot_.index)];
  return rec.rb ? FromBt(rec.rb->getLinearVelocity()) : b.pendingVelocity_;
}

void PhysicsWorld::SetVelocityOf(Rigidbody& b, const Vec3& v) {
  BodyRec& rec = impl_->bodies[static_cast<size_t>(b.slot_.index)];
  if (rec.rb) {
    rec.rb->setLinearVelocity(ToBt(v * rec.linearFactor));
    rec.rb->activate(true);
  } else {
    b.pendingVelocity_ = v;
  }
}

Vec3 PhysicsWorld::AngularVelocityOf(const Rigidbody& b) const {
  const BodyRec& rec = impl_->bodies[static_cast<size_t>(b.slot_.index)];
  return rec.rb ? FromBt(rec.rb->getAngularVelocity()) : b.pendingAngular_;
}

void PhysicsWorld::SetAngularVelocityOf(Rigidbody& b, const Vec3& w) {
  BodyRec& rec = impl_->bodies[static_cast<size_t>(b.slot_.index)];
  if (rec.rb) {
    rec.rb->setAngularVelocity(ToBt(b.freezeRotation ? Vec3(0.f) : w));
    rec.rb->activate(true);
  } else {
    b.pendingAngular_ = w;
  }
}

Rigidbody* PhysicsWorld::BodyOf(const Collider& c) const {
  if (c.slot_.index < 0) return nullptr;
  const ColliderRec& rec = impl_->colliders[static_cast<size_t>(c.slot_.index)];
  if (rec.home != ColliderRec::Home::Body) {
    // Not yet placed: the body it will join.
    if (rec.pending)
      if (Rigidbody* rb = rec.object->GetComponent<Rigidbody>())
        if (rb->slot_.index >= 0) return rb;
    return nullptr;
  }
  return impl_->bodies[static_cast<size_t>(rec.owner)].body;
}

// ----- Ray casts -----

namespace {
// Bullet's closest-hit callback that keeps to the layer mask and the trigger setting, and hands
// groups back to the caller, which tests their pieces one by one (Bullet's own compound ray test
// does not say which piece of a mesh compound it hit).
struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
  RayFilter(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  const PhysicsWorld::Impl* impl = nullptr;
  int mask = 0;
  bool triggers = true;
  std::vector<int>* groups = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override;
};

// Collects the pieces whose bounds the ray crosses, with the ray fraction where it enters them.
struct LeafCollector : btDbvt::ICollide {
  std::vector<std::pair<float, int>>* out = nullptr;
  btVector3 from, to;
  void Process(const btDbvtNode* leaf) override {
    btVector3 normal;
    btScalar lambda = 1;
    // The tree said the ray crosses these bounds; should the exact test disagree, try it first.
    bool crosses = btRayAabb(from, to, leaf->volume.Mins(), leaf->volume.Maxs(), lambda, normal);
    out->emplace_back(crosses ? static_cast<float>(lambda) : 0.f, leaf->dataAsInt);
  }
};

bool Accepts(const Collider* c, int mask, bool triggers) {
  if (!c) return false;
  if (c->isTrigger && !triggers) return false;
  int layer = c->gameObject().layer();
  if (layer < 0 || layer > 31) return false;
  return (mask & (1 << layer)) != 0;
}
}  // namespace

bool RayFilter::needsCollision(btBroadphaseProxy* proxy) const {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!o || o->getUserPointer() != impl) return false;
  int index = o->getUserIndex2();
  if (o->getUserIndex() == kGroupObject) {
    groups->push_back(index);
    return false;
  }
  if (o->getUserIndex() != kBodyObject) return false;
  int slot = impl->bodies[static_cast<size_t>(index)].collider;
  if (slot < 0) return false;
  return Accepts(impl->colliders[static_cast<size_t>(slot)].collider, mask, triggers);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask) {
  Impl& m = *impl_;
  float len = glm::length(direction);
  if (!(len > 0.f) || !(maxDistance > 0.f) || !std::isfinite(len)) return false;
  float dist = std::min(maxDistance, kLongestRay);
  Vec3 dir = direction / len;
  m.Sync(stats_);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);

  std::vector<int> groupHits;
  RayFilter filter(from, to);
  filter.impl = impl_.get();
  filter.mask = layerMask;
  filter.triggers = queriesHitTriggers;
  filter.groups = &groupHits;
  m.world.rayTest(from, to, filter);

  float best = filter.hasHit() ? filter.m_closestHitFraction : 2.f;
  int bestSlot = -1;
  Vec3 bestNormal(0.f);
  if (filter.hasHit()) {
    int index = filter.m_collisionObject->getUserIndex2();
    bestSlot = m.bodies[static_cast<size_t>(index)].collider;
    bestNormal = FromBt(filter.m_hitNormalWorld);
  }

  std::vector<std::pair<float, int>> leaves;
  for (int gi : groupHits) {
    GroupRec& g = m.groups[static_cast<size_t>(gi)];
    if (!g.root || (g.trigger && !queriesHitTriggers)) continue;
    const btTransform& gw = g.object->getWorldTransform();
    leaves.clear();
    LeafCollector collect;
    collect.out = &leaves;
    collect.from = gw.invXform(from);
    collect.to = gw.invXform(to);
    btDbvt::rayTest(g.compound->getDynamicAabbTree()->m_root, collect.from, collect.to, collect);
    // Nearest bounds first, so the test stops once no piece can be nearer than the best hit.
    std::sort(leaves.begin(), leaves.end());
    for (auto [enter, child] : leaves) {
      if (enter > best) break;
      if (child < 0 || child >= static_cast<int>(g.members.size())) continue;
      int slot = g.members[static_cast<size_t>(child)];
      if (!Accepts(m.colliders[static_cast<size_t>(slot)].collider, layerMask, queriesHitTriggers))
        continue;
      btCollisionWorld::ClosestRayResultCallback one(from, to);
      one.m_closestHitFraction = best < 1.f ? best : 1.f;
      btTransform childWorld = gw * g.compound->getChildTransform(child);
      btTransform rayFrom(btQuaternion::getIdentity(), from),
          rayTo(btQuaternion::getIdentity(), to);
      btCollisionWorld::rayTestSingle(rayFrom, rayTo, g.object.get(),
                                      g.compound->getChildShape(child), childWorld, one);
      if (one.hasHit() && one.m_closestHitFraction < best) {
        best = one.m_closestHitFraction;
        bestSlot = slot;
        bestNormal = FromBt(one.m_hitNormalWorld);
      }
    }
  }
  if (bestSlot < 0 || best > 1.f) return false;
  Collider* c = m.colliders[static_cast<size_t>(bestSlot)].collider;
  if (!c) return false;
  hit.collider = c;
  hit.rigidbody = BodyOf(*c);
  hit.transform = &c->transform();
  hit.distance = best * dist;
  hit.point = origin + dir * hit.distance;
  hit.normal = glm::length(bestNormal) > 0.f ? glm::normalize(bestNormal) : Vec3(0.f);
  return true;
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
