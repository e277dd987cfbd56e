// What a contact hook and a ray cast report: the other collider with its object, tag and
// placement, the contact points and the velocity of the meeting.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;

/// One point of a contact, in world space.
struct ContactPoint {
  /// Where the surfaces meet (on the other collider's surface).
  Vec3 point{0.f};
  /// Unit normal pointing from the other collider towards the receiving object.
  Vec3 normal{0.f, 1.f, 0.f};
  /// Signed distance between the surfaces; negative while they overlap.
  float separation = 0.f;
};

/// A contact that began in the last fixed step, as seen by one of the two objects: every field
/// describes the *other* side. The pointers are valid for the duration of the hook call (objects
/// are destroyed only at the end of the frame); keep a `Ref<>` to hold on to any of them.
struct Collision {
  /// The other collider.
  Collider* collider = nullptr;
  /// The other collider's body, or nullptr for a collider without one.
  Rigidbody* rigidbody = nullptr;
  /// The other collider's object and placement (its parent chain is `transform->parent()`).
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  /// The receiver's velocity minus the other's, at the start of the step in which they met.
  Vec3 relativeVelocity{0.f};
  /// Up to four contact points; `contactCount` of them are set.
  std::array<ContactPoint, 4> contacts{};
  int contactCount = 0;

  /// The other object's tag.
  const std::string& tag() const { return gameObject->tag(); }
  bool CompareTag(std::string_view t) const { return gameObject->CompareTag(t); }
  /// Contact `i`; an index outside [0, contactCount) gives the first point (or a default one).
  const ContactPoint& GetContact(int i) const {
    if (i < 0 || i >= contactCount) i = 0;
    return contacts[static_cast<size_t>(i)];
  }
};

/// The nearest hit of a ray cast. Pointers follow the same rule as in `Collision`: valid until
/// the end of the frame at least; keep a `Ref<>` to store them.
struct RaycastHit {
  Collider* collider = nullptr;
  /// The body of the hit collider, or nullptr.
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;
  /// The hit point, the surface normal there and the distance from the ray's origin.
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;

  GameObject* gameObject() const { return transform ? &transform->gameObject() : nullptr; }
};

}  // namespace engine
