// Texture pixels, copies from render targets and PNG encoding (decoded again to check).
#include "engine/render/texture.h"

#include <gmock/gmock.h>
#include <png.h>

#include <functional>
#include <vector>

#include "engine/core/log.h"

using namespace engine;

TEST(Texture2D, PixelsAreRowsFromTheBottomAndReadsClampToTheEdge) {
  Texture2D t(3, 2);
  EXPECT_EQ(t.GetPixel32(0, 0), (Color32{255, 255, 255, 255}));
  t.SetPixel(2, 1, {1, 0, 0, 0.5f});
  EXPECT_EQ(t.GetPixel32(2, 1), (Color32{255, 0, 0, 128}));
  EXPECT_EQ(t.GetPixel32(9, 9), (Color32{255, 0, 0, 128}));  // clamped to (2, 1)
  // Row 1 is the top row: bytes of pixel (2, 1) start at (1 * 3 + 2) * 4.
  EXPECT_EQ(t.pixels()[20], 255);
  EXPECT_EQ(t.pixels()[23], 128);
  t.SetPixel(-1, 0, {0, 0, 0, 1});  // outside: ignored
  t.SetPixel(3, 0, {0, 0, 0, 1});
  EXPECT_EQ(t.GetPixel32(0, 0), (Color32{255, 255, 255, 255}));
  uint64_t v = t.version();
  t.Apply();
  EXPECT_GT(t.version(), v);
}

TEST(Texture2D, Rgb24KeepsAlphaOpaque) {
  Texture2D t(1, 1, TextureFormat::RGB24);
  t.SetPixel(0, 0, {0, 1, 0, 0});
  EXPECT_EQ(t.GetPixel32(0, 0), (Color32{0, 255, 0, 255}));
}

