// UI objects in scene data for every screen of the game and of the kit: placed nodes, images and
// bold labels. Each look (the run's dark outlines, the kit's rounded sprites and warm outlines) is
// added on top in run_parts.h and kit_ui.h.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace content::blocks {

/// Places `o` by anchors, anchored position, size delta and pivot (made a UI object if it is not).
engine::ui::RectTransform* Place(engine::GameObject* o, engine::Vec2 anchorMin,
                                 engine::Vec2 anchorMax, engine::Vec2 pos, engine::Vec2 size,
                                 engine::Vec2 pivot = {0.5f, 0.5f});
/// A UI object on the UI layer under `parent` (a root when null), placed as `Place` does with
/// the pivot in the middle.
engine::GameObject* Node(const std::string& name, engine::GameObject* parent, engine::Vec2 aMin,
                         engine::Vec2 aMax, engine::Vec2 pos, engine::Vec2 size);
/// A full-size child (anchors stretched over the parent).
engine::GameObject* Fill(const std::string& name, engine::GameObject* parent);
/// An image in colour `c`; `hit` makes it take presses.
engine::ui::Image* AddImage(engine::GameObject* o, engine::Color c,
                            engine::ui::SpriteRef sprite = nullptr, bool hit = false);
/// A bold label that overflows its rectangle rather than wrapping and takes no presses.
engine::ui::Text* AddBoldText(engine::GameObject* o, const std::string& text, int size,
                              engine::Color c, engine::ui::TextAnchor align);
/// An outline of `colour` drawn `distance` away from the object's graphic.
void AddOutline(engine::GameObject* o, engine::Color colour, engine::Vec2 distance);

}  // namespace content::blocks
