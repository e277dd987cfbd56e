// The host's cover over everything: a full-screen panel with what the host shows (the
// advertisement method's name), the seconds left on its countdown, and the close button drawn
// exactly where the cover takes its click.
#include "engine/desktop/detail/ui_cover.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

// Opaque, so nothing of the paused game shows through it.
constexpr Color kCoverPanel{0.08f, 0.09f, 0.12f, 1.f};
constexpr Color kCoverText{0.95f, 0.95f, 0.97f, 1.f};
constexpr Color kCoverNote{0.62f, 0.65f, 0.72f, 1.f};
constexpr Color kCoverButton{0.88f, 0.89f, 0.92f, 1.f};
constexpr Color kCoverCross{0.10f, 0.11f, 0.14f, 1.f};

// A plain-colour rectangle (the atlas's opaque pixel), turned like any other vertex.
void Plain(UiAtlas& atlas, UiQuadWriter& out, float x0, float y0, float x1, float y1,
           const Color& c) {
  out.Begin(atlas.texture());
  const UiAtlas::Uv uv = atlas.PlainUv();
  out.Quad(x0, y0, x1, y1, uv.u0, uv.v0, uv.u1, uv.v1, c);
}

// One line of text centred on `centreX` with its baseline at `baseline` (screen pixels).
void Label(UiAtlas& atlas, UiQuadWriter& out, const std::string& text, float centreX,
           float baseline, int pixelSize, const Color& c) {
  ui::Font* font = ui::Font::Default();
  if (!font || text.empty()) return;
  const std::u32string chars = ui::DecodeUtf8(text);
  float width = 0.f;
  for (char32_t ch : chars) width += font->Advance(ch, pixelSize, false);
  float pen = std::round(centreX - width * 0.5f);
  out.Begin(atlas.texture());
  for (char32_t ch : chars) {
    const UiAtlas::Glyph* g = atlas.Find(font, ch, pixelSize, false);
    if (g && g->w > 0) {
      const float gx = pen + float(g->left), gy = std::round(baseline) + float(g->top);
      const UiAtlas::Uv uv = atlas.UvOf(*g);
      out.Quad(gx, gy - float(g->h), gx + float(g->w), gy, uv.u0, uv.v0, uv.u1, uv.v1, c);
      out.CountGlyph();
    }
    pen += font->Advance(ch, pixelSize, false);
  }
}

}  // namespace

void DrawHostCover(const HostCover::State& cover, int width, int height, UiAtlas& atlas,
                   UiQuadWriter& out) {
  const float w = float(width), h = float(height);
  out.Begin(atlas.texture());
  out.CoverScreen();
  Plain(atlas, out, 0.f, 0.f, w, h, kCoverPanel);
  const int titleSize = std::max(12, int(std::lround(0.075f * std::min(w, h))));
  const int noteSize = std::max(10, titleSize / 2);
  Label(atlas, out, cover.title, w * 0.5f, h * 0.55f, titleSize, kCoverText);
  const double left = cover.remaining();
  if (left > 0.0) {
    const long seconds = std::lround(std::ceil(left));
    Label(atlas, out, "ends in " + std::to_string(seconds) + " s", w * 0.5f,
          h * 0.55f - 1.8f * titleSize, noteSize, kCoverNote);
  }
  const HostCover::Rect button = HostCover::CloseButton(width, height);
  Plain(atlas, out, button.x, button.y, button.x + button.size, button.y + button.size,
        kCoverButton);
  // The cross: two bars turned a quarter-turn apart about the button's centre.
  const float cx = button.x + button.size * 0.5f, cy = button.y + button.size * 0.5f;
  const float half = button.size * 0.32f, thick = std::max(2.f, button.size * 0.07f);
  for (float degrees : {45.f, -45.f}) {
    out.Turn(degrees, {cx, cy});
    Plain(atlas, out, cx - half, cy - thick, cx + half, cy + thick, kCoverCross);
  }
  out.Upright();
}

}  // namespace engine
