// A small software painter for the kit's pictures: anti-aliased discs, rounded rectangles,
// elliptic ring bands and gradients, composited over each other into sprite pixels. A picture is
// painted when it is first drawn (a run that never shows it never paints it) and kept in the
// engine's generated cache, keyed by a digest of this file, so later starts load it instead.
#include "content/kit_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/generated_cache.h"
#include "engine/core/math.h"

namespace content {
namespace {

using engine::Color;
namespace ui = engine::ui;

// A picture being painted: straight (not premultiplied) RGBA floats, rows bottom to top.
class Painter {
 public:
  Painter(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h) * 4, 0.f) {}

  // Vertical gradient from `top` to `bottom` over the whole picture.
  void Gradient(Color top, Color bottom) {
    for (int y = 0; y < h_; ++y) {
      const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(h_);
      const Color c = Mix(bottom, top, t);
      for (int x = 0; x < w_; ++x) Set(x, y, c);
    }
  }
  // Blends `c` with coverage computed from a signed distance (negative inside) per pixel, over
  // the pixels of the box (x0, y0)-(x1, y1) that holds the shape.
  template <class Dist>
  void Shape(Color c, float x0, float y0, float x1, float y1, Dist dist) {
    const int ya = std::max(0, static_cast<int>(y0) - 1),
              yb = std::min(h_, static_cast<int>(y1) + 2);
    const int xa = std::max(0, static_cast<int>(x0) - 1),
              xb = std::min(w_, static_cast<int>(x1) + 2);
    for (int y = ya; y < yb; ++y)
      for (int x = xa; x < xb; ++x) {
        const float d = dist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float cover = std::clamp(0.5f - d, 0.f, 1.f);
        if (cover > 0.f) Blend(x, y, c, cover);
      }
  }
  void Disc(float cx, float cy, float r, Color c) {
    Shape(c, cx - r, cy - r, cx + r, cy + r,
          [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
  }
  void RoundRect(float x0, float y0, float x1, float y1, float radius, Color c) {
    Shape(c, x0, y0, x1, y1, [=](float x, float y) {
      const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
      const float qx = std::fabs(x - (x0 + x1) * 0.5f) - hx;
      const float qy = std::fabs(y - (y0 + y1) * 0.5f) - hy;
      return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) -
             radius;
    });
  }
  // A ring platform seen from slightly above: an elliptic band around (cx, cy), either with the
  // arc from `from` to `to` (degrees, 0 towards the viewer, clockwise) left open, or only that
  // arc when `arcOnly`. `half` keeps only the far side (above the line y = `splitY`, behind
  // the column) when positive, only the near side when negative.
  void RingBand(float cx, float cy, float rx, float ry, float thick, Color c, float from, float to,
                bool arcOnly = false, int half = 0, float splitY = 0.f) {
    const float reach = 0.78f * rx + thick;
    Shape(c, cx - reach, cy - reach * ry / rx - thick, cx + reach, cy + reach * ry / rx + thick,
          [=](float x, float y) {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            const float r = std::hypot(dx, dy);
            float band = std::fabs(r - 0.78f) * rx - thick * 0.5f;
            float a = std::atan2(dx, -dy) * 57.2958f;
            if (a < 0.f) a += 360.f;
            const bool inArc = a >= from && a <= to;
            if (inArc != arcOnly) band = std::max(band, 1.f);
            if ((half > 0 && y < splitY) || (half < 0 && y >= splitY)) band = std::max(band, 1.f);
            return band;
          });
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(px_.size());
    for (size_t i = 0; i < px_.size(); ++i)
      out[i] = static_cast<uint8_t>(std::lround(std::clamp(px_[i], 0.f, 1.f) * 255.f));
    return out;
  }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  static Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
  }
  void Set(int x, int y, Color c) {
    float* p = &px_[static_cast<size_t>(y * w_ + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  }
  void Blend(int x, int y, Color c, float cover) {
    float* p = &px_[static_cast<size_t>(y * w_ + x) * 4];
    const float a = c.a * cover, keep = p[3] * (1.f - a), out = a + keep;
    if (out <= 0.f) return;
    p[0] = (c.r * a + p[0] * keep) / out;
    p[1] = (c.g * a + p[1] * keep) / out;
    p[2] = (c.b * a + p[2] * keep) / out;
    p[3] = out;
  }
  int w_, h_;
  std::vector<float> px_;
};

// A digest of this file's source (from the build), so that a change to any painter makes the
// pictures afresh instead of loading what the old painters made.
constexpr uint32_t kArtDigest = RINGFALL_KIT_ART_DIGEST;

const Color kWhite{1, 1, 1, 1};
const Color kBall = Color::Hex(0xFF7F50);
const Color kColumn = Color::Hex(0xF5F5F5);

// The column with `rings` platforms of the given colours and the ball above the top one.
void PaintTower(Painter& p, float cx, float top, float scale, const Color* colours, int rings,
                Color hazard) {
  const float columnHalf = 22.f * scale, ringStep = 58.f * scale;
  const float bottom = top - ringStep * static_cast<float>(rings);
  // Each ring is painted in two halves: the far one before the column, which hides its middle,
  // and the near one after it; the lowest ring first, as the view from above sees each ring
  // over the one below it.
  auto rings_ = [&](int half) {
    for (int i = rings - 1; i >= 0; --i) {
      const float y = top - ringStep * static_cast<float>(i);
      const float gap = 40.f + 70.f * static_cast<float>(i % 3);
      // The band's side, a darker rim under its top face.
      Color side = colours[i % 3];
      side.r *= 0.8f, side.g *= 0.8f, side.b *= 0.8f;
      p.RingBand(cx, y + 4.f * scale, 95.f * scale, 26.f * scale, 26.f * scale, side, gap,
                 gap + 60.f, false, half, y);
      p.RingBand(cx, y, 95.f * scale, 26.f * scale, 22.f * scale, colours[i % 3], gap, gap + 60.f,
                 false, half, y);
      if (i % 2 == 1)
        p.RingBand(cx, y, 95.f * scale, 26.f * scale, 22.f * scale, hazard, gap + 150.f,
                   gap + 185.f, true, half, y);
    }
  };
  rings_(1);
  p.RoundRect(cx - columnHalf, bottom - 20.f * scale, cx + columnHalf, top + 30.f * scale,
              columnHalf * 0.6f, kColumn);
  rings_(-1);
  const float ballY = top + 70.f * scale;
  p.Disc(cx + 4.f * scale, ballY - 4.f * scale, 20.f * scale, Color{0.f, 0.f, 0.f, 0.12f});
  p.Disc(cx, ballY, 20.f * scale, kBall);
  p.Disc(cx - 6.f * scale, ballY + 7.f * scale, 6.f * scale, Color{1.f, 1.f, 1.f, 0.7f});
}

// A picture of `w` x `h` that `paint` paints into a painter of that size when it is first drawn:
// loaded from the generated cache when this file's painters made it before, else painted and
// stored there.
ui::SpriteRef Picture(const std::string& name, int w, int h,
                      std::function<void(Painter&)> paint) {
  auto s = std::make_shared<ui::Sprite>();
  s->name = name;
  s->width = w;
  s->height = h;
  const std::string key = name + "_" + std::to_string(w) + "x" + std::to_string(h);
  s->paint = [key, w, h, paint = std::move(paint)] {
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    return engine::GeneratedCache::OfCurrentEngine().LoadOrMake(
        key, kArtDigest,
        [&] {
          Painter p(w, h);
          paint(p);
          return p.Bytes();
        },
        bytes);
  };
  return s;
}

void PaintBackdrop(Painter& p) { p.Gradient(Color::Hex(0xFCE38A), Color::Hex(0xF38181)); }
void PaintRounded(Painter& p) { p.RoundRect(1.f, 1.f, 127.f, 95.f, 18.f, kWhite); }
void PaintPill(Painter& p) { p.RoundRect(1.f, 1.f, 287.f, 95.f, 47.f, kWhite); }
void PaintBar(Painter& p) { p.RoundRect(1.f, 1.f, 479.f, 39.f, 19.f, kWhite); }
void PaintDisc(Painter& p) { p.Disc(32.f, 32.f, 31.f, kWhite); }
void PaintTitle(Painter& p) {
  const Color colours[3] = {Color::Hex(0x3FC1C9), Color::Hex(0x6C5CE7), Color::Hex(0x00B894)};
  PaintTower(p, 120.f, 210.f, 1.f, colours, 4, Color::Hex(0xD63031));
}

// The promotional pictures are designed on a 180 x 320 sheet and painted at any size of that
// shape: every length is scaled by `s`.
constexpr int kPromoDesignWidth = 180, kPromoDesignHeight = 320, kPromoCount = 2;

void PaintPromo(int index, float s, Painter& p) {
  if (index == 0) {
    // Evening sky, a tall column of teal and violet rings.
    p.Gradient(Color::Hex(0x6C5CE7), Color::Hex(0xFD79A8));
    for (int i = 0; i < 14; ++i)
      p.Disc(static_cast<float>((i * 53) % 180) * s,
             (200.f + static_cast<float>((i * 37) % 120)) * s, 1.5f * s, Color{1, 1, 1, 0.8f});
    const Color colours[3] = {Color::Hex(0x3FC1C9), Color::Hex(0xFDCB6E), Color::Hex(0x00B894)};
    PaintTower(p, 90.f * s, 245.f * s, 0.7f * s, colours, 5, Color::Hex(0x2D3436));
  } else {
    // Warm day, the ball smashing through a golden ring with sparks.
    p.Gradient(Color::Hex(0xFCE38A), Color::Hex(0xF38181));
    const Color colours[3] = {Color::Hex(0xE17055), Color::Hex(0x0984E3), Color::Hex(0xFDCB6E)};
    PaintTower(p, 90.f * s, 235.f * s, 0.72f * s, colours, 4, Color::Hex(0xD63031));
    for (int i = 0; i < 10; ++i) {
      const float a = static_cast<float>(i) * 0.628f;
      p.Disc((90.f + std::cos(a) * 30.f) * s, (286.f + std::sin(a) * 14.f) * s, 3.f * s,
             Color::Hex(i % 2 ? 0xFFD23F : 0xFF7F00));
    }
  }
}

// Promotional picture `index` on a sheet `width` pixels wide.
ui::SpriteRef PromoPicture(int index, int width, const std::string& name) {
  const float s = static_cast<float>(width) / kPromoDesignWidth;
  const int height = std::max(1, static_cast<int>(std::lround(kPromoDesignHeight * s)));
  return Picture(name, width, height, [index, s](Painter& p) { PaintPromo(index, s, p); });
}

}  // namespace

const ui::SpriteRef& KitBackdrop() {
  static const ui::SpriteRef s = Picture("kit_backdrop", 4, 128, PaintBackdrop);
  return s;
}
const ui::SpriteRef& KitRounded() {
  static const ui::SpriteRef s = Picture("kit_rounded", 128, 96, PaintRounded);
  return s;
}
const ui::SpriteRef& KitPill() {
  static const ui::SpriteRef s = Picture("kit_pill", 288, 96, PaintPill);
  return s;
}
const ui::SpriteRef& KitBar() {
  static const ui::SpriteRef s = Picture("kit_bar", 480, 40, PaintBar);
  return s;
}
const ui::SpriteRef& KitDisc() {
  static const ui::SpriteRef s = Picture("kit_disc", 64, 64, PaintDisc);
  return s;
}
const ui::SpriteRef& KitTowerPicture() {
  static const ui::SpriteRef s = Picture("kit_tower", 240, 300, PaintTitle);
  return s;
}
const std::vector<ui::SpriteRef>& KitPromoPictures() {
  static const std::vector<ui::SpriteRef> pictures = [] {
    std::vector<ui::SpriteRef> out;
    for (int i = 0; i < kPromoCount; ++i)
      out.push_back(PromoPicture(i, kPromoDesignWidth, "kit_promo_" + std::to_string(i)));
    return out;
  }();
  return pictures;
}

ui::SpriteRef KitPromoPictureSized(const ui::SpriteRef& picture, int width, int height) {
  const auto& pictures = KitPromoPictures();
  const auto found = std::find(pictures.begin(), pictures.end(), picture);
  if (found == pictures.end() || width <= 0 || height <= 0) return picture;
  // The widest sheet of the design's shape that fits the box, in steps of 32 pixels so that
  // small changes of the window reuse the picture; never past a phone's full width.
  const float fit = std::min(static_cast<float>(width),
                             static_cast<float>(height) * kPromoDesignWidth / kPromoDesignHeight);
  const int w = std::clamp((static_cast<int>(std::ceil(fit)) + 31) / 32 * 32, 32, 1440);
  const int index = static_cast<int>(found - pictures.begin());
  static std::map<std::pair<int, int>, ui::SpriteRef> sized;
  ui::SpriteRef& slot = sized[{index, w}];
  if (!slot)
    slot = PromoPicture(index, w, "kit_promo_" + std::to_string(index) + "_" + std::to_string(w));
  return slot;
}

}  // namespace content
