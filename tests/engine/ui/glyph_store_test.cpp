// The first screen's glyph store: what one start rasterised loads back on the next as the same
// bitmaps, for the same faces only; a damaged entry is reported, not used, and stored again.
#include "engine/ui/glyph_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/generated_cache.h"
#include "engine/core/log.h"
#include "tests/support/test_folder.h"

namespace {

using engine::GeneratedCache;
using engine::LogCapture;
using engine::ui::Font;
using engine::ui::GlyphBitmap;
using engine::ui::GlyphStore;

struct Drawn {
  GlyphStore::Key key;
  const Font* face;
  GlyphBitmap bitmap;
};

// A few glyphs of the UI font (plain, bold, an outline, a space) and one of the fallback face.
std::vector<Drawn> Rasterise() {
  std::vector<Drawn> out;
  Font* main = Font::Default();
  for (GlyphStore::Key key : {GlyphStore::Key{U'A', 20, false, 0},
                              GlyphStore::Key{U'\u5065', 32, true, 0},
                              GlyphStore::Key{U'8', 40, true, 3}, GlyphStore::Key{U' ', 20, false, 0}}) {
    Drawn d{key, main, {}};
    EXPECT_TRUE(key.outline > 0
                    ? main->RasterizeOutline(key.c, key.pixelSize, key.bold, float(key.outline),
                                             d.bitmap)
                    : main->Rasterize(key.c, key.pixelSize, key.bold, d.bitmap));
    out.push_back(std::move(d));
  }
  if (Font* fallback = Font::GeneralFallback()) {
    Drawn d{{U'\u266B', 24, false, 0}, fallback, {}};
    EXPECT_TRUE(fallback->Rasterize(d.key.c, d.key.pixelSize, false, d.bitmap));
    out.push_back(std::move(d));
  }
  return out;
}

void StoreFirstScreen(const GeneratedCache& cache, const std::vector<Drawn>& drawn) {
  GlyphStore store;
  store.Load(cache, Font::Default(), Font::GeneralFallback());
  for (const Drawn& d : drawn) store.Remember(d.face, d.key, d.bitmap);
  store.FinishFirstScreen();
  GeneratedCache::FinishStores();
}

void ExpectSame(const GlyphBitmap* got, const GlyphBitmap& want) {
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->width, want.width);
  EXPECT_EQ(got->height, want.height);
  EXPECT_EQ(got->left, want.left);
  EXPECT_EQ(got->top, want.top);
  EXPECT_EQ(got->advance, want.advance);
  EXPECT_EQ(got->coverage, want.coverage);
}

TEST(GlyphStore, TheFirstScreensGlyphsLoadOnTheNextStartAsTheyWereRasterised) {
  ASSERT_NE(Font::Default(), nullptr);
  const GeneratedCache cache(test_support::FreshTestFolder("rf_glyphs_"));
  const std::vector<Drawn> drawn = Rasterise();
  StoreFirstScreen(cache, drawn);
  ASSERT_TRUE(cache.Load(GlyphStore::kEntry, GlyphStore::kVersion));

  GlyphStore next;
  next.Load(cache, Font::Default(), Font::GeneralFallback());
  EXPECT_EQ(next.size(), drawn.size());
  for (const Drawn& d : drawn) {
    SCOPED_TRACE(static_cast<uint32_t>(d.key.c));
    ExpectSame(next.Find(d.face, d.key), d.bitmap);
  }
  // Another size, weight or outline, another face, or no face: not stored.
  const Drawn& a = drawn[0];
  EXPECT_EQ(next.Find(a.face, {a.key.c, a.key.pixelSize + 1, false, 0}), nullptr);
  EXPECT_EQ(next.Find(a.face, {a.key.c, a.key.pixelSize, true, 0}), nullptr);
  EXPECT_EQ(next.Find(a.face, {a.key.c, a.key.pixelSize, false, 2}), nullptr);
  EXPECT_EQ(next.Find(nullptr, a.key), nullptr);
  if (Font::GeneralFallback()) {
    EXPECT_EQ(next.Find(Font::GeneralFallback(), a.key), nullptr);
  }

  // A first screen that needed nothing new writes nothing; once it is drawn, the store lets
  // its glyphs go and keeps no later ones.
  const auto before = std::filesystem::last_write_time(cache.FileOf(GlyphStore::kEntry));
  next.FinishFirstScreen();
  GeneratedCache::FinishStores();
  EXPECT_EQ(std::filesystem::last_write_time(cache.FileOf(GlyphStore::kEntry)), before);
  EXPECT_EQ(next.Find(a.face, a.key), nullptr);
  next.Remember(a.face, {U'B', 20, false, 0}, a.bitmap);
  EXPECT_EQ(next.size(), 0u);

  // Without a cache folder nothing is kept.
  GlyphStore none;
  none.Load(GeneratedCache(), Font::Default(), Font::GeneralFallback());
  none.Remember(a.face, a.key, a.bitmap);
  EXPECT_EQ(none.Find(a.face, a.key), nullptr);
}

