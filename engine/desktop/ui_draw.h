// Turns the UI model into what the renderer draws: textured quads in screen pixels (origin at the
// bottom left), batched by texture, canvases in sorting order. Text is laid out with FreeType
// glyphs from the CJK-capable UI font, rasterised on demand into a glyph atlas texture. No
// drawing-library calls here; render_gl uploads and draws the list.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/texture.h"

namespace engine {

/// One vertex of a UI or billboard quad: position, texture coordinate and colour.
struct UiVertex {
  float x, y, z, u, v, r, g, b, a;
};

/// A run of vertices drawn with one texture (nullptr: plain white) inside a clip rectangle
/// (zero width: the whole screen).
struct UiBatch {
  TexturePtr texture;
  int first = 0;
  int count = 0;
  Rect clip;
};

/// What one frame of UI draws.
struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<UiBatch> batches;
  int glyphs = 0;
  /// The first vertex of the last quad that covers the whole screen in opaque colours, or -1:
  /// nothing under it shows (the cameras' picture, the UI before it), so none of that is drawn.
  int coveredFrom = -1;
  void Clear() {
    vertices.clear();
    batches.clear();
    glyphs = 0;
    coveredFrom = -1;
  }
};

/// Builds the UI draw list each frame; owns the glyph atlas.
class UiDrawer {
 public:
  UiDrawer();
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;

  /// Fills `list` (cleared first) with every active canvas's widgets for a screen of that size;
  /// while the host covers the game, with the cover's panel instead.
  void Build(UiDrawList& list, int screenWidth, int screenHeight);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
