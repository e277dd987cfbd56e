// Pixel buffers of textures and render targets, pixel copies between them, and PNG encoding.
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {
// A texture that keeps its pixels remembers this many rectangles; a renderer further behind
// uploads the whole picture.
constexpr size_t kWrittenKept = 256;

// Rounds to the nearest step, halves upward: 0.5 becomes 127.5 and then 128. Clamping first keeps
// the result within a byte.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.f)); }

std::weak_ptr<RenderTexture> g_active;

}  // namespace

Color32 Color32::From(const Color& c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Texture::Texture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {}

// ----- Texture2D -----

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height), format_(format), mipChain_(mipChain) {
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 255);
}

Texture2D::Texture2D(int width, int height, Color32 fill)
    : Texture(width, height), format_(TextureFormat::RGBA32), mipChain_(false) {
  KeepNoPixels(fill);
}

void Texture2D::Reinitialize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  if (keepsPixels_)
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 255);
  else
    fill_ = {255, 255, 255, 255};
  // Must come before the bump: at version 5 this stamps the change 6, and the next line makes 6
  // current, so a resize is published without Apply.
  ChangedWhole();
  ++version_;
}

void Texture2D::ChangedWhole() {
  // Changes are stamped with the version the next Apply will give them. From version 3 this sets
  // 4, so a copy of version 3 fails OnlyWrittenSince and needs the whole picture, while a copy of
  // 4 does not.
  wholeAt_ = version_ + 1;
  heldFrom_ = wholeAt_;
  written_.clear();
}

void Texture2D::KeepNoPixels(Color32 fill) {
  if (format_ == TextureFormat::RGB24) fill.a = 255;
  keepsPixels_ = false;
  fill_ = fill;
  pixels_.clear();
  // clear() alone keeps the capacity, so the memory would stay allocated.
  pixels_.shrink_to_fit();
  ChangedWhole();
}

void Texture2D::SetPixels(int x, int y, int w, int h, std::span<const uint8_t> rgba) {
  if (w <= 0 || h <= 0) return;
  // Comparing w with width_ - x avoids the overflow x + w could have; x is already known not to be
  // negative. In a texture 100 wide, x = 90 allows w up to 10.
  if (x < 0 || y < 0 || w > width_ - x || h > height_ - y ||
      rgba.size() < size_t(w) * size_t(h) * 4) {
    Log::Warning("Texture2D.SetPixels: the rectangle reaches outside \"" + name +
                 "\" or has too few pixels; nothing is written");
    return;
  }
  // Writes between two Applies share one version, so they are published together.
  Written rect{version_ + 1, x, y, w, h, {}};
  const size_t rowBytes = size_t(w) * 4;
  if (keepsPixels_) {
    for (int row = 0; row < h; ++row) {
      uint8_t* dst = &pixels_[(size_t(y + row) * size_t(width_) + size_t(x)) * 4];
      std::copy_n(rgba.begin() + std::ptrdiff_t(size_t(row) * rowBytes), rowBytes, dst);
      if (format_ == TextureFormat::RGB24)
        for (size_t i = 3; i < rowBytes; i += 4) dst[i] = 255;
    }
    // Dropping the list costs no pixels here, only the chance of a partial upload. If the newest
    // rectangle has version 10, heldFrom_ becomes 11: a copy of version 9 must be uploaded whole,
    // while a copy of 10 can still use the rectangles that follow.
    if (written_.size() >= kWrittenKept) {
      heldFrom_ = written_.back().version + 1;
      written_.clear();
    }
  } else {
    // The bytes are copied because the span belongs to the caller and this texture has no buffer
    // to read them from later. This list has no length limit; it shrinks through Uploaded or a
    // whole change.
    rect.rgba.assign(rgba.begin(), rgba.begin() + std::ptrdiff_t(size_t(h) * rowBytes));
    if (format_ == TextureFormat::RGB24)
      for (size_t i = 3; i < rect.rgba.size(); i += 4) rect.rgba[i] = 255;
  }
  written_.push_back(std::move(rect));
}

bool Texture2D::OnlyWrittenSince(uint64_t version) const {
  // The copy must include the last whole change, and the first version it lacks must still be
  // listed. With wholeAt_ 4 and heldFrom_ 7, version 6 passes and version 5 does not.
  return version >= wholeAt_ && version + 1 >= heldFrom_;
}

void Texture2D::Uploaded(uint64_t version) {
  if (keepsPixels_) return;
  // Rectangles are appended with versions that never decrease, so those already uploaded form the
  // front of the list. Ones written after the last Apply carry a higher version and stay.
  size_t n = 0;
  while (n < written_.size() && written_[n].version <= version) ++n;
  if (n == 0) return;
  written_.erase(written_.begin(), written_.begin() + std::ptrdiff_t(n));
  // This moves heldFrom_ past wholeAt_, so holdsEveryWritten() turns false: the dropped pixels can
  // no longer be supplied for a whole upload.
  heldFrom_ = std::max(heldFrom_, version + 1);
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  if (!keepsPixels_) return fill_;
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }

