// The preference store against damaged and extreme files, refused values and a disk that stops
// taking writes: every case says what is logged, what is read and that no stored value is lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/store.h"
#include "tests/support/test_folder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class StoreFaultTest : public ::testing::Test {
 protected:
  StoreFaultTest() { dir_ = test_support::FreshTestFolder("ringfall-store-faults-"); }
  ~StoreFaultTest() override { fs::remove_all(dir_); }
  fs::path file() const { return dir_ / PrefStore::kFileName; }
  fs::path aside() const { return dir_ / (std::string(PrefStore::kFileName) + ".damaged"); }
  void Write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  nlohmann::json Json() const { return nlohmann::json::parse(Read(file())); }
  fs::path dir_;
};
}  // namespace

// Files with values the store cannot hold: each is reported at load, reads give the fallback
// (with a line), and the value goes back to the file unchanged while other keys are written.
TEST_F(StoreFaultTest, ValuesTheStoreCannotHoldAreReportedReadAsTheFallbackAndKept) {
  struct Case {
    const char* what;
    std::string json;  // the value of "currentLevel" in the file
    const char* line;  // part of the warning at load, or of the warning at the read
  };
  const std::vector<Case> cases = {
      {"integer past 32 bits", "4294967299", "is not a 32-bit integer"},
      {"negative integer past 32 bits", "-9223372036854775808", "is not a 32-bit integer"},
      {"unsigned past 63 bits", "18446744073709551615", "is not a 32-bit integer"},
      {"float past float range", "1e39", "outside the float range"},
      {"a text where a number is read", "\"3\"", "does not hold an integer"},
      {"a real where an integer is read", "3.5", "does not hold an integer"},
      {"null", "null", "which is null"},
      {"a flag", "true", "which is true or false"},
      {"a list", "[1, 2]", "which is a list"},
      {"an object", "{\"level\": 3}", "which is an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("{\"bestScore\": 12, \"currentLevel\": " + c.json + "}");
    const nlohmann::json original = Json()["currentLevel"];
    LogCapture log;
    {
      PrefStore store(file());
      EXPECT_TRUE(store.HasKey("currentLevel"));
      EXPECT_EQ(store.GetInt("currentLevel", -1), -1);
      EXPECT_EQ(store.GetInt("currentLevel", -1), -1);
      EXPECT_EQ(log.Count(c.line), 1) << "one line, not one per read";
      EXPECT_EQ(store.GetInt("bestScore"), 12) << "the other values load";
      store.SetInt("bestScore", 13);
      ASSERT_TRUE(store.Flush());
    }
    EXPECT_FALSE(fs::exists(aside())) << "not a damaged file";
    EXPECT_EQ(Json()["currentLevel"], original) << "kept as it was";
    EXPECT_EQ(Json()["bestScore"], 13);
    // Once the game writes the key itself, its value replaces the kept one.
    {
      PrefStore store(file());
      store.SetInt("currentLevel", 2);
      ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(Json()["currentLevel"], 2);
    fs::remove(file());
  }
}

// Files that are no store at all: moved aside, reported once, and the store starts empty.
TEST_F(StoreFaultTest, DamagedFilesAreSetAsideWithTheirContentAndTheStoreStartsEmpty) {
  struct Case {
    const char* what;
    std::string content;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"cut short", "{\"currentLevel\": 3", "not JSON"},
      {"a list", "[1, 2]", "not a JSON object"},
      {"binary", std::string("\x01\x02garbage\xff", 11), "not JSON"},
      {"invalid UTF-8 in a text", "{\"name\": \"\xff\"}", "not JSON"},
      {"empty", "", "not JSON"},
      {"NaN", "{\"musicVolume\": NaN}", "not JSON"},
      {"infinity", "{\"musicVolume\": -Infinity}", "not JSON"},
      {"a number past double range", "{\"musicVolume\": 1e999}", "not JSON"},
      {"nested past the limit", std::string(5000, '[') + std::string(5000, ']'), "nested"},
      {"larger than the limit", "{\"pad\": \"" + std::string(PrefStore::kMaxFileBytes, 'x') + "\"}",
       "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.content);
    LogCapture log;
    {
      PrefStore store(file());
      EXPECT_TRUE(store.values().empty());
      EXPECT_EQ(log.Count(c.line), 1);
      EXPECT_EQ(log.Count("kept as " + aside().string()), 1);
      EXPECT_TRUE(store.writable());
      store.SetInt("currentLevel", 1);
      EXPECT_TRUE(store.Flush());
    }
    EXPECT_EQ(Read(aside()), c.content) << "the damaged content is kept, not lost";
    EXPECT_EQ(Json()["currentLevel"], 1);
    fs::remove(aside());
    fs::remove(file());
  }
}

// Each damaged file goes aside under a name of its own: an older damaged copy is never replaced.
TEST_F(StoreFaultTest, AnOlderDamagedCopyIsNeverReplaced) {
  const std::string older = "{\"currentLevel\": 3", newer = "{\"currentLevel\": 4";
  const fs::path second = dir_ / (std::string(PrefStore::kFileName) + ".damaged.1");
  Write(older);
  { PrefStore store(file()); }
  Write(newer);
  LogCapture log;
  { PrefStore store(file()); }
  EXPECT_EQ(log.Count("kept as " + second.string() + ";"), 1);
  EXPECT_EQ(Read(aside()), older);
  EXPECT_EQ(Read(second), newer);
}

// A file that cannot be read, or a damaged one that cannot be moved aside, is never written over.
TEST_F(StoreFaultTest, AFileThatCannotBeReadOrMovedAsideIsNeverWrittenOver) {
  {
    fs::create_directories(file() / "inside");  // a folder where the file should be
    LogCapture log;
    PrefStore store(file());
    EXPECT_EQ(log.Count("cannot be read"), 1);
    EXPECT_EQ(log.Count("will not write over it"), 1);
    EXPECT_FALSE(store.writable());
    store.SetInt("currentLevel", 4);
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.saveFailed());
    EXPECT_TRUE(fs::is_directory(file() / "inside"));
    fs::remove_all(file());
  }
  {
    Write("{\"currentLevel\": 3");
    fs::create_directories(aside() / "inside");  // the name aside is taken by a folder
    LogCapture log;
    PrefStore store(file());
    EXPECT_EQ(log.Count("could not be moved aside"), 1);
    EXPECT_EQ(log.Count("kept as"), 0) << "never claims it was kept aside";
    store.SetInt("currentLevel", 4);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(Read(file()), "{\"currentLevel\": 3") << "the damaged file stays as it was";
  }
}

// Values that no file could hold are refused at the door, and nothing that was stored is lost.
TEST_F(StoreFaultTest, RefusedValuesLeaveTheStoreAndItsFileAsTheyWere) {
  struct Case {
    const char* what;
    std::function<bool(PrefStore&)> set;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"text with invalid UTF-8", [](PrefStore& s) { return s.SetString("name", "\xff"); },
       "not valid UTF-8"},
      {"text with a cut-off sequence", [](PrefStore& s) { return s.SetString("name", "caf\xc3"); },
       "not valid UTF-8"},
      {"text with an encoded surrogate",
       [](PrefStore& s) { return s.SetString("name", "\xed\xa0\x80"); }, "not valid UTF-8"},
      {"an overlong slash", [](PrefStore& s) { return s.SetString("name", "\xc0\xaf"); },
       "not valid UTF-8"},
      {"key with invalid UTF-8", [](PrefStore& s) { return s.SetInt("level\xfe", 1); },
       "keys must be valid UTF-8"},
      {"nan", [](PrefStore& s) { return s.SetFloat("volume", std::nanf("")); }, "nan"},
      {"infinity", [](PrefStore& s) { return s.SetFloat("volume", INFINITY); }, "infinite"},
      {"float overflow", [](PrefStore& s) { return s.SetFloat("volume", FLT_MAX * 10.f); },
       "infinite"},
      {"a text past the size limit",
       [](PrefStore& s) { return s.SetString("pad", std::string(PrefStore::kMaxFileBytes, 'x')); },
       "limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      PrefStore store(file());
      store.SetString("name", "Ball");
      store.SetFloat("volume", 0.5f);
      ASSERT_TRUE(store.Flush());
    }
    const std::string before = Read(file());
    LogCapture log;
    {
      PrefStore store(file());
      EXPECT_FALSE(c.set(store));
      EXPECT_EQ(log.Count(c.line), 1);
      EXPECT_EQ(log.lines.back().substr(0, 2), "E ");
      EXPECT_EQ(store.GetString("name"), "Ball");
      EXPECT_EQ(store.GetFloat("volume"), 0.5f);
      EXPECT_TRUE(store.Flush());
    }
    EXPECT_EQ(Read(file()), before);
    PrefStore reread(file());
    EXPECT_EQ(reread.GetString("name"), "Ball") << "the next start finds the file whole";
    fs::remove(file());
  }
  // Valid multi-byte texts are taken as they are.
  PrefStore store(file());
  EXPECT_TRUE(store.SetString("名字", "进入游戏 \xf0\x9f\x8e\xb2"));
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(PrefStore(file()).GetString("名字"), "进入游戏 \xf0\x9f\x8e\xb2");
}