// What a renderer holding version v must upload to catch up: only the rectangles written since,
// or (after any other change of the pixels) the whole picture.
TEST(Texture2D, RectanglesWrittenSinceAnUploadAreAllARendererNeedsUnlessThePictureChangedWhole) {
  const std::vector<uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255};  // 2 x 1
  struct Case {
    const char* name;
    std::function<void(Texture2D&)> change;
    bool onlyWritten;
  };
  const Case cases[] = {
      {"a rectangle", [&](Texture2D& t) { t.SetPixels(1, 2, 2, 1, red); }, true},
      {"two rectangles",
       [&](Texture2D& t) { t.SetPixels(0, 0, 2, 1, red), t.SetPixels(2, 3, 2, 1, red); }, true},
      {"a pixel", [](Texture2D& t) { t.SetPixel(0, 0, {0, 0, 0, 1}); }, false},
      {"a fill", [](Texture2D& t) { t.Fill({0, 0, 0, 1}); }, false},
      {"the raw buffer", [](Texture2D& t) { t.mutablePixels()[0] = 0; }, false},
      {"a new size", [](Texture2D& t) { t.Reinitialize(8, 8); }, false},
      {"a rectangle after a pixel",
       [&](Texture2D& t) { t.SetPixel(0, 0, {0, 0, 0, 1}), t.SetPixels(1, 2, 2, 1, red); }, false},
      {"more rectangles than are remembered",
       [&](Texture2D& t) {
         for (int i = 0; i < 300; ++i) t.SetPixels(i % 3, 0, 2, 1, red);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D t(4, 4);
    t.Apply();
    const uint64_t held = t.version();
    c.change(t);
    t.Apply();
    EXPECT_EQ(t.OnlyWrittenSince(held), c.onlyWritten);
    EXPECT_FALSE(t.OnlyWrittenSince(0));  // a renderer that never uploaded takes it whole
    for (const Texture2D::Written& w : t.written()) {
      EXPECT_GT(w.version, held);
      EXPECT_TRUE(w.rgba.empty());  // read from the texture's own pixels
    }
  }
  // The rectangle is in the texture's pixels, rows from the bottom.
  Texture2D t(4, 4);
  t.SetPixels(1, 2, 2, 1, red);
  EXPECT_EQ(t.GetPixel32(1, 2), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(t.GetPixel32(2, 2), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(t.GetPixel32(1, 1), (Color32{255, 255, 255, 255}));
  // Reaching outside, or too few bytes: refused, nothing written.
  LogCapture log;
  t.SetPixels(3, 0, 2, 1, red);
  t.SetPixels(0, 0, 3, 1, red);
  t.SetPixels(-1, 0, 2, 1, red);
  EXPECT_EQ(log.Count("SetPixels"), 3);
  EXPECT_EQ(t.GetPixel32(3, 0), (Color32{255, 255, 255, 255}));
  EXPECT_EQ(t.written().size(), 1u);
}

TEST(Texture2D, ATextureThatKeepsNoPixelsHoldsEachRectangleUntilItIsUploaded) {
  Texture2D t(4, 4, Color32{255, 255, 255, 0});
  EXPECT_FALSE(t.keepsPixels());
  EXPECT_TRUE(t.pixels().empty());
  EXPECT_EQ(t.GetPixel32(2, 2), (Color32{255, 255, 255, 0}));
  const std::vector<uint8_t> red = {255, 0, 0, 255};
  t.SetPixels(1, 1, 1, 1, red);
  t.Apply();
  const uint64_t first = t.version();
  t.SetPixels(2, 2, 1, 1, red);
  t.Apply();
  ASSERT_EQ(t.written().size(), 2u);
  EXPECT_EQ(t.written()[0].rgba, red);
  EXPECT_TRUE(t.holdsEveryWritten());  // could still be uploaded whole: fill, then both
  EXPECT_TRUE(t.pixels().empty());
  t.Uploaded(first);
  ASSERT_EQ(t.written().size(), 1u);
  EXPECT_EQ(t.written()[0].x, 2);
  EXPECT_TRUE(t.OnlyWrittenSince(first));
  EXPECT_FALSE(t.holdsEveryWritten());
  t.Uploaded(t.version());
  EXPECT_TRUE(t.written().empty());
  // A new size starts the picture afresh, still without pixels in memory.
  t.Reinitialize(8, 8);
  EXPECT_TRUE(t.pixels().empty());
  EXPECT_TRUE(t.holdsEveryWritten());
  EXPECT_EQ(t.ToPngImage().pixels.size(), 8u * 8u * 4u);
}

TEST(Texture2D, ReadPixelsCopiesTheRectangleAndClipsWhatFallsOutside) {
  RenderTexture rt(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = &rt.mutablePixels()[(y * 4 + x) * 4];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 7;
      p[3] = 255;
    }
  Texture2D t(2, 2);
  t.ReadPixels(rt, 1, 2, 2, 2);
  EXPECT_EQ(t.GetPixel32(0, 0), (Color32{1, 2, 7, 255}));
  EXPECT_EQ(t.GetPixel32(1, 1), (Color32{2, 3, 7, 255}));

  LogCapture log;
  Texture2D u(2, 2);
  u.ReadPixels(rt, 3, 3, 2, 2);  // only (3, 3) exists
  EXPECT_EQ(u.GetPixel32(0, 0), (Color32{3, 3, 7, 255}));
  EXPECT_EQ(u.GetPixel32(1, 0), (Color32{255, 255, 255, 255}));
  EXPECT_EQ(log.Count("ReadPixels"), 1);

  // From the active target; with none active the texture stays as it is.
  Texture2D w(1, 1);
  w.ReadPixels(0, 0, 1, 1);
  EXPECT_EQ(w.GetPixel32(0, 0), (Color32{255, 255, 255, 255}));
  auto active = std::make_shared<RenderTexture>(1, 1);
  active->Fill({0, 0, 0, 1});
  RenderTexture::SetActive(active);
  w.ReadPixels(0, 0, 1, 1);
  EXPECT_EQ(w.GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
  active.reset();
  EXPECT_EQ(RenderTexture::active(), nullptr);  // held weakly
}

namespace {
struct Decoded {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // top row first
};
Decoded DecodeWithLibpng(const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
  d.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
  image.format = PNG_FORMAT_RGBA;
  d.width = image.width;
  d.height = image.height;
  d.pixels.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, d.pixels.data(), 0, nullptr);
  return d;
}
}  // namespace

TEST(Texture2D, EncodeToPngWritesTheSizeAndPixelsTopRowFirst) {
  Texture2D t(3, 2, TextureFormat::RGB24);
  t.Fill({0, 0, 0, 1});
  t.SetPixel(0, 0, {1, 0, 0, 1});  // bottom left
  t.SetPixel(2, 1, {0, 0, 1, 1});  // top right
  Decoded d = DecodeWithLibpng(t.EncodeToPNG());
  ASSERT_EQ(d.width, 3);
  ASSERT_EQ(d.height, 2);
  EXPECT_EQ(d.channels, 3);
  auto px = [&](int x, int row) {
    return Color32{d.pixels[(row * 3 + x) * 4], d.pixels[(row * 3 + x) * 4 + 1],
                   d.pixels[(row * 3 + x) * 4 + 2], d.pixels[(row * 3 + x) * 4 + 3]};
  };
  EXPECT_EQ(px(0, 1), (Color32{255, 0, 0, 255}));  // bottom row is the last PNG row
  EXPECT_EQ(px(2, 0), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(px(1, 0), (Color32{0, 0, 0, 255}));

  Texture2D rgba(1, 1);
  rgba.SetPixel(0, 0, {1, 1, 1, 0});
  Decoded a = DecodeWithLibpng(rgba.EncodeToPNG());
  EXPECT_EQ(a.channels, 4);
  EXPECT_EQ(a.pixels[3], 0);
}

TEST(RenderTexture, SizesAreAtLeastOnePixel) {
  RenderTexture rt(0, -3);
  EXPECT_EQ(rt.width(), 1);
  EXPECT_EQ(rt.height(), 1);
  rt.SetSize(8, 4);
  EXPECT_EQ(rt.pixels().size(), 8u * 4u * 4u);
  Texture2D t(0, 0);
  EXPECT_EQ(t.pixels().size(), 4u);
}
