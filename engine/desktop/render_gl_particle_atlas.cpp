// The particle pictures' atlas: blocks placed on shelves, each the picture with its edge pixels
// repeated once around it, uploaded block by block as pictures are first drawn or change.
#include "engine/desktop/detail/render_gl_particle_atlas.h"

#include <algorithm>

#include "engine/desktop/detail/edge_padding.h"

namespace engine {

GlParticleAtlas::~GlParticleAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

// Blocks fill a shelf from left to right, and one that would cross the right side opens a new
// shelf below the tallest block so far. Blocks of 32x32 and 32x20 land at x 0 and 32, and the next
// shelf starts 32 lower.
bool GlParticleAtlas::Reserve(int w, int h, int& x, int& y) {
  if (shelfX_ + w > kSide) {
    shelfX_ = 0;
    shelfY_ += shelfH_;
    shelfH_ = 0;
  }
  if (shelfY_ + h > kSide) return false;
  x = shelfX_, y = shelfY_;
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

// The entry holds the picture's own corner, so the bordered block starts one pixel before it on
// both axes. Linear filtering at the picture's edge then blends with the repeated pixels instead
// of a neighbouring block.
void GlParticleAtlas::Copy(const Texture2D& picture, const Entry& e) {
  const int bw = e.w + 2, bh = e.h + 2;
  PadWithEdges(picture.pixels().data(), e.w, e.h, block_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, e.x - 1, e.y - 1, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                  block_.data());
}

// On false, uv is left as it was and the picture has no usable place in the atlas.
bool GlParticleAtlas::Place(const TexturePtr& picture, Uv& uv) {
  auto* t2 = dynamic_cast<const Texture2D*>(picture.get());
  if (!t2 || t2->filterMode == FilterMode::Point || !t2->keepsPixels()) return false;
  const int w = t2->width(), h = t2->height();
  if (w > kSide / 4 || h > kSide / 4 || t2->pixels().size() != size_t(w) * size_t(h) * 4)
    return false;
  auto it = entries_.find(picture.get());
  if (it != entries_.end() &&
      (it->second.source.expired() || it->second.w != w || it->second.h != h)) {
    // Another picture at a dead one's address, or one that changed its size: its old block
    // stays unused until the atlas starts afresh.
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    int x = 0, y = 0;
    // A full atlas adds no entry, so a later call tries again.
    if (!Reserve(w + 2, h + 2, x, y)) return false;
    if (!texture_) {
      glGenTextures(1, &texture_);
      glBindTexture(GL_TEXTURE_2D, texture_);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    Entry e;
    e.source = picture;
    e.x = x + 1, e.y = y + 1, e.w = w, e.h = h;
    it = entries_.emplace(picture.get(), e).first;
  }
  Entry& e = it->second;
  if (e.version != t2->version()) {
    Copy(*t2, e);
    e.version = t2->version();
  }
  const float side = float(kSide);
  // The border stays outside: a picture 30 wide at x 1 spans 1/kSide to 31/kSide.
  uv = {float(e.x) / side, float(e.y) / side, float(e.x + e.w) / side, float(e.y + e.h) / side};
  return true;
}

void GlParticleAtlas::CollectGarbage() {
  const bool anyDead = std::any_of(entries_.begin(), entries_.end(),
                                   [](const auto& kv) { return kv.second.source.expired(); });
  if (!anyDead) return;
  // Shelves cannot free a single block, so live entries go too. The texture stays, and Place gives
  // each picture a new spot and copy, which makes earlier uvs stale.
  entries_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
}

}  // namespace engine
