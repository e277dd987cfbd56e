// The UI font: a CJK-capable face found through fontconfig and read with FreeType. Text measurement
// and line breaking live here so the UI layout and the desktop renderer (which rasterises glyphs
// with the same face) agree on every line and advance.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine::ui {

/// Decodes UTF-8 text; a malformed or truncated sequence becomes U+FFFD and decoding goes on.
std::u32string DecodeUtf8(std::string_view text);

/// A font file and the face inside it.
struct FontFile {
  std::string path;
  int faceIndex = 0;
};

/// One rasterised glyph: an 8-bit coverage bitmap, rows top to bottom.
struct GlyphBitmap {
  int width = 0, height = 0;
  /// Offset of the bitmap's left edge from the pen and of its top edge above the baseline.
  int left = 0, top = 0;
  float advance = 0.f;
  std::vector<uint8_t> coverage;
};

/// A FreeType face. Main thread only. Sizes are in pixels (one canvas unit per pixel).
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The shared UI font, opened on first use from "sans-serif:lang=zh-cn"; nullptr (with one error
  /// line) when no font can be found or read. Lives until the program ends.
  static Font* Default();
  /// The file fontconfig picks for a pattern such as "sans-serif:lang=zh-cn".
  static std::optional<FontFile> Find(const std::string& pattern);
  /// Opens a face; nullptr when the file cannot be read as a font.
  static std::unique_ptr<Font> Open(const FontFile& file);
  /// The face that draws `c`: `main` when it has the glyph (and for control characters and a
  /// null `main`), else an installed face that fontconfig finds for it (opened once and kept for
  /// the program; symbols on icon buttons), else nullptr, so that a character no face covers is
  /// left out rather than drawn as a box. Main thread only.
  static Font* ForChar(Font* main, char32_t c);

  /// The face fontconfig picks for plain "sans-serif", found and opened with Default() (which
  /// must have run); nullptr when there is none or it is the main face.
  static Font* GeneralFallback();

  const FontFile& file() const { return file_; }
  /// The face's file and index, the file's size and time of change, and the rasteriser's
  /// version, as one text: faces of equal identities rasterise equal glyphs.
  std::string identity() const;
  std::string familyName() const;
  /// The face's glyph index for a character; 0 is the missing-glyph box.
  uint32_t GlyphIndex(char32_t c) const;
  bool HasGlyph(char32_t c) const { return GlyphIndex(c) != 0; }

  /// Horizontal advance of a character at a pixel size (cached).
  float Advance(char32_t c, int pixelSize, bool bold);
  /// Distance between baselines of two lines.
  float LineHeight(int pixelSize);
  /// Height above and depth below the baseline (both positive).
  float Ascender(int pixelSize);
  float Descender(int pixelSize);
  /// Renders one glyph; false when the face cannot render it.
  bool Rasterize(char32_t c, int pixelSize, bool bold, GlyphBitmap& out);
  /// Renders the glyph's outline: its shape grown by `radius` pixels on every side (round
  /// joins), filled, so one copy drawn under the glyph gives an even border. `left` and `top`
  /// are from the same pen and baseline as `Rasterize`'s. False when the face cannot render it
  /// or `radius` is not above 0.
  bool RasterizeOutline(char32_t c, int pixelSize, bool bold, float radius, GlyphBitmap& out);

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl, FontFile file);
  bool SetSize(int pixelSize);

  std::unique_ptr<Impl> impl_;
  FontFile file_;
  int currentSize_ = 0;
  std::unordered_map<uint64_t, float> advances_;
};

/// How a text is set: its size, weight, line spacing and the width lines are wrapped at.
struct TextSettings {
  int fontSize = 14;
  bool bold = false;
  float lineSpacing = 1.f;
  /// Lines are broken so none is wider than this; 0 or below means no wrapping.
  float wrapWidth = 0.f;
};

/// One laid-out line: characters [begin, end) of the decoded text and the line's width.
struct TextLine {
  size_t begin = 0, end = 0;
  float width = 0.f;
};

/// Breaks a decoded text into lines at newlines and, with a wrap width, between words (CJK
/// ideographs and kana may break between any two characters; an over-long word is split). A
/// closing mark never begins a line and an opening mark never ends one; a paragraph that wraps is
/// balanced (the narrowest width that takes no more lines, then a word pulled down onto a short
/// last line), so no word or mark is left alone on the last line.
/// Without a font, advances are estimated (half the size for narrow characters, the full size for
/// wide ones) so layout still works.
std::vector<TextLine> BreakLines(Font* font, const std::u32string& text,
                                 const TextSettings& settings);

/// The width of the widest line and the height of all lines of a text.
Vec2 MeasureText(Font* font, std::string_view utf8, const TextSettings& settings);

/// Whether a character is drawn wide (CJK ideographs, kana, hangul, full-width forms).
bool IsWideChar(char32_t c);

}  // namespace engine::ui
