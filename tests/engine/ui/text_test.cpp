// Text measurement with the UI font: Latin and Chinese texts, wrapping, bold, truncation and
// damaged UTF-8.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui_test_util.h"

namespace uitest {
namespace {

class TextTest : public UiTest {
 protected:
  Text* MakeText(const std::string& s, Vec2 size, int fontSize = 20) {
    auto* t = MakeRect("Text", canvas_, {0, 0}, size)->AddComponent<Text>();
    t->text = s;
    t->fontSize = fontSize;
    return t;
  }
  GameObject* canvas_ = MakeCanvas("Canvas");
};

TEST_F(TextTest, TheUIFontHasChineseGlyphs) {
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr) << "no UI font found through fontconfig";
  for (char32_t c : std::u32string(U"健康游戏提醒进入继续好的确认音量客服邮箱"))
    EXPECT_TRUE(font->HasGlyph(c)) << "missing glyph U+" << std::hex << static_cast<uint32_t>(c);
  EXPECT_TRUE(font->HasGlyph(U'A'));
  // A rasterised ideograph has ink, unlike the empty-box fallback of a face without it.
  GlyphBitmap g;
  ASSERT_TRUE(font->Rasterize(U'\u5065', 32, false, g));
  EXPECT_GT(g.width, 10);
  EXPECT_GT(g.height, 10);
  int inked = 0;
  for (auto v : g.coverage) inked += v > 128;
  EXPECT_GT(inked, 30);
}

// A character the UI font lacks (the symbols on icon buttons) is drawn with the face fontconfig
// picks for that character, one that has it, or with none when no installed face has it; what
// the UI font has, and control characters, stay with it.
TEST_F(TextTest, ACharacterTheUIFontLacksIsDrawnWithTheFaceFontconfigPicksForIt) {
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Font::ForChar(font, U'A'), font);
  EXPECT_EQ(Font::ForChar(font, U'\u5065'), font);
  EXPECT_EQ(Font::ForChar(font, U'\n'), font);
  EXPECT_EQ(Font::ForChar(nullptr, U'\u2638'), nullptr);
  // fontconfig's own pick for each character first (each look-up loads and releases its
  // configuration), then the faces drawn with.
  struct Case {
    char32_t c;
    std::unique_ptr<Font> expected;
  };
  std::vector<Case> cases;
  for (char32_t c : {U'\u2638', U'\u266B', U'\u2605', U'\U0001F3B5', U'\U000F0000'}) {
    if (font->HasGlyph(c)) continue;
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "sans-serif:charset=%x", static_cast<unsigned>(c));
    std::optional<FontFile> picked = Font::Find(pattern);
    std::unique_ptr<Font> expected = picked ? Font::Open(*picked) : nullptr;
    if (expected && !expected->HasGlyph(c)) expected.reset();
    cases.push_back({c, std::move(expected)});
  }
  const size_t lacked = cases.size();
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(k.c));
    Font* face = Font::ForChar(font, k.c);
    if (!k.expected) {
      EXPECT_EQ(face, nullptr);
      continue;
    }
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->HasGlyph(k.c));
    EXPECT_EQ(face->file().path, k.expected->file().path);
    EXPECT_EQ(face->file().faceIndex, k.expected->file().faceIndex);
    EXPECT_EQ(Font::ForChar(font, k.c), face);  // kept
  }
  EXPECT_GT(lacked, 0u) << "the UI font has every symbol tried";
}

// A face reads its file as it needs it rather than mapping it whole (a CJK font is large), and
// draws the same glyphs either way; a file that is not a font opens as nothing.
TEST_F(TextTest, AFontIsReadAsNeededAndANonFontFileOpensAsNothing) {
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  GlyphBitmap g;
  for (char32_t c : std::u32string(U"A健康游戏g"))
    EXPECT_TRUE(font->Rasterize(c, 40, false, g)) << static_cast<uint32_t>(c);
  std::ifstream maps("/proc/self/maps");
  if (maps) {
    std::string line;
    while (std::getline(maps, line))
      EXPECT_EQ(line.find(font->file().path), std::string::npos) << line;
  }
  // Opened again, the same face gives the same glyph.
  auto again = Font::Open(font->file());
  ASSERT_NE(again, nullptr);
  GlyphBitmap a, b;
  ASSERT_TRUE(font->Rasterize(U'\u5065', 36, true, a));
  ASSERT_TRUE(again->Rasterize(U'\u5065', 36, true, b));
  EXPECT_EQ(a.coverage, b.coverage);
  const auto dir = std::filesystem::temp_directory_path() / "ringfall_font_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "empty.ttf").close();
  std::ofstream(dir / "text.ttf") << "not a font at all";
  for (const char* name : {"empty.ttf", "text.ttf", "missing.ttf"})
    EXPECT_EQ(Font::Open({(dir / name).string(), 0}), nullptr) << name;
  EXPECT_EQ(Font::Open({font->file().path, 999}), nullptr);  // no such face in the file
  std::filesystem::remove_all(dir);
}