void Texture2D::SetPixel32(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!keepsPixels_) {
    // With no buffer to change, the pixel is queued as a 1 x 1 rectangle.
    const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    SetPixels(x, y, 1, 1, rgba);
    return;
  }
  // Single pixels are not tracked, so the first one set after an Apply marks the whole picture
  // changed. Later ones find the mark in place and skip it.
  if (wholeAt_ != version_ + 1) ChangedWhole();
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = format_ == TextureFormat::RGB24 ? 255 : c.a;
}
void Texture2D::SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, Color32::From(c)); }

void Texture2D::Fill(const Color& c) {
  Color32 v = Color32::From(c);
  if (format_ == TextureFormat::RGB24) v.a = 255;
  if (!keepsPixels_) {
    // Also discards the queued rectangles, which would otherwise be drawn over the new fill.
    KeepNoPixels(v);
    return;
  }
  ChangedWhole();
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = v.r;
    pixels_[i + 1] = v.g;
    pixels_[i + 2] = v.b;
    pixels_[i + 3] = v.a;
  }
}

void Texture2D::Apply() { ++version_; }

void Texture2D::ReadPixels(const RenderTexture& source, int x, int y, int w, int h, int destX,
                           int destY) {
  // Clip the rectangle against the source and against this texture.
  int x0 = std::max({x, 0, x - destX}), y0 = std::max({y, 0, y - destY});
  // The last term is the source column that would land just past this texture's right edge. With x
  // = 5, w = 20, destX = 2 and a texture 10 wide it is 13, so columns 5 to 12 land on 2 to 9.
  int x1 = std::min({x + w, source.width(), x + width_ - destX});
  int y1 = std::min({y + h, source.height(), y + height_ - destY});
  if (x0 != x || y0 != y || x1 != x + w || y1 != y + h)
    Log::Warning(
        "Texture2D.ReadPixels: the rectangle reaches outside the source or the texture; "
        "only the overlap is copied");
  const auto& src = source.pixels();
  // Without an overlap the end is not above the start and nothing is copied. Both buffers store
  // the bottom row first, so no flip is needed. The result still needs an Apply.
  for (int sy = y0; sy < y1; ++sy) {
    for (int sx = x0; sx < x1; ++sx) {
      const uint8_t* s = &src[(static_cast<size_t>(sy) * source.width() + sx) * 4];
      SetPixel32(sx - x + destX, sy - y + destY, {s[0], s[1], s[2], s[3]});
    }
  }
}

void Texture2D::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
  // The shared pointer keeps the target alive during the copy, since the active slot holds it only
  // weakly.
  RenderTexturePtr active = RenderTexture::active();
  if (!active) {
    Log::Warning(
        "Texture2D.ReadPixels: no render target is active; the screen cannot be read "
        "here, so the texture is left as it is");
    return;
  }
  ReadPixels(*active, x, y, w, h, destX, destY);
}

PngImage Texture2D::ToPngImage() const {
  PngImage image;
  image.width = width_;
  image.height = height_;
  image.channels = format_ == TextureFormat::RGB24 ? 3 : 4;
  image.pixels.resize(size_t(width_) * size_t(height_) * size_t(image.channels));
  if (!keepsPixels_) {
    // Rectangles written earlier do not appear in this image. With three channels the index runs
    // over r, g, b and leaves out alpha.
    const uint8_t fill[4] = {fill_.r, fill_.g, fill_.b, fill_.a};
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = fill[i % image.channels];
    return image;
  }
  // PNG rows go top first; ours are stored bottom first.
  for (int y = 0; y < height_; ++y) {
    const uint8_t* src = &pixels_[size_t(height_ - 1 - y) * size_t(width_) * 4];
    uint8_t* dst = &image.pixels[size_t(y) * size_t(width_) * size_t(image.channels)];
    for (int x = 0; x < width_; ++x)
      for (int c = 0; c < image.channels; ++c) dst[x * image.channels + c] = src[x * 4 + c];
  }
  return image;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const { return EncodePng(ToPngImage()); }

// ----- RenderTexture -----

RenderTexture::RenderTexture(int width, int height, int depth)
    : Texture(width, height), depth_(depth) {}

void RenderTexture::SetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  // EnsurePixels only compares byte counts, so going from 4 x 2 to 2 x 4 would keep the old pixels
  // if they were not cleared here.
  pixels_.clear();
  pixels_.shrink_to_fit();
  ++version_;
}

void RenderTexture::Fill(const Color& c) {
  // Fill leaves the version alone; MarkRendered is what announces the new pixels.
  EnsurePixels();
  Color32 v = Color32::From(c);
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = v.r;
    pixels_[i + 1] = v.g;
    pixels_[i + 2] = v.b;
    pixels_[i + 3] = v.a;
  }
}

RenderTexturePtr RenderTexture::active() { return g_active.lock(); }
void RenderTexture::SetActive(const RenderTexturePtr& target) { g_active = target; }

}  // namespace engine
