// UI objects in scene data (see ui_blocks.h).
#include "content/ui_blocks.h"

namespace content::blocks {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

// The size is added to the span between the anchors: with both anchors at one point it is the
// object's own size, while with stretched anchors {0, 0} fills the parent and a negative value
// insets it.
ui::RectTransform* Place(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size,
                         Vec2 pivot) {
  ui::RectTransform* r = ui::EnsureRect(o);
  r->SetAnchors(anchorMin, anchorMax);
  r->SetPivot(pivot);
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(pos);
  return r;
}

GameObject* Node(const std::string& name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos,
                 Vec2 size) {
  GameObject* o = GameObject::Create(name, parent ? &parent->transform() : nullptr);
  o->SetLayer(engine::kUILayer);
  Place(o, aMin, aMax, pos, size);
  return o;
}

// The anchors stay stretched instead of a width and height being copied, so the child follows its
// parent's size.
GameObject* Fill(const std::string& name, GameObject* parent) {
  return Node(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

ui::Image* AddImage(GameObject* o, Color c, ui::SpriteRef sprite, bool hit) {
  // The callback captures by reference and moves `sprite` out, so it has to run just once and
  // before AddImage returns.
  return o->AddComponent<ui::Image>([&](ui::Image& i) {
    i.color = c;
    i.sprite = std::move(sprite);
    i.raycastTarget = hit;
  });
}

ui::Text* AddBoldText(GameObject* o, const std::string& text, int size, Color c,
                      ui::TextAnchor align) {
  return o->AddComponent<ui::Text>([&](ui::Text& t) {
    t.text = text;
    t.fontSize = size;
    t.color = c;
    t.alignment = align;
    t.fontStyle = ui::FontStyle::Bold;
    t.horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    t.verticalOverflow = ui::VerticalWrapMode::Overflow;
    // A label usually lies over the image that takes the press, so it must not catch the press
    // itself.
    t.raycastTarget = false;
  });
}

void AddOutline(GameObject* o, Color colour, Vec2 distance) {
  o->AddComponent<ui::Outline>([&](ui::Outline& outline) {
    outline.effectColor = colour;
    outline.effectDistance = distance;
  });
}

}  // namespace content::blocks
