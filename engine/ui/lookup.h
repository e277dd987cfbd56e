// Look-ups that game and kit code use on UI objects: the first widget on or below an object, and
// where a named UI object sits on the screen (the headless driver taps it there).
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Button;
class Text;
class Image;
class Toggle;
class Slider;

/// The first T on `object` itself, else on its descendants depth-first in child order; inactive
/// objects are searched too. Null-safe.
template <class T>
T* FirstInTree(const GameObject* object) {
  return object ? object->GetComponentInChildren<T>(true) : nullptr;
}
Button* FirstButton(const GameObject* object);
Text* FirstText(const GameObject* object);
Image* FirstImage(const GameObject* object);

/// The screen rectangle (pixels) of an object's RectTransform; nullopt when it has none.
std::optional<Rect> ScreenRectOf(const GameObject* object);
/// The first active object of the loaded scenes with this name that has a RectTransform.
GameObject* FindUIObject(std::string_view name);
/// The centre in screen pixels of the active UI object of this name; nullopt when there is none.
std::optional<Vec2> TapPointOf(std::string_view name);

}  // namespace engine::ui
