// Placements: cached world values, change stamps, and moves in the scene tree.
#include "engine/core/transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/core/detail/engine_internals.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {
// Keeps the local position, turn and scale as the source and derives world values from them
// lazily. A setter that finds different bits stores the value, clears the cached world values of
// its whole subtree and stamps itself and its ancestors. Reads then refill only the caches they
// need, climbing the parent chain until they meet one still fresh. Const reads therefore write to
// mutable fields. This counter feeds every stamp and is raised before use, so a given stamp is
// never the initial 0.
uint64_t g_stamp = 1;
}

// Stamps the parent before its children, each with its own number. The local matrices below stay
// valid, since only what they are multiplied with has changed, so `localDirty_` is left alone.
void Transform::MarkDirty() {
  // The whole subtree, also below a transform that is dirty already: every stamp must move for
  // observers that compare stamps.
  changeStamp_ = ++g_stamp;
  fresh_ = 0;
  for (auto& child : owner_->children_) child->transform_.MarkDirty();
}

// The ancestors receive the same number as this transform: if a grandchild gets stamp 7, its
// parent and the root both hold 7 as their descendant stamp. Its own descendant stamp does not
// move.
void Transform::NoteLocalChange() {
  localDirty_ = true;
  localStamp_ = ++g_stamp;
  for (GameObject* p = owner_->parent_; p; p = p->parent_)
    p->transform_.descendantStamp_ = localStamp_;
}

void Transform::RefreshLocal() const {
  if (!localDirty_) return;
  local_ = Trs(localPosition_, localRotation_, localScale_);
  localDirty_ = false;
}

void Transform::Recompute() const {
  // Only this function sets the matrix bit, and it sets the other three along with it, so a fresh
  // matrix means that every world value is fresh.
  if (fresh_ & kWorldMatrix) return;
  RefreshLocal();
  if (GameObject* p = owner_->parent_) {
    const Transform& pt = p->transform_;
    pt.Recompute();
    world_ = pt.world_ * local_;
    worldRotation_ = pt.worldRotation_ * localRotation_;
    worldScale_ = pt.worldScale_ * localScale_;
  } else {
    world_ = local_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldPosition_ = Vec3(world_[3]);
  fresh_ = kWorldMatrix | kWorldPosition | kWorldRotation | kWorldScale;
}

namespace {
// Unlike ==, this tells -0 from +0, and a NaN equals itself when its bits match, so setting the
// same NaN again moves no stamp.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Transform::SetLocalPosition(const Vec3& p) {
  if (SameBits(p, localPosition_)) return;
  localPosition_ = p;
  MarkDirty();
  NoteLocalChange();
}
void Transform::SetLocalRotation(const Quat& r) {
  // Normalising comes before the comparison, so (2, 0, 0, 0) set over the identity counts as no
  // change.
  const Quat n = glm::normalize(r);
  if (SameBits(n, localRotation_)) return;
  localRotation_ = n;
  MarkDirty();
  NoteLocalChange();
}
void Transform::SetLocalScale(const Vec3& s) {
  if (SameBits(s, localScale_)) return;
  localScale_ = s;
  MarkDirty();
  NoteLocalChange();
}

Vec3 Transform::position() const {
  if (fresh_ & kWorldPosition) return worldPosition_;
  if (GameObject* p = owner_->parent_) {
    // The last column of parent matrix * local matrix, summed in the order the product sums it.
    RefreshLocal();
    // This brings the parent's full matrix up to date, but this transform's own matrix stays
    // stale; only the position bit is set below.
    const Mat4& m = p->transform_.localToWorldMatrix();
    const Vec4& c = local_[3];
    worldPosition_ = Vec3(m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + m[3] * c[3]);
  } else if (std::isfinite(localPosition_.x) && std::isfinite(localPosition_.y) &&
             std::isfinite(localPosition_.z)) {
    // A root's matrix holds its place as translate(1, p) leaves it: p + 0 (no -0). An infinite
    // or NaN part spreads into the others through the products with the zeros: the matrix.
    worldPosition_ = localPosition_ + 0.f;
  } else {
    Recompute();
    return worldPosition_;
  }
  fresh_ |= kWorldPosition;
  return worldPosition_;
}
Quat Transform::rotation() const {
  if (fresh_ & kWorldRotation) return worldRotation_;
  GameObject* p = owner_->parent_;
  worldRotation_ = p ? p->transform_.rotation() * localRotation_ : localRotation_;
  fresh_ |= kWorldRotation;
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  if (fresh_ & kWorldScale) return worldScale_;
  GameObject* p = owner_->parent_;
  worldScale_ = p ? p->transform_.lossyScale() * localScale_ : localScale_;
  fresh_ |= kWorldScale;
  return worldScale_;
}
const Mat4& Transform::localToWorldMatrix() const {
  Recompute();
  return world_;
}

void Transform::SetPosition(const Vec3& p) {
  if (GameObject* parentObj = owner_->parent_) {
    // The parent's whole matrix is undone, scale included: under an unrotated parent at x = 10
    // with scale 2, world x = 14 becomes local x = 2.
    SetLocalPosition(Vec3(glm::inverse(parentObj->transform_.localToWorldMatrix()) * Vec4(p, 1.f)));
  } else {
    SetLocalPosition(p);
  }
}

void Transform::SetRotation(const Quat& r) {
  if (GameObject* parentObj = owner_->parent_) {
    SetLocalRotation(glm::inverse(parentObj->transform_.rotation()) * r);
  } else {
    SetLocalRotation(r);
  }
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  return Vec3(localToWorldMatrix() * Vec4(p, 1.f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1.f));
}

void Transform::Rotate(const Vec3& degrees, bool worldSpace) {
  Quat q = EulerToQuat(degrees);
  // A world turn is multiplied on the left and a local one on the right; swapping them would turn
  // about the wrong axes.
  if (worldSpace) {
    SetRotation(q * rotation());
  } else {
    SetLocalRotation(localRotation_ * q);
  }
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
  if (worldSpace) {
    SetPosition(position() + delta);
  } else {
    // Only the turn is applied to the delta, so a scaled object still moves by the delta's length
    // in world units.
    SetPosition(position() + TransformDirection(delta));
  }
}

Transform* Transform::parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
  auto& c = owner_->children_;
  if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
  return &c[static_cast<size_t>(index)]->transform_;
}

