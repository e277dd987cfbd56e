// The kit's generated pictures on screen: the first start paints them and keeps them in the
// cache folder, a later start loads them and draws the same picture, and a damaged entry is
// painted again (and the picture is still the same). Each start is a new engine and a new
// renderer, as a new process would have. The cache does not depend on the kind of context, so
// this runs on the core profile only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "display_scene.h"
#include "engine/core/generated_cache.h"

namespace {

namespace fs = std::filesystem;
using displaytest::DisplayWindow;
using engine::GeneratedCache;

// The launcher's home panel after a few frames, as one start with that cache folder draws it.
std::vector<uint8_t> HomePanel(const fs::path& cache) {
  engine::EngineConfig config = engine::EngineConfig::InMemory();
  config.cacheDir = cache;
  std::vector<uint8_t> pixels;
  DisplayWindow display;
  {
    engine::Engine e(config);
    content::Register(e);
    display.Open(e);
    if (::testing::Test::HasFatalFailure()) return pixels;
    e.scenes().LoadNow(0);
    for (int i = 0; i < 3; ++i) {
      e.Frame(1 / 60.f);
      if (i < 2) display.window->Present();
    }
    int w = 0, h = 0;
    EXPECT_TRUE(display.renderer->ReadScreen(pixels, w, h));
  }
  display.Close();
  return pixels;
}

// Share of colour channels more than a few steps apart.
double Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t off = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (i % 4 != 3 && std::abs(int(a[i]) - int(b[i])) > 2) ++off;
  return double(off) / double(a.size() * 3 / 4);
}

TEST(DisplayGeneratedArt, StoredPicturesDrawAsPaintedOnesAndADamagedOneIsPaintedAgain) {
  if (!displaytest::NeedDisplay()) GTEST_SKIP() << "no DISPLAY: drawing tests need a display";
  const fs::path cache = displaytest::Folder("generated_art");
  const int made = GeneratedCache::makes(), loaded = GeneratedCache::loads();
  const std::vector<uint8_t> painted = HomePanel(cache);
  ASSERT_FALSE(painted.empty());
  const int paintedNow = GeneratedCache::makes() - made;
  EXPECT_GE(paintedNow, 2) << "the button shapes";
  fs::path entry;
  for (const auto& f : fs::directory_iterator(cache / "generated"))
    if (f.path().filename().string().rfind("kit_pill", 0) == 0) entry = f.path();
  ASSERT_FALSE(entry.empty()) << "the button shape is kept in the cache";

  const int loadedFirst = GeneratedCache::loads() - loaded;
  const std::vector<uint8_t> stored = HomePanel(cache);
  EXPECT_EQ(GeneratedCache::makes() - made, paintedNow) << "nothing painted on a later start";
  EXPECT_GE(GeneratedCache::loads() - loaded - loadedFirst, paintedNow);
  EXPECT_LT(Differing(stored, painted), 0.001);

  {
    std::ifstream in(entry, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    bytes[bytes.size() - 100] ^= 0x5a;
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;
  }
  const int damaged = GeneratedCache::damaged();
  const std::vector<uint8_t> repainted = HomePanel(cache);
  EXPECT_EQ(GeneratedCache::damaged(), damaged + 1);
  EXPECT_EQ(GeneratedCache::makes() - made, paintedNow + 1) << "only the damaged one painted";
  EXPECT_LT(Differing(repainted, painted), 0.001);

  // A cache folder that cannot be made (a plain file stands in its way): the pictures are painted
  // and drawn all the same.
  std::ofstream(cache / "plain") << "not a folder";
  const std::vector<uint8_t> unkept = HomePanel(cache / "plain" / "cache");
  EXPECT_LT(Differing(unkept, painted), 0.001);
  std::error_code ec;
  fs::remove_all(cache, ec);
}

}  // namespace
