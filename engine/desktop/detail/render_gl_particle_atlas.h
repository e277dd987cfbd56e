// Particle pictures packed into one texture, so that particle systems of different pictures that
// follow each other in the back-to-front order draw in one call. Internal to render_gl; needs a
// current OpenGL context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

/// The atlas of particle pictures: each picture sits in a block of its own with its edge pixels
/// repeated once around it, so linear sampling at its rim reads what sampling its own clamped
/// texture would.
class GlParticleAtlas {
 public:
  /// Side of the atlas in pixels; a picture wider or taller than a quarter of it keeps its own
  /// texture.
  static constexpr int kSide = 512;
  struct Uv {
    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;
  };
  GlParticleAtlas() = default;
  GlParticleAtlas(const GlParticleAtlas&) = delete;
  GlParticleAtlas& operator=(const GlParticleAtlas&) = delete;
  ~GlParticleAtlas();

  /// The picture's rectangle in the atlas, copied in on first use and again when its pixels
  /// changed; false for a picture that draws with its own texture (not a Texture2D with its
  /// pixels in memory, point sampled, too large, or no room left).
  bool Place(const TexturePtr& picture, Uv& uv);
  /// The atlas texture (0 until a picture was placed).
  GLuint texture() const { return texture_; }
  /// When a picture in it died, starts the atlas afresh (the living ones are copied in again
  /// when next drawn). Call between frames.
  void CollectGarbage();

 private:
  struct Entry {
    std::weak_ptr<Texture> source;
    uint64_t version = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the picture, inside its block
  };
  bool Reserve(int w, int h, int& x, int& y);
  void Copy(const Texture2D& picture, const Entry& e);

  GLuint texture_ = 0;
  std::unordered_map<const Texture*, Entry> entries_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::vector<uint8_t> block_;
};

}  // namespace engine
