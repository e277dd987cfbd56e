// The first-run drag hint over the column: a hand swinging between two arrows above the caption.
#include "content/drag_hint.h"
#include "content/kit_art.h"
#include "content/run_parts.h"
#include "content/run_screens.h"

namespace content::run {

void BuildDragHint(GameObject* canvasObject) {
  const Vec2 bottom{0.5f, 0.f};
  // Under the ball, above the start menu's prompt and the level-up button; it takes no presses,
  // so the drag it asks for reaches the column through it.
  GameObject* hint = Node("DragHint", canvasObject, bottom, bottom, {0, 930}, {720, 340});
  // A soft dark card behind it, so the white hand reads over the white column. Every part is a
  // child: the hint hides by hiding its children.
  AddImage(Fill("DragHintCard", hint), Color{0, 0, 0, 0.22f}, KitRounded(), false);
  GameObject* track = Node("DragHintTrack", hint, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {520, 18});
  AddImage(track, Color{1, 1, 1, 0.45f}, KitPill(), false);
  GameObject* left = Node("DragHintLeft", hint, {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, 30}, {48, 64});
  AddImage(left, kWhite, ArrowIcon(), false);
  left->transform().SetLocalEulerAngles({0.f, 0.f, 180.f});
  GameObject* right = Node("DragHintRight", hint, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 30}, {48, 64});
  AddImage(right, kWhite, ArrowIcon(), false);
  // The hand's fingertip rests on the track; a soft shadow keeps it readable on white rings.
  GameObject* hand = Node("DragHintHand", hint, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {120, 160});
  GameObject* shadow = Node("DragHintHandShadow", hand, {0, 0}, {1, 1}, {7, -7}, {0, 0});
  AddImage(shadow, Color{0, 0, 0, 0.45f}, HandIcon(), false);
  GameObject* handImage = Node("DragHintHandImage", hand, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(handImage, kWhite, HandIcon(), false);
  GameObject* caption = Node("DragHintText", hint, {0.5f, 0.f}, {0.5f, 0.f}, {0, 45}, {700, 80});
  AddText(caption, "左右拖动 转动塔身", 52);
  hint->AddComponent<DragHint>([&](DragHint& h) { h.hand = hand; });
}

}  // namespace content::run
