// The host's cover as UI quads: what a full-screen advertisement shows while the host holds the
// screen. Internal to ui_draw.
#pragma once

#include "engine/core/host_cover.h"
#include "engine/desktop/detail/ui_atlas.h"
#include "engine/desktop/detail/ui_quad_writer.h"

namespace engine {

/// Draws the cover's panel, title, countdown and close button over a screen of that size.
void DrawHostCover(const HostCover::State& cover, int width, int height, UiAtlas& atlas,
                   UiQuadWriter& out);

}  // namespace engine
