// Rigid bodies: their Bullet bodies, settings, velocities, frozen axes, the write-back of moved
// bodies, and bringing the whole world up to date with the scene.
#include "engine/physics/detail/world_impl.h"

namespace engine {

// Reserves a record and leaves the Bullet body to RebuildBody, which SyncBody calls at a later
// Sync. Until then, velocity reads and writes use the component's pending fields. A body that
// already holds a slot is left as it is.
void PhysicsWorld::Add(Rigidbody* b) {
  if (b->slot_.index >= 0) return;
  int slot = impl_->NewBody(b);
  b->slot_.index = slot;
  // A collider already on the object stops being a fixed shape and becomes this body's.
  for (Collider* c : b->gameObject().GetComponents<Collider>()) {
    if (c->slot_.index < 0) continue;
    auto& rec = impl_->colliders[static_cast<size_t>(c->slot_.index)];
    // A collider that is still pending needs nothing here, since Sync has yet to give it a home.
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
  // FreeBody destroys the Bullet body, so its velocities are saved first and RebuildBody starts
  // from them if the component is added again. Without a Bullet body, the pending fields already
  // hold the latest values.
  if (rec.rb) {
    b->pendingVelocity_ = FromBt(rec.rb->getLinearVelocity());
    b->pendingAngular_ = FromBt(rec.rb->getAngularVelocity());
  }
  b->slot_.index = -1;
  impl_->FreeBody(slot);
}

// The body must hold a slot, because the index is used unchecked. The same goes for the three
// velocity methods below.
Vec3 PhysicsWorld::VelocityOf(const Rigidbody& b) const {
  const BodyRec& rec = impl_->bodies[static_cast<size_t>(b.slot_.index)];
  return rec.rb ? FromBt(rec.rb->getLinearVelocity()) : b.pendingVelocity_;
}

void PhysicsWorld::SetVelocityOf(Rigidbody& b, const Vec3& v) {
  BodyRec& rec = impl_->bodies[static_cast<size_t>(b.slot_.index)];
  if (rec.rb) {
    // The factor is the one from the last sync. With x and z frozen it is (0, 1, 0), so (3, 5, 2)
    // becomes (0, 5, 0). The pending branch stores the raw value, which RebuildBody multiplies
    // later.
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

int PhysicsWorld::Impl::NewBody(Rigidbody* b) {
  int slot;
  // The component and Bullet's user index both refer to a body by slot number, so records keep
  // their place and freed slots are reused, last freed first.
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

void PhysicsWorld::Impl::FreeBody(int slot) {
  BodyRec& b = bodies[static_cast<size_t>(slot)];
  // Bullet's world holds a plain pointer to the body, so it has to let go before the record reset
  // below destroys it.
  if (b.rb && b.inWorld) world.removeRigidBody(b.rb.get());
  b.inWorld = false;
  if (b.collider >= 0) {
    int c = b.collider;
    Detach(c);
    MarkPending(c);  // back to a group as a fixed shape
  }
  // The reset also nulls `body`, which is how the loops over `bodies` recognise a free slot.
  b = BodyRec();
  freeBodies.push_back(slot);
  --bodyCount;
}

// Builds the Bullet body, or refits the existing one, from the component, its collider and the
// transform. Velocity carries over, except on frozen axes and for kinematic bodies.
void PhysicsWorld::Impl::RebuildBody(int slot) {
  BodyRec& b = bodies[static_cast<size_t>(slot)];
  Rigidbody* body = b.body;
  Vec3 v = b.rb ? FromBt(b.rb->getLinearVelocity()) : body->pendingVelocity_;
  Vec3 w = b.rb ? FromBt(b.rb->getAngularVelocity()) : body->pendingAngular_;
  // Bullet picks the collision filter group when a body is added, depending on whether it is
  // kinematic, so the body is taken out here and added again once everything is set.
  if (b.rb && b.inWorld) world.removeRigidBody(b.rb.get());
  b.inWorld = false;
  b.offsetShape.reset();
  // A body without a usable collider still needs some shape for Bullet to simulate it.
  btCollisionShape* shape = &emptyShape;
  bool trigger = false;
  if (b.collider >= 0) {
    ColliderRec& c = colliders[static_cast<size_t>(b.collider)];
    if (BuildShape(c, true)) {
      shape = c.shape.get();
      trigger = c.collider->isTrigger;
      Vec3 center = CenterOf(c.collider);
      // Bullet takes the body's origin as its centre of mass, and that stays at the object's
      // position. An off-centre collider is therefore wrapped in a one-child compound: centre (0,
      // 1, 0) at scale 2 puts the child at (0, 2, 0).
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
    // The mass of 1 is a placeholder that ApplyMass replaces below. There is no motion state, so
    // poses are exchanged directly through the world transform.
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shape);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(this);
    b.rb->setUserIndex(kBodyObject);
    b.rb->setUserIndex2(slot);
    b.rb->setActivationState(DISABLE_DEACTIVATION);
    // Without this flag, adding the body to the world would overwrite its own gravity, and with it
    // `useGravity`.
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  } else {
    b.rb->setCollisionShape(shape);
  }
  b.rb->setWorldTransform(placement);
  // Bullet derives a kinematic body's velocity from the difference between these two transforms,
  // so setting both makes the placement a jump without speed.
  b.rb->setInterpolationWorldTransform(placement);
  b.stamp = t.changeStamp();
  b.writtenRotation = t.rotation();
  b.kinematic = body->isKinematic;
  b.trigger = trigger;
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // This replaces all the flags, so it comes before ApplyMass, where setMassProps sets or clears
  // Bullet's static flag itself.
  b.rb->setCollisionFlags(flags);
  ApplyMass(b);
  ApplyGravity(b);
  b.freezeRotation = body->freezeRotation;
  ApplyRotationFreeze(b);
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

Vec3 PhysicsWorld::Impl::LinearFactorOf(const Rigidbody& body) {
  return Vec3(body.freezePositionX ? 0.f : 1.f, body.freezePositionY ? 0.f : 1.f,
              body.freezePositionZ ? 0.f : 1.f);
}

// Puts frozen coordinates back where the step started: Bullet's linear factor keeps impulses
// and velocity off those axes, but its position correction and integration round.
void PhysicsWorld::Impl::HoldFrozenAxes() {
  for (auto& b : bodies) {
    if (!b.body || !b.inWorld || b.kinematic || b.linearFactor == Vec3(1.f)) continue;
    btTransform t = b.rb->getWorldTransform();
    Vec3 p = FromBt(t.getOrigin());
    // With x and z frozen and `held` at (2, 5, 0), a position of (2.0001, 4.9, 0.0002) becomes (2,
    // 4.9, 0).
    for (int axis = 0; axis < 3; ++axis)
      if (b.linearFactor[axis] == 0.f) p[axis] = b.held[axis];
    t.setOrigin(ToBt(p));
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
  }
}

// A body that may not turn keeps no spin, so Bullet's gyroscopic term (worked out per body in
// every sub-step) is left off for it: with no spin it adds nothing.
void PhysicsWorld::Impl::ApplyRotationFreeze(BodyRec& b) {
  b.rb->setAngularFactor(b.freezeRotation ? 0.f : 1.f);
  int flags = b.rb->getFlags();
  if (b.freezeRotation)
    flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  else
    flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  b.rb->setFlags(flags);
}

void PhysicsWorld::Impl::ApplyMass(BodyRec& b) {
  b.mass = b.body->mass;
  if (b.kinematic) {
    b.rb->setMassProps(0.f, btVector3(0, 0, 0));
  } else {
    // Bullet reads mass 0 as immovable, so a mass of zero or below counts as 0.0001. `b.mass`
    // keeps the unclamped value; otherwise SyncBody would see a difference at every sync.
    float m = std::max(1e-4f, b.mass);
    btVector3 inertia(0, 0, 0);
    b.rb->getCollisionShape()->calculateLocalInertia(m, inertia);
    b.rb->setMassProps(m, inertia);
  }
  b.rb->updateInertiaTensor();
  b.gravity = Vec3(NAN);  // re-apply: Bullet scales gravity by mass
}

void PhysicsWorld::Impl::ApplyGravity(BodyRec& b) {
  Vec3 g = b.body->useGravity ? owner->gravity_ : Vec3(0.f);
  // ApplyMass leaves NaN here, which equals nothing, so gravity is set again even when its value
  // is unchanged. Going from mass 1 to 2 at -9.81, the stored force must go from -9.81 to -19.62.
  if (g == b.gravity) return;
  b.gravity = g;
  b.rb->setGravity(ToBt(g));
}

// Finds changed settings by comparing the component with the values last applied. Cheap ones are
// patched in place, while a new shape, kinematic state or trigger state goes through RebuildBody.
void PhysicsWorld::Impl::SyncBody(int slot) {
  BodyRec& b = bodies[static_cast<size_t>(slot)];
  Rigidbody* body = b.body;
  bool trigger = b.collider >= 0 && colliders[static_cast<size_t>(b.collider)].collider->isTrigger;
  if (b.needsRebuild || body->isKinematic != b.kinematic || trigger != b.trigger) {
    RebuildBody(slot);
    return;
  }
  if (body->mass != b.mass) ApplyMass(b);
  // Runs at every sync, after the mass check, so it picks up a change of scene gravity as well as
  // the reset made by ApplyMass.
  ApplyGravity(b);
  if (body->freezeRotation != b.freezeRotation) {
    b.freezeRotation = body->freezeRotation;
    ApplyRotationFreeze(b);
    // The angular factor limits new impulses but leaves existing spin, which has to be cleared by
    // hand.
    if (b.freezeRotation) b.rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  if (const Vec3 factor = LinearFactorOf(*body); factor != b.linearFactor) {
    b.linearFactor = factor;
    b.rb->setLinearFactor(ToBt(factor));
    b.rb->setLinearVelocity(b.rb->getLinearVelocity() * ToBt(factor));
  }
  const Transform& t = b.object->transform();
  // WriteBack records the stamp after its own writes, so a different stamp means something else
  // moved the object.
  if (t.changeStamp() != b.stamp) {
    // Scale is built into the shape, so a changed scale needs a rebuild, which also reads the new
    // pose.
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
    // Bullet would otherwise refresh the bounds during its next step, too late for a ray cast made
    // right after this sync.
    if (b.rb->getBroadphaseHandle()) world.updateSingleAabb(b.rb.get());
  }
}

// Copies simulated poses to the scene. Kinematic bodies are skipped because their pose flows the
// other way, through SyncBody.
void PhysicsWorld::Impl::WriteBack() {
  for (auto& b : bodies) {
    if (!b.body || !b.inWorld || b.kinematic) continue;
    const btTransform& w = b.rb->getWorldTransform();
    Transform& t = b.object->transform();
    Vec3 p = FromBt(w.getOrigin());
    if (p != t.position()) t.SetPosition(p);
    if (!b.freezeRotation) {
      Quat q = FromBt(w.getRotation());
      // Bullet stores rotation as a matrix, so `q` is a conversion. It is compared with the last
      // quaternion exchanged, and a body that has not turned causes no write.
      if (q != b.writtenRotation) {
        t.SetRotation(q);
        b.writtenRotation = q;
      }
    }
    b.stamp = t.changeStamp();
  }
}

// Colliders are placed first because RebuildBody shapes each body from the collider it holds.
// Groups follow, and their bounds come last, once membership has settled.
void PhysicsWorld::Impl::Sync(Stats& stats) {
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
  // However many members of a group changed, its bounds are recomputed once here, and the
  // broadphase is then told.
  for (auto& g : groups)
    if (g.root && g.aabbDirty) {
      g.compound->recalculateLocalAabb();
      g.aabbDirty = false;
      world.updateSingleAabb(g.object.get());
    }
  stats.membersResynced = resynced;
}

}  // namespace engine
