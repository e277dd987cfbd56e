// Text measurement and line layout.
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Measures a label and places its lines for drawing. Settings turns the public fields into the
// font settings used by both measurement and Layout, so the preferred height and the drawn lines
// wrap at the same width. Layout breaks the text, drops lines that do not fit, then positions the
// rest with y growing upward.
Text::Text() { color = {0.196f, 0.196f, 0.196f, 1.f}; }

const ReceiverTable& Text::receivers() const {
  static const ReceiverTable table = ReceiverTable::Of<Text>({{"SetText", &Text::SetText}});
  return table;
}

TextSettings Text::Settings(bool wrap) const {
  TextSettings s;
  s.fontSize = std::clamp(fontSize, 1, 1000);
  s.bold = bold();
  s.lineSpacing = lineSpacing;
  if (wrap && horizontalOverflow == HorizontalWrapMode::Wrap) {
    RectTransform* rt = rectTransform();
    // A zero-width rectangle would put every character on its own line; it does not wrap.
    float w = rt ? rt->rect().width : 0.f;
    s.wrapWidth = w > 0.f ? w : 0.f;
  }
  return s;
}

float Text::preferredWidth() const { return MeasureText(Font::Default(), text, Settings(false)).x; }
float Text::preferredHeight() const { return MeasureText(Font::Default(), text, Settings(true)).y; }

std::vector<Text::DrawnLine> Text::Layout() const {
  std::vector<DrawnLine> out;
  if (text.empty()) return out;
  Font* font = Font::Default();
  TextSettings s = Settings(true);
  std::u32string chars = DecodeUtf8(text);
  auto lines = BreakLines(font, chars, s);
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  // Without a font the metrics are shares of the font size: size 10 gives 8 above the baseline, 2
  // below and 12 between lines.
  float ascender = font ? font->Ascender(s.fontSize) : s.fontSize * 0.8f;
  float descender = font ? font->Descender(s.fontSize) : s.fontSize * 0.2f;
  float lineHeight = (font ? font->LineHeight(s.fontSize) : s.fontSize * 1.2f) *
                     (std::isfinite(lineSpacing) ? lineSpacing : 1.f);
  size_t count = lines.size();
  if (verticalOverflow == VerticalWrapMode::Truncate) {
    // Only whole lines that fit the rectangle's height show.
    size_t fit = 0;
    // With 8, 2 and 12 in a height of 30, two lines need 22 and three need 34, so two show.
    while (fit < count &&
           lineHeight * static_cast<float>(fit) + ascender + descender <= r.height + 0.5f)
      ++fit;
    count = fit;
  }
  // Returning here keeps count - 1 below from wrapping around, since count is unsigned.
  if (count == 0) return out;
  float blockHeight = lineHeight * static_cast<float>(count - 1) + ascender + descender;
  // Relies on TextAnchor listing its values in rows of three: MiddleRight is 5, so row 1 and
  // column 2.
  int row = static_cast<int>(alignment) / 3;  // 0 upper, 1 middle, 2 lower
  int col = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  // The block's upper edge, measured from the rectangle's bottom: for height 30 and block 22 it is
  // 30, 26 or 22.
  float top = row == 0 ? r.height : (row == 1 ? (r.height + blockHeight) * 0.5f : blockHeight);
  for (size_t i = 0; i < count; ++i) {
    DrawnLine d;
    d.chars = chars.substr(lines[i].begin, lines[i].end - lines[i].begin);
    d.width = lines[i].width;
    d.x = col == 0 ? 0.f : (col == 1 ? (r.width - d.width) * 0.5f : r.width - d.width);
    d.baseline = top - ascender - lineHeight * static_cast<float>(i);
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace engine::ui
