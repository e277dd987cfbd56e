// Pictures of the kit's screens, drawn by code: the launcher's gradient backdrop, rounded button
// shapes, discs, the title illustration (the ringed column with its ball) and the promotional
// pictures of the pause panel. Each is one shared sprite per process whose pixels are painted
// (or loaded from the generated cache) when it is first drawn.
#pragma once

#include <vector>

#include "engine/ui/graphic.h"

namespace content {

/// A vertical gradient, #FCE38A at the top to #F38181 at the bottom.
const engine::ui::SpriteRef& KitBackdrop();
/// A white rounded rectangle (4:3) for cards and panels.
const engine::ui::SpriteRef& KitRounded();
/// A white pill (3:1) for buttons and bars.
const engine::ui::SpriteRef& KitPill();
/// A long white pill (12:1) for thin bars.
const engine::ui::SpriteRef& KitBar();
/// A white anti-aliased disc.
const engine::ui::SpriteRef& KitDisc();
/// The title illustration: the column with coloured rings and the orange ball above it.
const engine::ui::SpriteRef& KitTowerPicture();
/// The pause panel's promotional pictures (portrait, 9:16).
const std::vector<engine::ui::SpriteRef>& KitPromoPictures();
/// One of KitPromoPictures painted afresh for a box of `width` x `height` screen pixels (the
/// largest picture of its shape that fits, rounded up to 32 pixels), so it is drawn sharp at any
/// screen size. Made at the first request for a size and kept for the process; painted (or
/// loaded from the generated cache) when first drawn. A picture that is not one of
/// KitPromoPictures comes back as it is.
engine::ui::SpriteRef KitPromoPictureSized(const engine::ui::SpriteRef& picture, int width,
                                           int height);

}  // namespace content
