// The placement of an object in the scene tree: local position, turn and scale relative to the
// parent, with world values derived from the parent chain, and the tree queries and moves that go
// through the placement (parent, children, siblings, paths).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
GameObject* Instantiate(const GameObject* original, Transform* parent);

/// The placement of an object: local position, turn and scale relative to its parent, with the
/// world values derived from the parent chain (cached and recomputed when something changes).
class Transform : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  /// Setting a local value to the one it has (bit for bit; a turn after normalising) changes
  /// nothing: no stamp moves, so caches of this placement stay valid.
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& r);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  /// The world scale, ignoring skew from turned and non-uniformly scaled parents.
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& r);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  /// Turns by Euler angles, in local space (the default) or in world space.
  void Rotate(const Vec3& degrees, bool worldSpace = false);
  void Translate(const Vec3& delta, bool worldSpace = false);

  Transform* parent() const;
  /// Re-parents; with `worldPositionStays` the world placement is kept. A null parent makes the
  /// object a root of its scene. Hooks for a change of activity run inside the call.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  /// Finds a descendant by a path of names separated by '/', starting at the direct children.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  Transform* root() const;

  /// Changes whenever this placement's world values may have changed (for caches of other parts).
  uint64_t changeStamp() const { return changeStamp_; }
  /// Changes whenever this transform's own local values or its parent change (not when only an
  /// ancestor moves).
  uint64_t localChangeStamp() const { return localStamp_; }
  /// Changes whenever the local values or the parent of some descendant change, or a child is
  /// created under it. Lets a cache of a whole subtree (physics groups) skip the subtree when only
  /// its root moved. Stamps of all kinds come from one increasing counter.
  uint64_t descendantChangeStamp() const { return descendantStamp_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend GameObject* Instantiate(const GameObject*, Transform*);
  Transform() = default;
  Transform(const Transform& other) = default;
  void MarkDirty();
  // Brings the local matrix, or every world value (the matrix with its place, turn and scale),
  // up to date.
  void RefreshLocal() const;
  void Recompute() const;
  void NoteLocalChange();

  GameObject* owner_ = nullptr;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  uint64_t changeStamp_ = 0;
  uint64_t localStamp_ = 0;
  uint64_t descendantStamp_ = 0;
  // Which world values are up to date (kWorld... bits); a change here or above clears them all.
  // The world place, turn and scale are each worked out on their own when read, from the
  // parent's and the local values with the very operations the world matrix is made with, so a
  // read of the place does not make the whole matrix (nor a root's the local matrix).
  enum : uint8_t { kWorldMatrix = 1, kWorldPosition = 2, kWorldRotation = 4, kWorldScale = 8 };
  mutable uint8_t fresh_ = 0;
  // The local matrix of the local place, turn and scale, made again only after they change: a
  // turning parent makes every transform below it recompute, and most of them did not move.
  mutable bool localDirty_ = true;
  mutable Mat4 local_{1.f};
  mutable Mat4 world_{1.f};
  mutable Vec3 worldPosition_{0.f};
  mutable Quat worldRotation_{1.f, 0.f, 0.f, 0.f};
  mutable Vec3 worldScale_{1.f};
};

}  // namespace engine
