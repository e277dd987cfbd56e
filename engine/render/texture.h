// Textures as pixel buffers: pictures made or read by code (Texture2D) and render targets that a
// camera draws into (RenderTexture). The renderer uploads a texture's pixels when its version
// changes and fills a render target's pixels when a camera renders into it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/png_io.h"

namespace engine {

/// An 8-bit-per-channel RGBA colour.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Color32&) const = default;
  static Color32 From(const Color& c);
  Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

/// Pixel formats a texture may be asked for. Pixels are always kept as RGBA8; RGB24 only means
/// the alpha channel is forced to 255 (and left out when encoded as PNG).
enum class TextureFormat { RGBA32, RGB24 };

/// How a texture is sampled between pixels.
enum class FilterMode { Point, Bilinear };

/// Base of every texture: a name and a size in pixels.
class Texture {
 public:
  virtual ~Texture() = default;
  std::string name;
  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode = FilterMode::Bilinear;
  /// Bumped whenever the pixels change, so the renderer knows when to upload again.
  uint64_t version() const { return version_; }

 protected:
  Texture(int width, int height);
  int width_ = 1, height_ = 1;
  uint64_t version_ = 1;
};

class RenderTexture;
using TexturePtr = std::shared_ptr<Texture>;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

/// A picture in memory: RGBA8 pixels, rows from the bottom up (pixel (0, 0) is bottom left).
/// SetPixel changes the buffer; Apply marks it for the renderer to upload. Rectangles written
/// with SetPixels are uploaded on their own, not the whole picture again.
class Texture2D : public Texture {
 public:
  /// A texture of the given size (at least 1 x 1), all pixels opaque white.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32,
            bool mipChain = false);
  /// A texture of the given size that keeps no pixels in memory (see KeepNoPixels), every
  /// pixel `fill` until written.
  Texture2D(int width, int height, Color32 fill);

  TextureFormat format() const { return format_; }
  bool mipChain() const { return mipChain_; }

  /// The pixel at (x, y); coordinates outside the texture are clamped to its edge.
  Color GetPixel(int x, int y) const;
  Color32 GetPixel32(int x, int y) const;
  /// Sets the pixel at (x, y); coordinates outside the texture are ignored.
  void SetPixel(int x, int y, const Color& c);
  void SetPixel32(int x, int y, Color32 c);
  /// Fills every pixel.
  void Fill(const Color& c);
  /// Publishes the changes made since the last Apply to the renderer.
  void Apply();
  /// Changes the size; the pixels become opaque white (in a texture that keeps no pixels, the
  /// fill colour does).
  void Reinitialize(int width, int height);

  /// Writes a w x h rectangle of pixels (RGBA, bottom row first, w x h x 4 bytes) with its
  /// bottom left corner at (x, y). The next Apply publishes it, and the renderer then uploads
  /// only the rectangles written since its last upload. A rectangle reaching outside the
  /// texture, or with too few bytes, is refused with a warning.
  void SetPixels(int x, int y, int w, int h, std::span<const uint8_t> rgba);
  /// Keeps no copy of the pixels in memory from now on (a texture that only grows by SetPixels,
  /// like an atlas): every pixel becomes `fill`, and each rectangle written is held only until
  /// the renderer has uploaded it. Reads then see `fill` everywhere, and only SetPixels, Fill
  /// and Reinitialize change the picture. Meant for a texture that one
  /// renderer draws: a second renderer would find the rectangles already gone.
  void KeepNoPixels(Color32 fill);
  bool keepsPixels() const { return keepsPixels_; }
  /// What every pixel is before SetPixels writes it, in a texture that keeps no pixels.
  Color32 fill() const { return fill_; }

