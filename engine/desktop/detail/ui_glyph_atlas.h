// The UI's glyph atlas: one texture that holds every glyph drawn so far (and one opaque pixel for
// plain-colour quads), packed in shelves, growing when full. Internal to ui_draw.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/texture.h"
#include "engine/ui/font.h"

namespace engine {

/// Glyphs rasterised on demand into one texture.
class GlyphAtlas {
 public:
  /// Where a glyph lies in the atlas (y from the top) and how it sits on the pen.
  struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;
    int left = 0, top = 0;
  };
  /// Texture coordinates of a rectangle of the atlas.
  struct Uv {
    float u0, v0, u1, v1;
  };

  /// The atlas texture (made on first use).
  const std::shared_ptr<Texture2D>& texture();
  int size() const { return size_; }
  /// The glyph of `c` from `main` (or the face that has it), rasterised on first use; a glyph of
  /// no size for a character nothing can draw; nullptr when the atlas is full.
  const Glyph* Find(ui::Font* main, char32_t c, int pixelSize, bool bold);
  /// Whether a glyph did not fit since the last Reset.
  bool full() const { return full_; }
  /// Starts afresh twice as large (up to the limit), after a frame that did not fit.
  void Grow();
  /// Uploads what changed (the texture's Apply).
  void Publish();
  Uv UvOf(const Glyph& g) const;
  /// The texture coordinate of the opaque pixel that plain-colour quads use.
  float plainU() const { return 0.5f / float(size_); }
  float plainV() const { return 1.f - 0.5f / float(size_); }

 private:
  struct Key {
    char32_t c;
    int size;
    bool bold;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()((uint64_t(k.c) << 20) ^ (uint64_t(k.size) << 1) ^ k.bold);
    }
  };
  void Reset();
  void SetAlpha(int x, int yTop, uint8_t a);

  std::shared_ptr<Texture2D> texture_;
  int size_ = 256;
  std::unordered_map<Key, Glyph, KeyHash> glyphs_;
  int shelfX_ = 2, shelfY_ = 2, shelfH_ = 0;
  bool full_ = false;
  bool dirty_ = false;
  ui::GlyphBitmap bitmap_;
};

}  // namespace engine
