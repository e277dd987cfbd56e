// Glyphs packed into shelves of one texture. The atlas starts small (most screens show few
// distinct glyphs: a play screen's fit in a few rows of 256) and doubles when full.
#include "engine/desktop/detail/ui_glyph_atlas.h"

#include <algorithm>

namespace engine {
namespace {
constexpr int kAtlasMax = 2048;
}

const std::shared_ptr<Texture2D>& GlyphAtlas::texture() {
  if (!texture_) Reset();
  return texture_;
}

void GlyphAtlas::Reset() {
  if (!texture_) texture_ = std::make_shared<Texture2D>(size_, size_);
  if (texture_->width() != size_) texture_->Reinitialize(size_, size_);
  texture_->name = "UI glyph atlas";
  auto& px = texture_->mutablePixels();
  for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
  // One opaque pixel in the corner stands in for plain-colour quads that share the atlas.
  SetAlpha(0, 0, 255);
  glyphs_.clear();
  shelfX_ = 2, shelfY_ = 2, shelfH_ = 0;
  full_ = false;
  dirty_ = true;
}

void GlyphAtlas::Grow() {
  size_ = std::min(size_ * 2, kAtlasMax);
  Reset();
}

void GlyphAtlas::Publish() {
  if (!dirty_) return;
  texture()->Apply();
  dirty_ = false;
}

void GlyphAtlas::SetAlpha(int x, int yTop, uint8_t a) {
  // The texture keeps rows bottom first; glyph rows come top first.
  const int y = size_ - 1 - yTop;
  texture_->mutablePixels()[(size_t(y) * size_ + size_t(x)) * 4 + 3] = a;
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(ui::Font* main, char32_t c, int pixelSize, bool bold) {
  texture();
  const Key key{c, pixelSize, bold};
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return &it->second;
  ui::Font* font = ui::Font::ForChar(main, c);
  Glyph g;
  if (font && font->Rasterize(c, pixelSize, bold, bitmap_) && bitmap_.width > 0 &&
      bitmap_.height > 0) {
    if (shelfX_ + bitmap_.width + 1 > size_) {
      shelfX_ = 2;
      shelfY_ += shelfH_ + 1;
      shelfH_ = 0;
    }
    if (shelfY_ + bitmap_.height + 1 > size_ || bitmap_.width + 2 > size_) {
      full_ = true;
      return nullptr;
    }
    g = {shelfX_, shelfY_, bitmap_.width, bitmap_.height, bitmap_.left, bitmap_.top};
    for (int row = 0; row < bitmap_.height; ++row)
      for (int col = 0; col < bitmap_.width; ++col)
        SetAlpha(shelfX_ + col, shelfY_ + row,
                 bitmap_.coverage[size_t(row) * bitmap_.width + col]);
    shelfX_ += bitmap_.width + 1;
    shelfH_ = std::max(shelfH_, bitmap_.height);
    dirty_ = true;
  }
  return &(glyphs_[key] = g);
}

GlyphAtlas::Uv GlyphAtlas::UvOf(const Glyph& g) const {
  const float s = float(size_);
  return {float(g.x) / s, 1.f - float(g.y + g.h) / s, float(g.x + g.w) / s, 1.f - float(g.y) / s};
}

}  // namespace engine
