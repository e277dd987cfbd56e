// The preference store: persistence across restarts, delete-all, damaged files, crash safety.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "tests/support/test_folder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() { dir_ = test_support::FreshTestFolder("ringfall-store-"); }
  ~StoreTest() override { fs::remove_all(dir_); }
  fs::path file() const { return dir_ / PrefStore::kFileName; }
  fs::path dir_;
};
}  // namespace

TEST_F(StoreTest, ValuesSurviveARestartOfTheProcess) {
  {
    Engine engine(EngineConfig::InFolder(dir_));
    Prefs::SetInt("currentLevel", 3);
    Prefs::SetFloat("volume", 0.25f);
    Prefs::SetString("PellamKit_Cohort", "Base");
    engine.Frame(1 / 60.f);  // flushed at the end of a frame that changed it
    EXPECT_TRUE(fs::exists(file()));
    Prefs::SetInt("late", 1);  // flushed at exit
  }
  Engine engine(EngineConfig::InFolder(dir_));
  EXPECT_EQ(Prefs::GetInt("currentLevel"), 3);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetString("PellamKit_Cohort"), "Base");
  EXPECT_EQ(Prefs::GetInt("late"), 1);
  EXPECT_EQ(Prefs::GetInt("absent"), 0);
  EXPECT_EQ(Prefs::GetInt("absent", 7), 7);
  EXPECT_EQ(Prefs::GetInt("PellamKit_Cohort", 5), 5) << "a text value read as an integer";
}

// Setting a value the store already holds changes nothing the file would say: the file is not
// written again (a start that sets its switches costs no write). A new value, of any kind, is.
TEST_F(StoreTest, SettingTheValueItHoldsWritesNothing) {
  const std::string asWritten = "{\"BGM_TYPE\": 1, \"volume\": 0.0, \"name\": \"a\"}";
  std::ofstream(file()) << asWritten;
  auto read = [&] {
    std::ifstream in(file());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  Engine engine(EngineConfig::InFolder(dir_));
  Prefs::SetInt("BGM_TYPE", 1);
  Prefs::SetFloat("volume", 0.f);
  Prefs::SetString("name", "a");
  engine.Frame(1 / 60.f);
  EXPECT_EQ(read(), asWritten);
  struct Change {
    const char* what;
    void (*set)();
  };
  const Change changes[] = {
      {"another kind", [] { Prefs::SetString("BGM_TYPE", "1"); }},
      {"another integer", [] { Prefs::SetInt("BGM_TYPE", 0); }},
      {"a float of another sign", [] { Prefs::SetFloat("volume", -0.f); }},
      {"another text", [] { Prefs::SetString("name", "b"); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    std::ofstream(file()) << asWritten;
    c.set();
    engine.Frame(1 / 60.f);
    EXPECT_NE(read(), asWritten);
  }
}

TEST_F(StoreTest, DeleteKeyAndDeleteAllPersist) {
  {
    Engine engine(EngineConfig::InFolder(dir_));
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    Prefs::SetInt("c", 3);
    engine.Frame(1 / 60.f);
    Prefs::DeleteKey("a");
    EXPECT_FALSE(Prefs::HasKey("a"));
    engine.Frame(1 / 60.f);
  }
  {
    Engine engine(EngineConfig::InFolder(dir_));
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteAll();
    engine.Frame(1 / 60.f);
  }
  Engine engine(EngineConfig::InFolder(dir_));
  EXPECT_FALSE(Prefs::HasKey("b"));
  EXPECT_FALSE(Prefs::HasKey("c"));
}

TEST_F(StoreTest, ADamagedFileIsSetAsideReportedOnceAndTheStoreStartsEmpty) {
  // (A value of a kind the store cannot hold is no damage: it is kept, see store_faults_test.)
  for (const char* damage : {"{\"currentLevel\": 3", "[1, 2]", "\x01\x02garbage"}) {
    std::ofstream(file(), std::ios::binary) << damage;
    LogCapture log;
    {
      Engine engine(EngineConfig::InFolder(dir_));
      EXPECT_FALSE(Prefs::HasKey("currentLevel")) << damage;
      EXPECT_EQ(log.Count("damaged"), 1) << damage;
      EXPECT_EQ(log.lines.at(0).substr(0, 2), "W ");
    }
    fs::path aside = file();
    aside += ".damaged";
    ASSERT_TRUE(fs::exists(aside)) << damage;
    std::ifstream in(aside, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, damage) << "the damaged content is kept, not lost";
    fs::remove(aside);
    fs::remove(file());
  }
}

TEST_F(StoreTest, AProcessKilledWhileWritingLeavesTheOldOrTheNewContent) {
  // A child rewrites the store as fast as it can; it is killed at a few different moments.
  for (int round = 0; round < 8; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PrefStore store(file());
      for (int i = 0;; ++i) {
        store.SetInt("counter", i);
        store.SetString("padding", std::string(static_cast<size_t>(2000 + (i % 7) * 500), 'x'));
        store.Flush();
      }
    }
    ::usleep(static_cast<useconds_t>(3000 + round * 2500));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    LogCapture log;
    PrefStore reread(file());
    EXPECT_EQ(log.Count("damaged"), 0) << "round " << round;
    if (fs::exists(file())) {
      EXPECT_TRUE(reread.HasKey("counter")) << "round " << round;
      EXPECT_GE(reread.GetString("padding").size(), 2000u);
    }
  }
}

TEST_F(StoreTest, DataFolderFollowsTheOverrideThenTheEnvironment) {
  EXPECT_EQ(PrefStore::DataFolder("game", "/x/y"), fs::path("/x/y"));
  ::setenv("RINGFALL_DATA_DIR", "/from/env", 1);
  EXPECT_EQ(PrefStore::DataFolder("game"), fs::path("/from/env"));
  ::unsetenv("RINGFALL_DATA_DIR");
  ::setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(PrefStore::DataFolder("game"), fs::path("/xdg/game"));
  // The folder name is the game's, given through the engine's configuration; without one the
  // engine has no folder of its own.
  EXPECT_EQ(PrefStore::DataFolder(""), fs::path());
}