// A root also answers 0, so the result alone does not tell a root from a first child.
int Transform::GetSiblingIndex() const {
  if (!owner_->parent_) return 0;
  auto& c = owner_->parent_->children_;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!owner_->parent_) return;
  auto& c = owner_->parent_->children_;
  int from = GetSiblingIndex();
  // The index is the place after removal: moving A to 2 in [A, B, C, D] first leaves [B, C, D],
  // then gives [B, C, A, D]. The clamp turns a huge index into the last place.
  index = std::clamp(index, 0, static_cast<int>(c.size()) - 1);
  auto moved = std::move(c[static_cast<size_t>(from)]);
  c.erase(c.begin() + from);
  c.insert(c.begin() + index, std::move(moved));
}

// An empty path gives this transform, and "a/" gives the same as "a". The first child with a
// matching name is taken without going back: if it lacks the next part, the result is null even
// when a later namesake has it.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& child : t->owner_->children_)
      if (child->name_ == part) {
        next = &child->transform_;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

// The walk starts at the object itself, so a transform counts as its own child; SetParent relies
// on this to refuse parenting to itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const GameObject* o = owner_; o; o = o->parent_)
    if (&o->transform_ == ancestor) return true;
  return false;
}

Transform* Transform::root() const {
  GameObject* o = owner_;
  while (o->parent_) o = o->parent_;
  return &o->transform_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* self = owner_;
  GameObject* target = newParent ? newParent->owner_ : nullptr;
  if (target == self->parent_) return;
  assert((!target || !newParent->IsChildOf(this)) &&
         "SetParent: cannot parent an object under itself");
  if (target && newParent->IsChildOf(this)) return;

  Engine& engine = Engine::Current();
  // World values, activity and scene are read while the old parent chain still stands, because
  // they depend on it.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  bool wasActive = self->activeInHierarchy();
  SceneId scene = self->scene();

  NoteLocalChange();  // the old parent chain loses a descendant
  std::unique_ptr<GameObject> owned = detail::EngineInternals(engine).Detach(self);
  assert(owned && "SetParent: the object is not in the scene tree");
  detail::EngineInternals(engine).Adopt(std::move(owned), target, scene);

  if (worldPositionStays) {
    if (target) {
      const Transform& pt = target->transform_;
      localPosition_ = Vec3(glm::inverse(pt.localToWorldMatrix()) * Vec4(worldPos, 1.f));
      localRotation_ = glm::normalize(glm::inverse(pt.rotation()) * worldRot);
      Vec3 ps = pt.lossyScale();
      // Each axis is divided by the new parent's: world 6 under parent 3 gives local 2. A zero
      // parent axis gives 0 instead of a division by zero.
      localScale_ =
          Vec3(ps.x != 0 ? worldScale.x / ps.x : 0.f, ps.y != 0 ? worldScale.y / ps.y : 0.f,
               ps.z != 0 ? worldScale.z / ps.z : 0.f);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // The fields above are written directly, so the caches are cleared here, after the move, even if
  // no local value changed. The second note climbs the new parent's chain.
  MarkDirty();
  NoteLocalChange();

  bool isActive = self->activeInHierarchy();
  if (!detail::EngineInternals(engine).hooksSuspended()) {
    // Also when it was active before: moved out of a subtree that the engine is activating, it
    // may not have had its creation hooks yet (ActivateTree skips what already had them).
    if (isActive)
      detail::EngineInternals(engine).ActivateTree(self);
    else if (wasActive)
      detail::EngineInternals(engine).DeactivateTree(self);
  }
}

}  // namespace engine
