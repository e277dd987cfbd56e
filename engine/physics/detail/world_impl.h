// The inside of the physics world, shared by the physics sources only: the Bullet objects, the
// records of colliders, bodies and per-root groups, and the touching pairs. Each part of the world
// (shapes, groups, bodies, contacts, queries, the step) defines its operations in its own file.
#pragma once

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

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// A pair counts as touching while some contact point is closer than this.
inline constexpr float kTouchDistance = 0.01f;
// A body moves at most this share of its smallest extent in one sub-step.
inline constexpr float kSafeTravel = 0.4f;
// The longest ray Bullet is asked to cast (an "infinite" ray is cut here).
inline constexpr float kLongestRay = 1e5f;
inline constexpr int kMaxStepsPerFrame = 40;

// What the user index of a Bullet object says it is; the second user index is the record.
enum ObjectKind { kBodyObject = 1, kGroupObject = 2 };

inline Vec3 Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline float MaxOf(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }
inline float MinOf(const Vec3& v) { return std::min(v.x, std::min(v.y, v.z)); }
inline bool Near(const Vec3& a, const Vec3& b) {
  return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-6f)));
}

// Bullet's contact-added hook (physics_contacts.cpp): tags each contact point with its collider
// records, straightens normals, and combines the materials.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int);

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
// Bullet's dynamics world with one part of its step cut to what it does here. Every sub-step
// Bullet first predicts each body's next place for continuous collision; with no body asking for
// continuous collision (the layer sub-steps instead) the prediction is thrown away, and only the
// reset of each body's hit fraction is left. A body with a continuous-collision threshold gets
// Bullet's own step.
class SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void createPredictiveContacts(btScalar timeStep) override {
    if (getDispatchInfo().m_useContinuous)
      for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != btScalar(0)) {
          btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
          return;
        }
    if (m_predictiveManifolds.size() > 0) releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      m_nonStaticRigidBodies[i]->setHitFraction(btScalar(1));
  }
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
  SteppedWorld world;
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

  // Shapes
  std::shared_ptr<MeshEntry> MeshFor(const MeshPtr& mesh, ColliderRec& rec);
  bool BuildShape(ColliderRec& rec, bool forBody);
  static Vec3 CenterOf(const Collider* c);

  // Collider records
  int NewCollider(Collider* c);
  void MarkPending(int slot);
  void CleanPairs(btCollisionObject* o);
  void Detach(int slot);
  void PurgeKeys(int slot);
  void FreeCollider(int slot);
  void Place(int slot);
  btTransform RelativePlacement(const GroupRec& g, const ColliderRec& rec) const;

  // Groups
  int GroupFor(GameObject* root, bool trigger);
  void FreeGroup(int gi);
  void SyncGroup(int gi, int& resynced);

  // Bodies
  int NewBody(Rigidbody* b);
  void FreeBody(int slot);
  void RebuildBody(int slot);
  static Vec3 LinearFactorOf(const Rigidbody& body);
  void HoldFrozenAxes();
  void ApplyMass(BodyRec& b);
  void ApplyRotationFreeze(BodyRec& b);
  void ApplyGravity(BodyRec& b);
  void SyncBody(int slot);
  void WriteBack();

  // Sync
  void Sync(Stats& stats);

  // Contacts
  int SlotOf(const btCollisionObjectWrapper* w) const;
  bool HeldOnVerticalLine(const btCollisionObjectWrapper* w) const;
  const PhysicsMaterial* MaterialOf(int slot) const;
  void CollectTouching();
  Vec3 StartVelocity(int slot) const;
  void FindEnters();
  void Deliver(Collider* self, Collider* other, const EnterEvent& e, bool selfIsLo);
  void Dispatch();

  // Sub-steps
  int SubstepsFor(float dt) const;
  void ApplyDamping(float h);
};

}  // namespace engine
