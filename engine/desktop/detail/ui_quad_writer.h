// Appends the UI's vertices to a draw list: a new batch whenever the texture changes, and every
// vertex turned about the pivot of the widget being drawn. Internal to ui_draw.
#pragma once

#include <cmath>

#include "engine/desktop/ui_draw.h"

namespace engine {

/// Writes quads and triangles into one frame's UI draw list.
class UiQuadWriter {
 public:
  void Start(UiDrawList& list) { list_ = &list; }
  /// Continues the last batch when it has this texture, else starts a new one.
  void Begin(const TexturePtr& texture) {
    auto& b = list_->batches;
    if (b.empty() || b.back().texture != texture) {
      UiBatch batch;
      batch.texture = texture;
      batch.first = int(list_->vertices.size());
      b.push_back(batch);
    }
  }
  void Vertex(float x, float y, float u, float v, const Color& c) {
    if (turned_) {
      const float dx = x - pivot_.x, dy = y - pivot_.y;
      x = pivot_.x + cos_ * dx - sin_ * dy;
      y = pivot_.y + sin_ * dx + cos_ * dy;
    }
    list_->vertices.push_back({x, y, 0.f, u, v, c.r, c.g, c.b, c.a});
    ++list_->batches.back().count;
  }
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            const Color& c) {
    Vertex(x0, y0, u0, v0, c), Vertex(x1, y0, u1, v0, c), Vertex(x1, y1, u1, v1, c);
    Vertex(x0, y0, u0, v0, c), Vertex(x1, y1, u1, v1, c), Vertex(x0, y1, u0, v1, c);
  }
  /// Turns what follows by `degrees` (counter-clockwise) about `pivot`, until Upright.
  void Turn(float degrees, Vec2 pivot) {
    turned_ = std::fabs(degrees) > 1e-3f;
    if (!turned_) return;
    const float a = glm::radians(degrees);
    cos_ = std::cos(a), sin_ = std::sin(a);
    pivot_ = pivot;
  }
  void Upright() { turned_ = false; }
  bool turned() const { return turned_; }
  /// Vertices written so far this frame.
  int vertices() const { return int(list_->vertices.size()); }
  /// Marks what follows as covering the whole screen opaquely (see UiDrawList::coveredFrom).
  void CoverScreen() { list_->coveredFrom = int(list_->vertices.size()); }
  /// Counts a drawn glyph.
  void CountGlyph() { ++list_->glyphs; }

 private:
  UiDrawList* list_ = nullptr;
  bool turned_ = false;
  float cos_ = 1.f, sin_ = 0.f;
  Vec2 pivot_{0.f};
};

}  // namespace engine
