// What a pointer hook is told about the press: where it is, where it began and what it landed on.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

/// The pointer event given to Component::OnPointerDown and OnPointerClick.
struct PointerEventData {
  /// Current pointer position in screen pixels (origin bottom left).
  Vec2 position{0.f};
  /// Where the press began.
  Vec2 pressPosition{0.f};
  /// The object that took the press (the one whose components get the hooks).
  Ref<GameObject> pointerPress;
  /// The object the pointer hit: a UI graphic's object, or the collider's object of a ray hit.
  Ref<GameObject> hitObject;
  /// For a press on a scene object: the world point the ray hit.
  Vec3 worldPosition{0.f};
  /// Whether the press landed on the UI rather than on a scene object.
  bool overUI = false;
};

}  // namespace engine
