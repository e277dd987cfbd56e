// Contacts: the contact-added hook that names collider pieces and combines materials, the touching
// pairs of each sub-step, and the "enter" calls after the step.
#include "engine/core/catch_and_log.h"
#include "engine/physics/detail/world_impl.h"

namespace engine {

int PhysicsWorld::Impl::SlotOf(const btCollisionObjectWrapper* w) const {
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
bool PhysicsWorld::Impl::HeldOnVerticalLine(const btCollisionObjectWrapper* w) const {
  while (w->m_parent) w = w->m_parent;
  const btCollisionObject* o = w->m_collisionObject;
  if (o->getUserIndex() != kBodyObject) return false;
  const int index = o->getUserIndex2();
  if (index < 0 || index >= static_cast<int>(bodies.size())) return false;
  const Vec3& f = bodies[static_cast<size_t>(index)].linearFactor;
  return f.x == 0.f && f.z == 0.f;
}

const PhysicsMaterial* PhysicsWorld::Impl::MaterialOf(int slot) const {
  if (slot < 0) return nullptr;
  const Collider* c = colliders[static_cast<size_t>(slot)].collider;
  return c ? c->material.get() : nullptr;
}

void PhysicsWorld::Impl::CollectTouching() {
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

Vec3 PhysicsWorld::Impl::StartVelocity(int slot) const {
  const ColliderRec& rec = colliders[static_cast<size_t>(slot)];
  if (rec.home != ColliderRec::Home::Body) return Vec3(0.f);
  return bodies[static_cast<size_t>(rec.owner)].startVelocity;
}

void PhysicsWorld::Impl::FindEnters() {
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

void PhysicsWorld::Impl::Deliver(Collider* self, Collider* other, const EnterEvent& e,
                                 bool selfIsLo) {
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

void PhysicsWorld::Impl::Dispatch() {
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

}  // namespace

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

}  // namespace engine
