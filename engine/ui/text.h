// Text labels: content, size, colour, alignment, wrapping and truncation, bold. Measurement and
// line breaking use the UI font (engine/ui/font.h), the same face the desktop renderer draws with.
#pragma once

#include <string>
#include <vector>

#include "engine/core/receivers.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
/// Horizontal: break lines at the rectangle's width, or let them run past it.
enum class HorizontalWrapMode { Wrap, Overflow };
/// Vertical: drop lines that do not fit the rectangle, or let them run past it.
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

/// A text label.
class Text : public Graphic {
 public:
  Text();
  Text(const Text&) = default;

  std::string text;
  /// In canvas units.
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.f;

  /// Sets the content (also callable by name as "SetText").
  void SetText(const std::string& value) { text = value; }
  bool bold() const {
    return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  }

  /// The width the text needs on one line per paragraph (no wrapping), in canvas units.
  float preferredWidth() const;
  /// The height the text needs, wrapped at the rectangle's width when wrapping is on.
  float preferredHeight() const;

  /// A line as it is drawn: the decoded characters and where the line starts, relative to the
  /// rectangle's lower left corner (x of the line's left end, y of its baseline), in canvas units.
  struct DrawnLine {
    std::u32string chars;
    float x = 0.f, baseline = 0.f, width = 0.f;
  };
  /// The lines that show inside the rectangle, aligned, with vertical truncation applied.
  std::vector<DrawnLine> Layout() const;

  const ReceiverTable& receivers() const override;

 private:
  TextSettings Settings(bool wrap) const;
};

}  // namespace engine::ui