TEST(GlyphStore, ADamagedEntryIsReportedUnusedAndStoredAgainByTheFirstScreen) {
  ASSERT_NE(Font::Default(), nullptr);
  const GeneratedCache cache(test_support::FreshTestFolder("rf_glyphs_"));
  const std::vector<Drawn> drawn = Rasterise();
  StoreFirstScreen(cache, drawn);
  const std::vector<uint8_t> good = *cache.Load(GlyphStore::kEntry, GlyphStore::kVersion);
  using Bytes = std::vector<uint8_t>;
  struct Damage {
    const char* what;
    Bytes (*apply)(Bytes);
  };
  // Entries the cache takes (right length and checksum) that are not a glyph entry.
  const Damage damages[] = {
      {"empty", [](Bytes) { return Bytes(); }},
      {"cut short in a glyph", [](Bytes b) { return b.resize(b.size() - 7), b; }},
      {"bytes after the last glyph", [](Bytes b) { return b.push_back(0), b; }},
      {"identity longer than the entry", [](Bytes b) { return b[3] = 0x7f, b; }},
      {"more glyphs than are there",
       [](Bytes b) {
         const size_t at = 4 + (size_t(b[0]) | size_t(b[1]) << 8);
         b[at] = uint8_t(b[at] + 1);
         return b;
       }},
      {"noise", [](Bytes b) { return Bytes(b.size(), 0xA5); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ASSERT_TRUE(cache.Store(GlyphStore::kEntry, GlyphStore::kVersion, damage.apply(good)));
    LogCapture log;
    GlyphStore store;
    store.Load(cache, Font::Default(), Font::GeneralFallback());
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(log.Count("UI glyphs: the stored entry ui-glyphs is damaged"), 1);
    for (const Drawn& d : drawn) EXPECT_EQ(store.Find(d.face, d.key), nullptr);
    // The first screen rasterises and stores its glyphs again.
    for (const Drawn& d : drawn) store.Remember(d.face, d.key, d.bitmap);
    store.FinishFirstScreen();
    GeneratedCache::FinishStores();
    GlyphStore next;
    next.Load(cache, Font::Default(), Font::GeneralFallback());
    for (const Drawn& d : drawn) ExpectSame(next.Find(d.face, d.key), d.bitmap);
  }
}

TEST(GlyphStore, GlyphsStoredForOtherFacesAreNotUsed) {
  ASSERT_NE(Font::Default(), nullptr);
  if (!Font::GeneralFallback()) GTEST_SKIP() << "no fallback face installed";
  const GeneratedCache cache(test_support::FreshTestFolder("rf_glyphs_"));
  const std::vector<Drawn> drawn = Rasterise();
  StoreFirstScreen(cache, drawn);
  // The same file as the main face but another fallback (here: none) is another set of faces.
  LogCapture log;
  GlyphStore other;
  other.Load(cache, Font::Default(), nullptr);
  EXPECT_EQ(other.size(), 0u);
  EXPECT_EQ(log.Count("damaged"), 0);
  // The faces swapped round.
  GlyphStore swapped;
  swapped.Load(cache, Font::GeneralFallback(), Font::Default());
  EXPECT_EQ(swapped.size(), 0u);
}

}  // namespace