// A disk that stops taking writes: one line when it starts, one when it is back, no value lost.
TEST_F(StoreFaultTest, WritingThatFailsIsReportedOnceAndOnceMoreWhenItWorksAgain) {
  PrefStore store(file());
  store.SetInt("currentLevel", 1);
  ASSERT_TRUE(store.Flush());
  fs::create_directories(dir_ / "prefs.json.tmp" / "x");  // every write now fails
  LogCapture log;
  for (int frame = 0; frame < 3000; ++frame) {
    store.SetInt("currentLevel", 2 + frame % 5);
    store.FrameFlush();
  }
  EXPECT_EQ(log.Count("could not write preferences file"), 1);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(store.saveFailed());
  EXPECT_EQ(Json()["currentLevel"], 1) << "the old file is kept whole";
  fs::remove_all(dir_ / "prefs.json.tmp");
  for (int frame = 0; frame <= PrefStore::kRetryFrames; ++frame) store.FrameFlush();
  EXPECT_EQ(log.Count("is written again"), 1);
  EXPECT_FALSE(store.saveFailed());
  EXPECT_EQ(Json()["currentLevel"], store.GetInt("currentLevel"));
}

// A large store is written by the background writer; Flush waits for it, nothing goes back.
TEST_F(StoreFaultTest, ALargeStoreIsWrittenOffTheFrameAndFlushWaitsForIt) {
  PrefStore store(file());
  store.SetString("pad", std::string(PrefStore::kBackgroundWriteBytes, 'x'));
  for (int i = 0; i < 200; ++i) {
    store.SetInt("counter", i);
    store.FrameFlush();
    if (fs::exists(file())) {
      // Whatever is on disk at any moment is a whole store.
      auto on = Json();
      EXPECT_LE(on["counter"].get<int>(), i);
    }
  }
  ASSERT_TRUE(store.Flush());
  EXPECT_EQ(Json()["counter"], 199);
  EXPECT_FALSE(store.dirty());
}
