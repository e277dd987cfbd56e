// Glyph bitmaps of the first screen kept between starts. Rasterising a screen's glyphs (outlines
// most of all) is one of the larger parts of a start's first frame, and a start shows the same
// screen as the one before it: the bitmaps the first frame rasterised are stored in the generated
// cache, and the next start loads them (while the window opens) instead of rasterising them
// again. The stored glyphs hold for the faces they were made with: the entry names the main face
// and the general fallback face (file, face index, size and time of change) and the FreeType
// version, and a start whose faces differ uses none of it and stores its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/generated_cache.h"
#include "engine/ui/font.h"

namespace engine::ui {

/// The glyphs of the first screen: loaded from a cache, taken instead of rasterising, and the
/// first screen's glyphs stored back when it needed new ones.
class GlyphStore {
 public:
  /// What a glyph is drawn for: character, pixel size, bold, outline width (0: the glyph).
  struct Key {
    char32_t c = 0;
    int pixelSize = 0;
    bool bold = false;
    int outline = 0;
    bool operator==(const Key&) const = default;
  };

  /// The store the desktop's UI uses.
  static GlyphStore& Shared();

  /// Loads what `cache` holds for the faces `main` and `fallback` (the general fallback face;
  /// may be null), and stores there later (FinishFirstScreen). A damaged entry is reported in a
  /// warning line and left out; the first screen then stores it anew. Any thread, before the
  /// store is used elsewhere.
  void Load(const GeneratedCache& cache, const Font* main, const Font* fallback);
  /// The stored bitmap of `key` drawn by `face`, or nullptr.
  const GlyphBitmap* Find(const Font* face, const Key& key) const;
  /// Notes a glyph rasterised for the first screen (drawn by the main or fallback face; others
  /// are not kept).
  void Remember(const Font* face, const Key& key, const GlyphBitmap& bitmap);
  /// The first screen is drawn: when it rasterised glyphs the store did not hold, the store
  /// writes what it loaded and those (on the background writer). Later glyphs are not kept.
  void FinishFirstScreen();
  /// Forgets everything (tests).
  void Clear();

  size_t size() const { return glyphs_.size(); }

  /// The cache entry's name and version (a new version when the entry's layout or the way
  /// glyphs are rasterised changes).
  static constexpr const char* kEntry = "ui-glyphs";
  static constexpr uint32_t kVersion = 1;

 private:
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()((uint64_t(k.c) << 20) ^ (uint64_t(k.pixelSize) << 1) ^ k.bold ^
                                   (uint64_t(k.outline) << 52));
    }
  };
  struct Stored {
    uint8_t face = 0;  // 0: the main face, 1: the fallback face
    GlyphBitmap bitmap;
  };
  int FaceNumber(const Font* face) const;
  std::vector<uint8_t> Encode() const;
  bool Decode(std::span<const uint8_t> bytes);

  std::optional<GeneratedCache> cache_;
  const Font* main_ = nullptr;
  const Font* fallback_ = nullptr;
  std::string faces_;  // identity of the faces and the rasteriser, as stored
  std::unordered_map<Key, Stored, KeyHash> glyphs_;
  std::vector<Key> order_;  // keys in the order they were added (stable entry bytes)
  bool added_ = false;
  bool firstScreenDone_ = false;
};

}  // namespace engine::ui