// The outline bitmap is the glyph grown by the radius on every side: it covers every inked pixel
// of the glyph (placed by the same pen and baseline) and reaches the radius beyond it, so one
// copy under the glyph draws an even border.
TEST_F(TextTest, AGlyphsOutlineSurroundsItByTheRadius) {
  Font* font = Font::Default();
  ASSERT_NE(font, nullptr);
  for (char32_t c : {U'8', U'\u221E', U'\u4F73'}) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    GlyphBitmap fill, outline;
    ASSERT_TRUE(font->Rasterize(c, 40, true, fill));
    ASSERT_TRUE(font->RasterizeOutline(c, 40, true, 3.f, outline));
    EXPECT_NEAR(outline.width, fill.width + 6, 2);
    EXPECT_NEAR(outline.height, fill.height + 6, 2);
    EXPECT_NEAR(outline.left, fill.left - 3, 1);
    EXPECT_NEAR(outline.top, fill.top + 3, 1);
    int uncovered = 0;
    for (int y = 0; y < fill.height; ++y)
      for (int x = 0; x < fill.width; ++x) {
        if (fill.coverage[size_t(y * fill.width + x)] < 200) continue;
        const int ox = x + fill.left - outline.left, oy = y + outline.top - fill.top;
        const bool inside = ox >= 0 && oy >= 0 && ox < outline.width && oy < outline.height;
        uncovered += !inside || outline.coverage[size_t(oy * outline.width + ox)] < 200;
      }
    EXPECT_EQ(uncovered, 0);
  }
  GlyphBitmap none;
  EXPECT_FALSE(font->RasterizeOutline(U'8', 40, false, 0.f, none));
}

TEST_F(TextTest, LatinAndChineseTextsHaveSizes) {
  Text* latin = MakeText("Score 120", {400, 100});
  Text* chinese = MakeText("健康游戏提醒", {400, 100});
  EXPECT_GT(latin->preferredWidth(), 40.f);
  EXPECT_GT(latin->preferredHeight(), 15.f);
  // Six ideographs are about six ems wide.
  EXPECT_NEAR(chinese->preferredWidth(), 6 * 20.f, 12.f);
  EXPECT_GT(chinese->preferredHeight(), 15.f);
  EXPECT_EQ(MakeText("", {400, 100})->preferredWidth(), 0.f);
}

TEST_F(TextTest, WrappingBoldAndNewlines) {
  const std::string sentence = "the quick brown fox jumps over the lazy dog";
  Text* t = MakeText(sentence, {120, 400});
  float oneLine = MakeText("fox", {120, 400})->preferredHeight();
  EXPECT_GT(t->preferredHeight(), 3 * oneLine);  // wraps at 120 units
  EXPECT_GT(t->preferredWidth(), 120.f);         // preferred width ignores wrapping
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_NEAR(t->preferredHeight(), oneLine, 0.5f);

  Text* bold = MakeText(sentence, {120, 400});
  bold->fontStyle = FontStyle::Bold;
  EXPECT_GT(bold->preferredWidth(), t->preferredWidth());

  Text* lines = MakeText("a\nb\nc", {400, 400});
  EXPECT_GT(lines->preferredHeight(), 2.5f * oneLine);

  // Chinese text wraps between ideographs.
  Text* cjk = MakeText("健康游戏提醒：请合理安排游戏时间。", {100, 400});
  for (auto& line : cjk->Layout()) EXPECT_LE(line.width, 100.f + 0.5f);
  EXPECT_GE(cjk->Layout().size(), 3u);
}

