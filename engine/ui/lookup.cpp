// First-widget look-ups and screen positions of named UI objects.
#include "engine/ui/lookup.h"

#include "engine/core/engine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine::ui {

Button* FirstButton(const GameObject* object) { return FirstInTree<Button>(object); }
Text* FirstText(const GameObject* object) { return FirstInTree<Text>(object); }
Image* FirstImage(const GameObject* object) { return FirstInTree<Image>(object); }

std::optional<Rect> ScreenRectOf(const GameObject* object) {
  if (!object) return std::nullopt;
  auto* rt = object->GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  // The layout is recomputed here first when its cached frame is stale, so a recent move is
  // already counted.
  return rt->screenRect();
}

namespace {
GameObject* FindIn(GameObject* o, std::string_view name) {
  // An inactive object hides its whole subtree, even children whose own flag is active.
  if (!o->activeSelf()) return nullptr;
  // A name match without a RectTransform does not end the search; its children are still tried.
  if (o->name() == name && o->GetComponent<RectTransform>()) return o;
  for (auto& c : o->children())
    if (auto* f = FindIn(c.get(), name)) return f;
  return nullptr;
}
}  // namespace

GameObject* FindUIObject(std::string_view name) {
  for (auto& root : Engine::Current().roots()) {
    if (root->scene() == kNoScene) continue;
    if (auto* f = FindIn(root.get(), name)) return f;
  }
  return nullptr;
}

std::optional<Vec2> TapPointOf(std::string_view name) {
  // An unknown name gives null here, which ScreenRectOf turns into nullopt. A rectangle at x 100
  // of width 40 gives a tap at x 120.
  auto r = ScreenRectOf(FindUIObject(name));
  if (!r) return std::nullopt;
  return r->center();
}

}  // namespace engine::ui
