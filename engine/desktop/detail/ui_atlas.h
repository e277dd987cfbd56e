// The UI's atlas: one texture that holds every glyph drawn so far, the UI's pictures (those up to
// a quarter of its side) and one opaque pixel for plain-colour quads, packed in shelves and
// growing when full. With everything in one texture, a frame's UI draws in one call. Internal to
// ui_draw.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

/// Glyphs rasterised and pictures copied on demand into one texture.
class UiAtlas {
 public:
  /// Where a glyph lies in the atlas (y from the top) and how it sits on the pen.
  struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;
    int left = 0, top = 0;
  };
  /// Texture coordinates of a rectangle of the atlas (u0, v0 at its bottom left).
  struct Uv {
    float u0, v0, u1, v1;
  };

  /// The atlas texture (made on first use).
  const std::shared_ptr<Texture2D>& texture();
  int size() const { return size_; }
  /// The glyph of `c` from `main` (or the face that has it), rasterised on first use; a glyph of
  /// no size for a character nothing can draw; nullptr when the atlas is full. With `outline`
  /// above 0, the glyph's outline `outline` pixels wide instead (drawn once under the glyph).
  const Glyph* Find(ui::Font* main, char32_t c, int pixelSize, bool bold, int outline = 0);
  /// A picture in the atlas: where it lies, and whether every pixel of it is opaque.
  struct Region {
    Uv uv{};
    bool opaque = false;
  };
  /// Where the sprite's picture lies in the atlas, copied in on first use; nothing for a picture
  /// that has no pixels of its own, is too large for the atlas, or does not fit (then `full`).
  const Region* PictureOf(const ui::SpriteRef& sprite);
  /// Whether a glyph or picture did not fit since the last Reset.
  bool full() const { return full_; }
  /// Whether the atlas is as large as it grows.
  bool atLargest() const;
  /// Starts afresh twice as large (up to the limit), after a frame that did not fit.
  void Grow();
  /// Publishes the cells written since the last call (the texture's Apply: the renderer uploads
  /// just those) and lets the pictures copied in since then drop their painted pixels.
  void Publish();
  Uv UvOf(const Glyph& g) const;
  /// The texture coordinate of the opaque pixel that plain-colour quads use.
  Uv PlainUv() const;

 private:
  struct Key {
    char32_t c;
    int size;
    bool bold;
    int outline;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()((uint64_t(k.c) << 20) ^ (uint64_t(k.size) << 1) ^ k.bold ^
                                   (uint64_t(k.outline) << 52));
    }
  };
  struct Picture {
    std::weak_ptr<const ui::Sprite> sprite;
    bool placed = false;
    Region region;
  };
  void Reset();
  // Finds room for a w x h cell (1 pixel apart from its neighbours); false when there is none.
  bool Place(int w, int h, int& x, int& yTop);

  std::shared_ptr<Texture2D> texture_;
  int size_ = 512;
  std::unordered_map<Key, Glyph, KeyHash> glyphs_;
  std::unordered_map<const ui::Sprite*, Picture> pictures_;
  std::vector<ui::SpriteRef> copied_;
  int shelfX_ = 2, shelfY_ = 2, shelfH_ = 0;
  bool full_ = false;
  bool dirty_ = false;
  ui::GlyphBitmap bitmap_;
  // The pixels of the cell being written, reused from glyph to glyph.
  std::vector<uint8_t> cell_;
};

}  // namespace engine