TEST_F(TextTest, LayoutAlignsAndTruncates) {
  Text* t = MakeText("one two three four five six", {80, 50});
  t->alignment = TextAnchor::MiddleCenter;
  auto shown = t->Layout();
  ASSERT_FALSE(shown.empty());
  size_t all = shown.size();
  for (auto& l : shown) EXPECT_NEAR(l.x, (80.f - l.width) * 0.5f, 1e-3f);
  t->verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_GT(t->Layout().size(), all);  // truncation dropped lines that did not fit

  t->alignment = TextAnchor::UpperLeft;
  auto first = t->Layout().front();
  EXPECT_EQ(first.x, 0.f);
  EXPECT_LT(first.baseline, 50.f);
  EXPECT_GT(first.baseline, 50.f - 20.f - 1.f);
}

// Marks that close a phrase may not begin a line, marks that open one may not end it, and a
// wrapped paragraph is balanced so its last line never holds a lone word or mark.
TEST_F(TextTest, LineBreaksKeepMarksWithTheirWordsAndLeaveNoWordAlone) {
  const std::u32string closing = U"。，、！？：；）」』》.,!?:;)";
  const std::u32string opening = U"（「『《([";
  for (const char* s : {"健康游戏提醒：请合理安排游戏时间。", "玩了一会儿啦，看看远方，让眼睛歇一歇吧。",
                        "小贴士：连续穿过几层平台，小球就能击碎下一层！", "「继续」还是（暂停）？好的。"}) {
    for (float width = 60.f; width <= 420.f; width += 9.f) {
      Text* t = MakeText(s, {width, 600}, 20);
      auto lines = t->Layout();
      ASSERT_FALSE(lines.empty());
      std::u32string all;
      for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        ASSERT_FALSE(l.chars.empty()) << s << " at " << width;
        EXPECT_LE(l.width, width + 0.5f) << s << " at " << width;
        if (i > 0) {
          EXPECT_EQ(closing.find(l.chars.front()), std::u32string::npos)
              << s << " at " << width << ": line " << i << " starts with a closing mark";
        }
        if (i + 1 < lines.size()) {
          EXPECT_EQ(opening.find(l.chars.back()), std::u32string::npos)
              << s << " at " << width << ": line " << i << " ends with an opening mark";
        }
        all += l.chars;
      }
      EXPECT_EQ(all, DecodeUtf8(s)) << "characters lost or doubled at " << width;
      if (lines.size() >= 2 && lines.size() <= 3) {
        float widest = 0.f;
        for (auto& l : lines) widest = std::max(widest, l.width);
        EXPECT_GE(lines.back().width, 0.45f * widest)
            << s << " at " << width << ": the last line is left nearly empty";
      }
    }
  }
  // The notice that left "时间。" alone on its second line at 600 units now splits evenly.
  Text* notice = MakeText("健康游戏提醒：请合理安排游戏时间。", {600, 300}, 40);
  auto lines = notice->Layout();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GE(lines[1].chars.size(), 7u);
  // A Latin sentence keeps whole words, and its last word does not stand alone.
  Text* latin = MakeText("the quick brown fox jumps over the lazy dog", {330, 400}, 20);
  auto latinLines = latin->Layout();
  ASSERT_GE(latinLines.size(), 2u);
  EXPECT_NE(latinLines.back().chars.find(U' '), std::u32string::npos)
      << "the last line holds one word";
  for (auto& l : latinLines) {
    EXPECT_NE(l.chars.front(), U' ');
    EXPECT_NE(l.chars.back(), U' ');
  }
  // Balancing never splits a word that fitted.
  Text* words = MakeText("wonderful ok", {110, 400}, 20);
  auto wordLines = words->Layout();
  ASSERT_EQ(wordLines.size(), 2u);
  EXPECT_EQ(wordLines[0].chars, U"wonderful");
}

TEST_F(TextTest, DamagedUtf8IsReplacedNotOverread) {
  EXPECT_EQ(DecodeUtf8("a\xE5\x81"), (std::u32string{U'a', 0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xFF"
                       "b"),
            (std::u32string{0xFFFD, U'b'}));
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD}));  // overlong slash
  EXPECT_EQ(DecodeUtf8("\xE5\x81\xA5"), (std::u32string{U'\u5065'}));
  Text* t = MakeText("ok\xE5", {200, 100});
  EXPECT_GT(t->preferredWidth(), 0.f);
}

}  // namespace
}  // namespace uitest
