// The preference store against damaged and extreme files, refused values and a disk that stops
// taking writes: every case says what is logged, what is read and that no stored value is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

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
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  nlohmann::json Json() const { return nlohmann::json::parse(Read(file())); }
  fs::path dir_;
};
}  // namespace

// Files with values the store cannot hold: each is reported at load, reads give the fallback
// (with a line), and the value goes back to the file as it was written while other keys are
// written.
TEST_F(StoreFaultTest, ValuesTheStoreCannotHoldAreReportedReadAsTheFallbackAndKept) {
  struct Case {
    const char* what;
    std::string json;     // the value of "currentLevel" in the file
    const char* line;     // part of the warning at load, or of the warning at the read
    std::string written;  // how it is written back (as read, without white space between tokens)
  };
  const std::vector<Case> cases = {
      {"integer past 32 bits", "4294967299", "is not a 32-bit integer", "4294967299"},
      {"negative integer past 32 bits", "-9223372036854775808", "is not a 32-bit integer",
       "-9223372036854775808"},
      {"unsigned past 63 bits", "18446744073709551615", "is not a 32-bit integer",
       "18446744073709551615"},
      {"integer past 64 bits", "123456789012345678901234567890", "is not a 32-bit integer",
       "123456789012345678901234567890"},
      {"float past float range", "1e39", "outside the float range", "1e39"},
      {"a number past double range", "1e999", "outside the float range", "1e999"},
      {"a negative one", "-1E+999", "outside the float range", "-1E+999"},
      {"a text where a number is read", "\"3\"", "does not hold an integer", "\"3\""},
      {"a real where an integer is read", "3.5", "does not hold an integer", "3.5"},
      {"null", "null", "which is null", "null"},
      {"a flag", "true", "which is true or false", "true"},
      {"a list", "[1, 2]", "which is a list", "[1,2]"},
      {"a list of numbers no parser type holds", "[1e999, 123456789012345678901234567890]",
       "which is a list", "[1e999,123456789012345678901234567890]"},
      {"an object", "{\"level\": 3}", "which is an object", "{\"level\":3}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("{\"bestScore\": 12, \"currentLevel\": " + c.json + "}");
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
    EXPECT_EQ(Read(file()), "{\n \"bestScore\": 13,\n \"currentLevel\": " + c.written + "\n}\n")
        << "kept as it was written";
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

// What the store writes is what it read, for every value it holds: texts with escapes and
// characters beyond ASCII, the float and int extremes, and a file that starts with a
// byte-order mark or gives a key twice (the last one counts).
TEST_F(StoreFaultTest, ReadableValuesComeBackAsTheyWereStored) {
  Write("\xef\xbb\xbf{\"t\": \"a\\\"b\\\\c\\n\\u00e9\\ud83c\\udfb2\\/\", \"f\": -3.4028234663852886e+38, "
        "\"i\": -2147483648, \"j\": 2147483647, \"d\": 1, \"d\": 2, \"z\": -0, \"s\": 1e-3}");
  LogCapture log;
  PrefStore store(file());
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  EXPECT_EQ(store.GetString("t"), "a\"b\\c\n\xc3\xa9\xf0\x9f\x8e\xb2/");
  EXPECT_EQ(store.GetFloat("f"), -FLT_MAX);
  EXPECT_EQ(store.GetInt("i"), INT_MIN);
  EXPECT_EQ(store.GetInt("j"), INT_MAX);
  EXPECT_EQ(store.GetInt("d"), 2);
  EXPECT_EQ(store.GetInt("z", 5), 0);
  EXPECT_EQ(store.GetFloat("s"), 1e-3f);
  store.SetInt("new", 1);
  ASSERT_TRUE(store.Flush());
  PrefStore again(file());
  EXPECT_EQ(again.values(), store.values());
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
      {"a leading zero", "{\"currentLevel\": 03}", "not JSON"},
      {"a number without digits after its point", "{\"currentLevel\": 3.}", "not JSON"},
      {"an exponent without digits", "{\"currentLevel\": 3e}", "not JSON"},
      {"a comma before the end", "{\"currentLevel\": [3,]}", "not JSON"},
      {"a lone surrogate", "{\"name\": \"\\ud800\"}", "not JSON"},
      {"a line feed inside a text", "{\"name\": \"a\nb\"}", "not JSON"},
      {"text after the object", "{\"currentLevel\": 3} {}", "not JSON"},
      {"two values", "{\"currentLevel\": 3 4}", "not JSON"},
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

// What is at the file's name but is no file of the store (a link, a pipe) is set aside like a
// damaged file, never followed or waited on; a name aside taken by anything goes to the next.
TEST_F(StoreFaultTest, LinksAndSpecialFilesAreSetAsideWithoutFollowingOrWaiting) {
  const fs::path outside = dir_ / "outside.json";
  const std::string outsideText = "{\"currentLevel\": 9}";
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* line;
    fs::path asideAt;
  };
  const fs::path second = aside().string() + ".1";
  const std::vector<Case> cases = {
      {"a link to a store elsewhere", [&] { fs::create_symlink(outside, file()); },
       "is a symbolic link", aside()},
      {"a dangling link", [&] { fs::create_symlink(dir_ / "nowhere", file()); },
       "is a symbolic link", aside()},
      {"a pipe (a read would wait for a writer for ever)",
       [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0); }, "is not a regular file", aside()},
      {"a damaged file, with a folder at the first name aside",
       [&] {
         Write("{\"currentLevel\": 3");
         fs::create_directories(aside() / "inside");
       },
       "not JSON", second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(outside) << outsideText;
    c.make();
    LogCapture log;
    {
      PrefStore store(file());
      EXPECT_TRUE(store.values().empty());
      EXPECT_EQ(log.Count(c.line), 1);
      EXPECT_EQ(log.Count("kept as " + c.asideAt.string() + ";"), 1);
      EXPECT_TRUE(store.writable());
      store.SetInt("currentLevel", 1);
      EXPECT_TRUE(store.Flush());
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.asideAt)));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file()))) << "a file of its own now";
    EXPECT_EQ(Json()["currentLevel"], 1);
    EXPECT_EQ(Read(outside), outsideText) << "nothing was written through the link";
    fs::remove_all(aside());
    fs::remove_all(second);
    fs::remove(file());
  }
}