  /// A rectangle written by SetPixels, for the renderer: its pixels are held only by a texture
  /// that keeps no pixels (else they are read from pixels()).
  struct Written {
    uint64_t version = 0;
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> rgba;
  };
  /// The rectangles written since the last whole change, oldest first.
  const std::vector<Written>& written() const { return written_; }
  /// Whether the rectangles published after `version` are all that changed since then, so an
  /// upload of just those brings a copy of `version` up to date.
  bool OnlyWrittenSince(uint64_t version) const;
  /// Whether every rectangle written since the last whole change is still held, so a texture
  /// that keeps no pixels can still be uploaded whole (fill, then the rectangles).
  bool holdsEveryWritten() const { return heldFrom_ <= wholeAt_; }
  /// Tells the texture that the renderer holds `version`: a texture that keeps no pixels drops
  /// the rectangles written up to it.
  void Uploaded(uint64_t version);

  /// Copies the rectangle (x, y, w, h) of a render target's pixels into this texture at
  /// (destX, destY). Parts that fall outside either buffer are left out (with a warning).
  void ReadPixels(const RenderTexture& source, int x, int y, int w, int h, int destX = 0,
                  int destY = 0);
  /// The same from the active render target; with none active (the screen) it logs a warning and
  /// leaves the texture as it is, since the screen's pixels belong to the window backend.
  void ReadPixels(int x, int y, int w, int h, int destX = 0, int destY = 0);

  /// The raw buffer: width x height x 4 bytes, RGBA, bottom row first (empty for a texture that
  /// keeps no pixels). Writing through mutablePixels() needs the whole picture uploaded again.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& mutablePixels() {
    ChangedWhole();
    return pixels_;
  }

  /// The picture as a PNG file: 8-bit RGB for RGB24 textures, RGBA otherwise, top row first as
  /// the format wants. Empty (with an error line) when encoding fails.
  std::vector<uint8_t> EncodeToPNG() const;
  /// The same picture as an image for the PNG functions (engine/render/png_io.h), top row first;
  /// `WritePngFile(path, texture.ToPngImage())` saves it.
  PngImage ToPngImage() const;

 private:
  // The next Apply publishes a change of the whole picture: rectangles written before it are
  // not needed to bring a copy up to date.
  void ChangedWhole();

  TextureFormat format_;
  bool mipChain_;
  std::vector<uint8_t> pixels_;
  bool keepsPixels_ = true;
  Color32 fill_{};
  // The version that the last whole change was published with (or will be, by the next Apply).
  uint64_t wholeAt_ = 1;
  // Rectangles of versions from heldFrom_ on are all in written_.
  uint64_t heldFrom_ = 1;
  std::vector<Written> written_;
};

/// A render target: a sized pixel buffer that a camera draws into instead of the screen. The
/// renderer fills `pixels` (RGBA8, bottom row first) each time a camera renders into it and
/// bumps the version.
class RenderTexture : public Texture {
 public:
  /// A target of the given size (at least 1 x 1); `depth` is the depth buffer's bits.
  RenderTexture(int width, int height, int depth = 24);

  int depth() const { return depth_; }
  /// Changes the size; the pixels become transparent black.
  void SetSize(int width, int height);

  /// The pixels, RGBA, bottom row first. The buffer is made (transparent black) on first use, so
  /// a target that is never drawn into costs no memory.
  const std::vector<uint8_t>& pixels() const {
    EnsurePixels();
    return pixels_;
  }
  /// Writable pixels for the renderer; call MarkRendered afterwards.
  std::vector<uint8_t>& mutablePixels() {
    EnsurePixels();
    return pixels_;
  }
  /// Fills every pixel with one colour (what a renderer without drawing does).
  void Fill(const Color& c);
  /// Records that the renderer has filled the pixels.
  void MarkRendered() {
    ++version_;
    ++renderCount_;
  }
  /// How many times a camera has rendered into this target.
  int renderCount() const { return renderCount_; }

  /// The target that `Texture2D::ReadPixels(x, y, w, h)` reads from; empty means the screen.
  /// Held weakly: a target that dies stops being active.
  static RenderTexturePtr active();
  static void SetActive(const RenderTexturePtr& target);

 private:
  void EnsurePixels() const {
    size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    if (pixels_.size() != size) pixels_.assign(size, 0);
  }
  int depth_;
  int renderCount_ = 0;
  mutable std::vector<uint8_t> pixels_;
};

using Texture2DPtr = std::shared_ptr<Texture2D>;

}  // namespace engine
