// The generated cache: what was stored loads back under its key and version, another version
// finds nothing, and a damaged entry (cut short, a changed byte, not an entry at all) is
// reported, removed and made again by LoadOrMake.
#include "engine/core/generated_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::GeneratedCache;

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
  return b;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(GeneratedCache, StoredBytesLoadUnderTheirKeyAndVersionOnly) {
  const GeneratedCache cache(test_support::FreshTestFolder("rf_generated_"));
  const auto picture = Bytes(4096, 3);
  EXPECT_FALSE(cache.Load("kit_tower_240x300", 7));
  ASSERT_TRUE(cache.Store("kit_tower_240x300", 7, picture));
  EXPECT_EQ(cache.Load("kit_tower_240x300", 7), picture);
  EXPECT_FALSE(cache.Load("kit_tower_240x300", 8)) << "another version of the generator";
  EXPECT_FALSE(cache.Load("kit_pill", 7)) << "another key";
  // An empty entry is an entry too.
  ASSERT_TRUE(cache.Store("empty", 1, {}));
  EXPECT_EQ(cache.Load("empty", 1), std::vector<uint8_t>());
}

TEST(GeneratedCache, ADamagedEntryIsReportedRemovedAndMadeAgain) {
  const GeneratedCache cache(test_support::FreshTestFolder("rf_generated_"));
  const auto good = Bytes(1000, 11);
  struct Damage {
    const char* what;
    std::string (*apply)(std::string);
  };
  const Damage damages[] = {
      {"cut short", [](std::string b) { return b.substr(0, b.size() - 10); }},
      {"a changed byte", [](std::string b) { return b[b.size() / 2] ^= 0x40, b; }},
      {"shorter than a header", [](std::string b) { return b.substr(0, 9); }},
      {"not an entry", [](std::string) { return std::string(200, 'x'); }},
      {"a length past the end",
       [](std::string b) { return b[12] = char(0xff), b[13] = char(0x7f), b; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(cache.Store("kit_disc", 2, good));
    const fs::path file = cache.FileOf("kit_disc");
    WriteAll(file, d.apply(ReadAll(file)));
    engine::LogCapture log;
    const int damagedBefore = GeneratedCache::damaged(), madeBefore = GeneratedCache::makes();
    int made = 0;
    EXPECT_EQ(cache.LoadOrMake("kit_disc", 2, [&] { return ++made, good; }), good);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(GeneratedCache::damaged(), damagedBefore + 1);
    EXPECT_EQ(GeneratedCache::makes(), madeBefore + 1);
    EXPECT_EQ(log.Count("is damaged"), 1);
    // What was made again is stored again and loads at the next start.
    EXPECT_EQ(cache.Load("kit_disc", 2), good);
  }
}

// LoadOrMake hands what it made to the cache's writer thread: any cache of that folder loads it
// at once (waiting for the write), and a folder that cannot be written costs one warning and a
// new make next time, never the made bytes.
TEST(GeneratedCache, WhatLoadOrMakeMadeIsWrittenInTheBackground) {
  const fs::path dir = test_support::FreshTestFolder("rf_generated_");
  const auto tune = Bytes(300000, 5);
  int made = 0;
  auto make = [&] { return ++made, tune; };
  EXPECT_EQ(GeneratedCache(dir).LoadOrMake("kit_bgm", 3, make), tune);
  EXPECT_EQ(GeneratedCache(dir).Load("kit_bgm", 3), tune) << "a later start finds it";
  EXPECT_EQ(GeneratedCache(dir).LoadOrMake("kit_bgm", 3, make), tune);
  EXPECT_EQ(made, 1);

  WriteAll(dir / "file", "a plain file");
  const GeneratedCache blocked(dir / "file" / "generated");
  engine::LogCapture log;
  EXPECT_EQ(blocked.LoadOrMake("kit_bgm", 3, make), tune);
  GeneratedCache::FinishStores();
  EXPECT_EQ(log.Count("cannot write"), 1);
  EXPECT_EQ(blocked.LoadOrMake("kit_bgm", 3, make), tune);
  EXPECT_EQ(made, 3);
}

TEST(GeneratedCache, WithoutAFolderOrWithAKeyThatIsNoPlainNameNothingIsKept) {
  const GeneratedCache none;
  EXPECT_FALSE(none.Store("kit_disc", 1, Bytes(10, 1)));
  int made = 0;
  none.LoadOrMake("kit_disc", 1, [&] { return ++made, Bytes(10, 1); });
  none.LoadOrMake("kit_disc", 1, [&] { return ++made, Bytes(10, 1); });
  EXPECT_EQ(made, 2);

  const fs::path dir = test_support::FreshTestFolder("rf_generated_");
  const GeneratedCache cache(dir / "generated");
  engine::LogCapture log;
  for (const char* key : {"../prefs", "a/b", "", "kit disc"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(cache.Store(key, 1, Bytes(10, 1)));
    EXPECT_FALSE(cache.Load(key, 1));
  }
  EXPECT_FALSE(fs::exists(dir / "prefs.bin"));
  EXPECT_GE(log.Count("is not a plain name"), 4);
}

TEST(GeneratedCache, TheEnginesCacheLivesInItsCacheFolder) {
  const fs::path dir = test_support::FreshTestFolder("rf_generated_");
  engine::EngineConfig config = engine::EngineConfig::InMemory();
  config.cacheDir = dir;
  {
    engine::Engine e(config);
    EXPECT_EQ(GeneratedCache::OfCurrentEngine().folder(), dir / "generated");
  }
  engine::Engine bare(engine::EngineConfig::InMemory());
  EXPECT_TRUE(GeneratedCache::OfCurrentEngine().folder().empty());
}

}  // namespace
