// Collider records and per-root groups: where each collider lives (its body, or the compound of
// fixed shapes of its scene root), and keeping the groups placed as the scene moves.
#include "engine/physics/detail/world_impl.h"

namespace engine {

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

int PhysicsWorld::Impl::NewCollider(Collider* c) {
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

void PhysicsWorld::Impl::MarkPending(int slot) {
  ColliderRec& rec = colliders[static_cast<size_t>(slot)];
  if (rec.pending) return;
  rec.pending = true;
  pending.push_back(slot);
}

void PhysicsWorld::Impl::CleanPairs(btCollisionObject* o) {
  if (o->getBroadphaseHandle())
    world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(),
                                                                          &dispatcher);
}

// Takes a collider out of its body or group; it keeps its record.
void PhysicsWorld::Impl::Detach(int slot) {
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

void PhysicsWorld::Impl::PurgeKeys(int slot) {
  auto s = static_cast<uint64_t>(slot);
  previous.erase(
      std::remove_if(previous.begin(), previous.end(),
                     [&](uint64_t k) { return (k >> 32) == s || (k & 0xffffffffu) == s; }),
      previous.end());
}

void PhysicsWorld::Impl::FreeCollider(int slot) {
  Detach(slot);
  ColliderRec& rec = colliders[static_cast<size_t>(slot)];
  rec = ColliderRec();
  freeColliders.push_back(slot);
  --colliderCount;
}

// Chooses the home of a pending collider: its object's body, or its root's group.
void PhysicsWorld::Impl::Place(int slot) {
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
btTransform PhysicsWorld::Impl::RelativePlacement(const GroupRec& g, const ColliderRec& rec) const {
  const Transform& rt = g.root->transform();
  const Transform& t = rec.object->transform();
  Quat inv = glm::inverse(rt.rotation());
  Quat r = inv * t.rotation();
  Vec3 p = inv * (t.position() - rt.position());
  Vec3 center = CenterOf(rec.collider);
  if (center != Vec3(0.f)) p += r * (center * t.lossyScale());
  return btTransform(ToBt(r), ToBt(p));
}

int PhysicsWorld::Impl::GroupFor(GameObject* root, bool trigger) {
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
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  g.object->setCollisionFlags(flags);
  const Transform& rt = root->transform();
  g.object->setWorldTransform(btTransform(ToBt(rt.rotation()), ToBt(rt.position())));
  g.rootStamp = rt.changeStamp();
  g.descendantStamp = rt.descendantChangeStamp();
  g.rootScale = rt.lossyScale();
  world.addCollisionObject(g.object.get(), btBroadphaseProxy::StaticFilter,
                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  // Asleep, as Bullet puts its own fixed bodies: the world then leaves its bounds alone in every
  // sub-step, and the group's bounds are set again only when it moved or its members changed
  // (Sync). A fixed object is never woken by what touches it.
  g.object->setActivationState(ISLAND_SLEEPING);
  g.inWorld = true;
  groupByRoot[key] = gi;
  ++groupCount;
  return gi;
}

void PhysicsWorld::Impl::FreeGroup(int gi) {
  GroupRec& g = groups[static_cast<size_t>(gi)];
  if (g.inWorld) world.removeCollisionObject(g.object.get());
  groupByRoot.erase(std::make_pair(g.root, g.trigger));
  g = GroupRec();
  freeGroups.push_back(gi);
  --groupCount;
}

void PhysicsWorld::Impl::SyncGroup(int gi, int& resynced) {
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

}  // namespace engine