// Writing never follows a link: one at the temporary name or at the file itself is replaced by
// a file of the store's own, and what it pointed to stays as it was.
TEST_F(StoreFaultTest, WritesNeverFollowALinkOutOfTheFolder) {
  const fs::path outside = dir_ / "outside.txt";
  for (const char* name : {"prefs.json.tmp", "prefs.json"}) {
    SCOPED_TRACE(name);
    PrefStore store(file());
    std::ofstream(outside) << "not ours";
    fs::remove(file());
    fs::create_symlink(outside, dir_ / name);
    store.SetInt("currentLevel", 5);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(Read(outside), "not ours");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "prefs.json.tmp")));
    EXPECT_EQ(Json()["currentLevel"], 5);
    fs::remove(file());
  }
}

// Values the store only keeps never stop the game's own from being saved: when they take the
// file past its limit, the whole file is kept aside (one line) and the store goes on without
// them, whether that shows when the file is written or when a new value is stored.
TEST_F(StoreFaultTest, KeptValuesTooBigToWriteGoAsideAndTheGamesKeysAreSaved) {
  // Many small kept values written tightly: written one a line, they no longer fit.
  std::string tight = "{\"currentLevel\":4";
  for (int i = 0; tight.size() + 100 < PrefStore::kMaxFileBytes; ++i)
    tight += ",\"" + std::to_string(i) + std::string(60, 'k') + "\":[]";
  tight += "}";
  // One large kept list that fits, with no room left for a large new text.
  std::string zeros = "{\"currentLevel\": 4, \"zeros\": [";
  for (size_t i = 0; i < PrefStore::kMaxFileBytes / 4; ++i) zeros += "0,";
  zeros += "0]}";
  struct Case {
    const char* what;
    std::string file;
    std::function<bool(PrefStore&)> change;
  };
  const std::vector<Case> cases = {
      {"at the write", tight, [](PrefStore& s) { return s.SetInt("currentLevel", 5); }},
      {"at a set", zeros,
       [](PrefStore& s) {
         return s.SetInt("currentLevel", 5) &&
                s.SetString("name", std::string(PrefStore::kMaxFileBytes * 2 / 3, 'n'));
       }},
  };
  // A large kept list alone is written as it was read, as small as it came.
  {
    Write(zeros);
    PrefStore store(file());
    store.SetInt("currentLevel", 3);
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(fs::exists(aside()));
    EXPECT_EQ(store.keptValues().size(), 1u);
    EXPECT_LT(fs::file_size(file()), zeros.size() + 20);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file);
    LogCapture log;
    {
      PrefStore store(file());
      EXPECT_EQ(store.GetInt("currentLevel"), 4);
      EXPECT_FALSE(store.keptValues().empty());
      EXPECT_TRUE(c.change(store));
      EXPECT_TRUE(store.Flush());
      EXPECT_FALSE(store.saveFailed());
      EXPECT_TRUE(store.keptValues().empty());
    }
    EXPECT_EQ(log.Count("the whole file is kept as " + aside().string()), 1);
    EXPECT_EQ(log.Count("not written"), 0);
    EXPECT_EQ(Read(aside()), c.file) << "every kept value is in the copy";
    EXPECT_EQ(Json()["currentLevel"], 5);
    EXPECT_LE(fs::file_size(file()), PrefStore::kMaxFileBytes);
    // The next start is clean.
    LogCapture next;
    PrefStore again(file());
    EXPECT_EQ(again.GetInt("currentLevel"), 5);
    EXPECT_TRUE(next.lines.empty());
    fs::remove(aside());
    fs::remove(file());
  }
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
    // Every name aside is taken.
    std::ofstream(aside()).put('x');
    for (int n = 1; n <= 999; ++n) std::ofstream(aside().string() + "." + std::to_string(n)).put('x');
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
