// The first screen's glyph bitmaps in the generated cache. Entry layout, little-endian:
//   u32 length of the faces' identity, the identity's bytes, u32 glyph count, then per glyph:
//   u32 character, u16 pixel size, u8 bold, u8 outline, u8 face (0 main, 1 fallback),
//   i16 left, i16 top, u16 width, u16 height, f32 advance, width * height coverage bytes.
// The cache checks the entry's length and checksum; the reading here checks every count
// against what is left, so an entry of another layout is refused, never read past its end.
#include "engine/ui/glyph_store.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/log.h"

namespace engine::ui {
namespace {
// Far more than a screen shows; keeps an entry small.
constexpr size_t kMaxGlyphs = 1024;
constexpr int kMaxSide = 1024;

void Put(std::vector<uint8_t>& out, const void* p, size_t n) {
  if (n == 0) return;
  const size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, p, n);
}
template <class T>
void PutLe(std::vector<uint8_t>& out, T v) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
  Put(out, b, sizeof(T));
}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  template <class T>
  bool Get(T& v) {
    if (bytes_.size() - at_ < sizeof(T)) return false;
    uint8_t b[sizeof(T)];
    std::memcpy(b, bytes_.data() + at_, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
    std::memcpy(&v, b, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Take(size_t n, std::span<const uint8_t>& out) {
    if (bytes_.size() - at_ < n) return false;
    out = bytes_.subspan(at_, n);
    at_ += n;
    return true;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};
}  // namespace

GlyphStore& GlyphStore::Shared() {
  static GlyphStore store;
  return store;
}

void GlyphStore::Clear() { *this = GlyphStore(); }

void GlyphStore::Load(const GeneratedCache& cache, const Font* main, const Font* fallback) {
  Clear();
  if (!main || cache.folder().empty()) return;
  cache_ = cache;
  main_ = main;
  fallback_ = fallback;
  faces_ = main->identity() + "\n" + (fallback ? fallback->identity() : std::string());
  std::optional<std::vector<uint8_t>> bytes = cache.Load(kEntry, kVersion);
  if (bytes && !Decode(*bytes)) {
    Log::Warning(std::string("UI glyphs: the stored entry ") + kEntry +
                 " is damaged; the first screen rasterises its glyphs and stores them again");
    glyphs_.clear();
    order_.clear();
  }
}

bool GlyphStore::Decode(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  uint32_t identityBytes = 0, count = 0;
  std::span<const uint8_t> identity;
  if (!in.Get(identityBytes) || !in.Take(identityBytes, identity) || !in.Get(count) ||
      count > kMaxGlyphs)
    return false;
  // Glyphs of other faces (or another rasteriser) are not this start's: none is used, and the
  // first screen stores its own.
  if (identity.size() != faces_.size() ||
      std::memcmp(identity.data(), faces_.data(), faces_.size()) != 0)
    return true;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t c = 0;
    uint16_t size = 0, w = 0, h = 0;
    uint8_t bold = 0, outline = 0, face = 0;
    int16_t left = 0, top = 0;
    float advance = 0.f;
    std::span<const uint8_t> coverage;
    if (!in.Get(c) || !in.Get(size) || !in.Get(bold) || !in.Get(outline) || !in.Get(face) ||
        !in.Get(left) || !in.Get(top) || !in.Get(w) || !in.Get(h) || !in.Get(advance))
      return false;
    if (c > 0x10FFFF || size == 0 || bold > 1 || face > 1 || (face == 1 && !fallback_) ||
        w > kMaxSide || h > kMaxSide || !std::isfinite(advance) ||
        !in.Take(size_t(w) * size_t(h), coverage))
      return false;
    const Key key{char32_t(c), size, bold == 1, outline};
    Stored& s = glyphs_[key];
    s.face = face;
    s.bitmap.width = w, s.bitmap.height = h;
    s.bitmap.left = left, s.bitmap.top = top;
    s.bitmap.advance = advance;
    s.bitmap.coverage.assign(coverage.begin(), coverage.end());
    order_.push_back(key);
  }
  return in.done() && order_.size() == glyphs_.size();
}

std::vector<uint8_t> GlyphStore::Encode() const {
  std::vector<uint8_t> out;
  PutLe(out, uint32_t(faces_.size()));
  Put(out, faces_.data(), faces_.size());
  PutLe(out, uint32_t(order_.size()));
  for (const Key& key : order_) {
    const Stored& s = glyphs_.at(key);
    const GlyphBitmap& b = s.bitmap;
    PutLe(out, uint32_t(key.c));
    PutLe(out, uint16_t(key.pixelSize));
    PutLe(out, uint8_t(key.bold));
    PutLe(out, uint8_t(key.outline));
    PutLe(out, s.face);
    PutLe(out, int16_t(b.left));
    PutLe(out, int16_t(b.top));
    PutLe(out, uint16_t(b.width));
    PutLe(out, uint16_t(b.height));
    PutLe(out, b.advance);
    Put(out, b.coverage.data(), b.coverage.size());
  }
  return out;
}

int GlyphStore::FaceNumber(const Font* face) const {
  if (!face) return -1;
  if (face == main_) return 0;
  if (face == fallback_) return 1;
  return -1;
}

const GlyphBitmap* GlyphStore::Find(const Font* face, const Key& key) const {
  const int number = FaceNumber(face);
  if (number < 0) return nullptr;
  auto it = glyphs_.find(key);
  return it != glyphs_.end() && it->second.face == number ? &it->second.bitmap : nullptr;
}

void GlyphStore::Remember(const Font* face, const Key& key, const GlyphBitmap& bitmap) {
  const int number = FaceNumber(face);
  if (firstScreenDone_ || !cache_ || number < 0 || glyphs_.size() >= kMaxGlyphs) return;
  if (key.c > 0x10FFFF || key.pixelSize < 1 || key.pixelSize > 0xFFFF || key.outline < 0 ||
      key.outline > 0xFF || bitmap.width < 0 || bitmap.height < 0 || bitmap.width > kMaxSide ||
      bitmap.height > kMaxSide || bitmap.left < INT16_MIN || bitmap.left > INT16_MAX ||
      bitmap.top < INT16_MIN || bitmap.top > INT16_MAX ||
      bitmap.coverage.size() != size_t(bitmap.width) * size_t(bitmap.height))
    return;
  auto [it, fresh] = glyphs_.try_emplace(key);
  if (!fresh && it->second.face == number) return;
  it->second = Stored{uint8_t(number), bitmap};
  if (fresh) order_.push_back(key);
  added_ = true;
}

void GlyphStore::FinishFirstScreen() {
  if (firstScreenDone_) return;
  firstScreenDone_ = true;
  if (cache_ && added_) cache_->StoreInBackground(kEntry, kVersion, Encode());
  added_ = false;
  // The atlas holds the first screen's glyphs now; later ones are rasterised as they come.
  glyphs_.clear();
  order_.clear();
}

}  // namespace engine::ui
