// Ray casts against bodies and, piece by piece, against the groups of fixed shapes.
#include "engine/physics/detail/world_impl.h"

namespace engine {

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

}  // namespace engine
