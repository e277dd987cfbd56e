// Building blocks of the kit's screens in scene data: labels, buttons, a toggle and a slider in the
// kit's look (rounded white shapes, bold labels with a warm outline) over the shared nodes and
// images of ui_blocks.h, and the music settings panel shared by the launcher and the game.
#pragma once

#include <functional>
#include <string>

#include "content/ui_blocks.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace content::kitui {

using blocks::AddImage;
using blocks::Fill;
using blocks::Node;

/// A bold label; `outline` adds a dark border for text over pictures.
engine::ui::Text* AddLabel(engine::GameObject* o, const std::string& text, int size,
                           engine::Color c = {1, 1, 1, 1}, bool outline = true,
                           engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleCenter);
/// A pill-shaped button with a centred label.
engine::ui::Button* AddPillButton(engine::GameObject* o, engine::Color c, const std::string& label,
                                  int fontSize, engine::Color labelColor = {1, 1, 1, 1});
/// An on/off switch: a grey track with the knob at the left while off, green with the knob at
/// the right while on.
engine::ui::Toggle* AddSwitch(engine::GameObject* o);
/// The loading panel's bar: a track and a fill that `LoadingBarFill` fills with the loading
/// screen's progress, and on a full-size child "LoadingSlider" the slider (no handle, no fill of
/// its own) that holds the value the overlay canvas sets.
engine::ui::Slider* AddProgressBar(engine::GameObject* o, engine::Color fill);
/// A horizontal slider with a track, a fill and (unless a plain progress bar) a round handle.
engine::ui::Slider* AddSlider(engine::GameObject* o, engine::Color fill, bool handle = true);

/// A modal music settings panel (dimmed backdrop, a card with the music switch, the volume
/// slider and its label, and a close button) carrying `QX_MusicSetting`. It starts hidden; the
/// settings connect themselves the first time it is shown.
engine::GameObject* MusicSettingsPanel(engine::GameObject* parent);

/// Shows or hides `panel` on each click of `button`.
void OpensPanel(engine::ui::Button* button, engine::GameObject* panel, bool show);

}  // namespace content::kitui
