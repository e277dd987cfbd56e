// Glyphs and pictures packed into shelves of one texture. The atlas starts at 512 (a play
// screen's glyphs and icons fit in a few rows of it) and doubles when full, laying the frame out
// again. A picture is copied in with its edge pixels repeated around it, so filtering at its
// border reads what a texture of its own would clamp to. The atlas keeps no copy of its pixels:
// each new glyph or picture is written as its own cell, and only that cell is uploaded.
#include "engine/desktop/detail/ui_atlas.h"

#include <algorithm>

#include "engine/desktop/detail/edge_padding.h"
#include "engine/ui/glyph_store.h"

namespace engine {
namespace {
constexpr int kAtlasMax = 2048;
// A cell buffer larger than this (a picture's, not a glyph's) is let go after each frame.
constexpr size_t kCellKept = 64 * 1024;
}

const std::shared_ptr<Texture2D>& UiAtlas::texture() {
  if (!texture_) Reset();
  return texture_;
}

void UiAtlas::Reset() {
  if (!texture_) texture_ = std::make_shared<Texture2D>(size_, size_, Color32{255, 255, 255, 0});
  if (texture_->width() != size_) texture_->Reinitialize(size_, size_);
  texture_->name = "UI atlas";
  // The GPU holds the atlas; memory holds only the cells written since the last upload.
  texture_->KeepNoPixels({255, 255, 255, 0});
  // One opaque pixel in the corner stands in for plain-colour quads that share the atlas.
  const uint8_t opaque[4] = {255, 255, 255, 255};
  texture_->SetPixels(0, size_ - 1, 1, 1, opaque);
  glyphs_.clear();
  pictures_.clear();
  shelfX_ = 2, shelfY_ = 2, shelfH_ = 0;
  full_ = false;
  dirty_ = true;
}

bool UiAtlas::atLargest() const { return size_ >= kAtlasMax; }

void UiAtlas::Grow() {
  size_ = std::min(size_ * 2, kAtlasMax);
  Reset();
}

void UiAtlas::Publish() {
  ui::GlyphStore::Shared().FinishFirstScreen();
  if (dirty_) {
    texture()->Apply();
    dirty_ = false;
  }
  // The atlas holds the pictures now; painted ones need not keep their pixels, nor the atlas
  // the cell of a large one.
  for (const ui::SpriteRef& s : copied_) s->ReleasePainted();
  copied_.clear();
  if (cell_.capacity() > kCellKept) std::vector<uint8_t>().swap(cell_);
}

bool UiAtlas::Place(int w, int h, int& x, int& yTop) {
  if (shelfX_ + w + 1 > size_) {
    shelfX_ = 2;
    shelfY_ += shelfH_ + 1;
    shelfH_ = 0;
  }
  if (shelfY_ + h + 1 > size_ || w + 2 > size_) return false;
  x = shelfX_, yTop = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const UiAtlas::Glyph* UiAtlas::Find(ui::Font* main, char32_t c, int pixelSize, bool bold,
                                    int outline) {
  texture();
  const Key key{c, pixelSize, bold, outline};
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return &it->second;
  ui::Font* font = ui::Font::ForChar(main, c);
  Glyph g;
  // The first screen's glyphs come from the store when an earlier start kept them.
  ui::GlyphStore& store = ui::GlyphStore::Shared();
  const ui::GlyphStore::Key stored{c, pixelSize, bold, outline};
  const ui::GlyphBitmap* bitmap = store.Find(font, stored);
  if (!bitmap && font &&
      (outline > 0 ? font->RasterizeOutline(c, pixelSize, bold, float(outline), bitmap_)
                   : font->Rasterize(c, pixelSize, bold, bitmap_))) {
    bitmap = &bitmap_;
    store.Remember(font, stored, bitmap_);
  }
  if (bitmap && bitmap->width > 0 && bitmap->height > 0) {
    int x = 0, y = 0;
    if (!Place(bitmap->width, bitmap->height, x, y)) {
      full_ = true;
      return nullptr;
    }
    g = {x, y, bitmap->width, bitmap->height, bitmap->left, bitmap->top};
    // White with the glyph's coverage as alpha; the texture's rows go bottom first, the
    // bitmap's top first.
    const int w = bitmap->width, h = bitmap->height;
    cell_.assign(size_t(w) * size_t(h) * 4, 255);
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        cell_[(size_t(h - 1 - row) * size_t(w) + size_t(col)) * 4 + 3] =
            bitmap->coverage[size_t(row) * size_t(w) + size_t(col)];
    texture_->SetPixels(x, size_ - y - h, w, h, cell_);
    dirty_ = true;
  }
  return &(glyphs_[key] = g);
}

const UiAtlas::Region* UiAtlas::PictureOf(const ui::SpriteRef& sprite) {
  texture();
  if (!sprite || !sprite->HasPixels() || sprite->width <= 0 || sprite->height <= 0) return nullptr;
  auto it = pictures_.find(sprite.get());
  if (it != pictures_.end() && !it->second.sprite.expired())
    return it->second.placed ? &it->second.region : nullptr;
  Picture& entry = pictures_[sprite.get()];
  entry = Picture{sprite, false, Region{}};
  const int w = sprite->width, h = sprite->height;
  // Large pictures keep a texture of their own, so the atlas stays small.
  if (w > kAtlasMax / 4 || h > kAtlasMax / 4) return nullptr;
  int x = 0, yTop = 0;
  if (!Place(w + 2, h + 2, x, yTop)) {
    pictures_.erase(sprite.get());
    full_ = true;
    return nullptr;
  }
  const std::vector<uint8_t>& rgba = sprite->Pixels();
  if (rgba.size() < size_t(w) * size_t(h) * 4) return nullptr;
  // The cell is (w + 2) x (h + 2) with the picture in its middle; rows are bottom first in both.
  const int bottom = size_ - yTop - (h + 2);
  bool opaque = true;
  for (size_t i = 3; i < size_t(w) * size_t(h) * 4 && opaque; i += 4) opaque = rgba[i] == 255;
  PadWithEdges(rgba.data(), w, h, cell_);
  texture_->SetPixels(x, bottom, w + 2, h + 2, cell_);
  const float n = float(size_);
  entry.placed = true;
  entry.region.uv = {float(x + 1) / n, float(bottom + 1) / n, float(x + 1 + w) / n,
                     float(bottom + 1 + h) / n};
  entry.region.opaque = opaque;
  copied_.push_back(sprite);
  dirty_ = true;
  return &entry.region;
}

UiAtlas::Uv UiAtlas::UvOf(const Glyph& g) const {
  const float s = float(size_);
  return {float(g.x) / s, 1.f - float(g.y + g.h) / s, float(g.x + g.w) / s, 1.f - float(g.y) / s};
}

UiAtlas::Uv UiAtlas::PlainUv() const {
  const float u = 0.5f / float(size_), v = 1.f - 0.5f / float(size_);
  return {u, v, u, v};
}

}  // namespace engine
