// The analytics set-up on the engine: the facade on the console, the mirroring switch, one
// persistent instance, the event-file setting, and the game's events from whole runs.
#include "game/analytics_manager_impl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "analytics/analytic_manager.h"
#include "app/autoplay.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/store.h"
#include "game/ball.h"
#include "game/event_file_analytics.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Brindlewood::Analytics::AnalyticManager;
using Brindlewood::Analytics::AnalyticsManagerImpl;
using Brindlewood::Analytics::AnalyticsValue;
using ::testing::Contains;

// Checks how the analytics manager component ties the facade to an engine: console output, the
// optional event file, duplicates, teardown and the events of real play. The set-up and teardown
// tests place managers by hand, while GameEventsTest loads the game scene and lets an autoplay bot
// play it. An event goes from its sender through the facade to the registered systems, where
// Counter or Recorder catches it for the checks. The facade keeps raw pointers and outlives an
// engine, so a test that registers its own system must take it out before that object dies.
class AnalyticsSetupTest : public ::testing::Test {
 protected:
  AnalyticsSetupTest() : engine_(engine::EngineConfig::InMemory()) {
    fs::remove_all(dir_);
    engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine_.scenes().LoadNow(0);
  }
  ~AnalyticsSetupTest() override { fs::remove_all(dir_); }

  // The fields are set in the callback given to AddComponent, not afterwards, because the manager
  // acts on them while it is being created: tests find the facade connected as soon as this
  // returns, with no frame run.
  AnalyticsManagerImpl* Place(bool console, const char* name = "AnalyticsManager") {
    engine::GameObject* o = engine::GameObject::Create(name);
    return o->AddComponent<AnalyticsManagerImpl>([&](AnalyticsManagerImpl& a) {
      a._EnableConsole = console;
      a.eventFileFolder = dir_;
    });
  }

  // Only a path at first, as create is false. The event file test therefore also depends on the
  // folder being made when the file is written.
  fs::path dir_ = test_support::FreshTestFolder("ringfall-analytics-", /*create=*/false);
  engine::Engine engine_;
};

TEST_F(AnalyticsSetupTest, CreationConnectsTheFacadeToTheConsole) {
  Place(true);
  AnalyticManager* facade = AnalyticManager::pInstance();
  ASSERT_NE(facade, nullptr);
  EXPECT_TRUE(facade->consoleLogEnabled());
  engine::LogCapture log;
  facade->LogEvent("level_fail", "percentage", int32_t{40});
  // ElementsAre asks for exactly these two lines in this order, so a repeated or extra line fails
  // the test too.
  EXPECT_THAT(log.lines,
              ::testing::ElementsAre(
                  "E No analytics interface found. Will only log to console if mEnableConsoleLog "
                  "is true",
                  "I Event Logged : level_fail Parameter Name : percentage ParameterValue : 40"));
  EXPECT_EQ(AnalyticsManagerImpl::instance()->eventFile(), nullptr) << "the event file is off";
  EXPECT_TRUE(facade->SystemNames().empty());
}

TEST_F(AnalyticsSetupTest, OneInstanceSurvivesLoadsAndADuplicateLeavesTheFacadeAlone) {
  AnalyticsManagerImpl* first = Place(true);
  engine_.scenes().LoadNow(1);
  EXPECT_EQ(AnalyticsManagerImpl::instance(), first);
  // The second manager asks for the console to be off, so the flag still being on at the end shows
  // that the duplicate never changed the facade. The frame in between lets its removal take
  // effect.
  Place(false, "SecondAnalytics");
  engine_.Run(1);
  EXPECT_EQ(engine::GameObject::Find("SecondAnalytics"), nullptr);
  EXPECT_EQ(AnalyticsManagerImpl::instance(), first);
  EXPECT_TRUE(AnalyticManager::pInstance()->consoleLogEnabled());
}

TEST_F(AnalyticsSetupTest, TheEventFileSettingRegistersTheFileAndFramesFlushIt) {
  // The setting has to be stored before Place, since the event file is expected right after
  // creation.
  engine_.prefs().SetInt(AnalyticsManagerImpl::kAnalyticsFileKey, 1);
  AnalyticsManagerImpl* impl = Place(false);
  ASSERT_NE(impl->eventFile(), nullptr);
  AnalyticManager* facade = AnalyticManager::pInstance();
  EXPECT_THAT(facade->SystemNames(), Contains("EventFile"));
  engine::LogCapture log;
  facade->LogEvent("level_start", "level", int32_t{2});
  facade->LogEvent("ad_request", {"ShowADOnPlay"});
  EXPECT_EQ(log.Count("No analytics interface found"), 0);
  engine_.Run(1);  // the frame hands its batch to the writer
  // The writer works apart from the frame. Without this wait the stream below could find the file
  // missing or incomplete.
  impl->eventFile()->WaitWritten();
  std::ifstream in(dir_ / "events.jsonl");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "level_start");
  // A named parameter is stored as a member of an object, while a plain list of values, as in the
  // next check, is stored as an array.
  EXPECT_EQ(lines[0]["parameters"]["level"], 2);
  EXPECT_EQ(lines[1]["parameters"], nlohmann::json::array({"ShowADOnPlay"}));
  // Destroying the manager takes the file out of the facade.
  engine::Destroy(&impl->gameObject());
  engine_.Run(1);
  EXPECT_TRUE(facade->SystemNames().empty());
}

// The facade outlives the engine; the console connection does not. After the manager goes with its
// engine, events write no line (the engine's console is gone) while the systems registered by
// others stay; the next engine's manager connects the facade again.
TEST(AnalyticsTeardownTest, TheManagerLeavingDisconnectsTheFacadeFromTheConsoleOnly) {
  // Counts an event whichever overload delivers it, so one total is enough to show delivery. It is
  // declared outside both engine scopes because it stays registered from one engine to the next.
  class Counter : public Brindlewood::Analytics::IAnalyticsInterface {
   public:
    std::string pName() const override { return "counter"; }
    void LogEvent(const std::string&) override { ++events; }
    void LogEvent(const std::string&, const std::string&, int32_t) override { ++events; }
    void LogEvent(const std::string&, const std::string&, double) override { ++events; }
    void LogEvent(const std::string&, const std::string&, int64_t) override { ++events; }
    void LogEvent(const std::string&, const std::vector<AnalyticsValue>&) override { ++events; }
    int events = 0;
  } counter;
  auto place = [](bool console) {
    engine::GameObject::Create("AnalyticsManager")
        ->AddComponent<AnalyticsManagerImpl>(
            [&](AnalyticsManagerImpl& a) { a._EnableConsole = console; });
  };
  {
    engine::Engine engine(engine::EngineConfig::InMemory());
    engine.scenes().SetBuildList({{"launcher", [] {}}});
    engine.scenes().LoadNow(0);
    place(true);
    AnalyticManager::pInstance()->AddAnalyticsSystem("counter", &counter);
  }
  AnalyticManager* facade = AnalyticManager::pInstance();
  ASSERT_NE(facade, nullptr);
  EXPECT_FALSE(facade->consoleLogEnabled());
  {
    engine::LogCapture log;
    facade->RemoveAnalyticsSystem("counter", &counter);
    facade->LogEvent("after_the_engine");  // no system: the error callback would speak
    facade->AddAnalyticsSystem("counter", &counter);
    facade->LogEvent("after_the_engine", "level", int32_t{3});
    EXPECT_THAT(log.lines, ::testing::IsEmpty());
  }
  // Two events were sent after the engine ended, but the counter was registered only for the
  // second, hence 1.
  EXPECT_EQ(counter.events, 1) << "a system registered by others still gets the events";
  {
    engine::Engine engine(engine::EngineConfig::InMemory());
    engine.scenes().SetBuildList({{"launcher", [] {}}});
    engine.scenes().LoadNow(0);
    place(false);
    // With the counter gone the next event finds no system, which is what raises the error line.
    // The console switch is off for this manager, so that line comes from the error callback and
    // not from mirroring.
    facade->RemoveAnalyticsSystem("counter", &counter);
    engine::LogCapture log;
    facade->LogEvent("again");
    EXPECT_EQ(log.Count("No analytics interface found"), 1) << "connected again";
  }
}

// A system that records each event as "name", "name param=value" or "name [a,b]".
class Recorder : public Brindlewood::Analytics::IAnalyticsInterface {
 public:
  std::string pName() const override { return "recorder"; }
  void LogEvent(const std::string& e) override { calls.push_back(e); }
  void LogEvent(const std::string& e, const std::string& p, int32_t v) override {
    calls.push_back(e + " " + p + "=" + std::to_string(v));
  }
  void LogEvent(const std::string& e, const std::string& p, double v) override {
    // std::to_string prints a double with six decimals, so 0.5 is recorded as "name
    // param=0.500000".
    calls.push_back(e + " " + p + "=" + std::to_string(v));
  }
  void LogEvent(const std::string& e, const std::string& p, int64_t v) override {
    calls.push_back(e + " " + p + "=" + std::to_string(v));
  }
  void LogEvent(const std::string& e, const std::vector<AnalyticsValue>& list) override {
    std::string text = e + " [";
    // The comma goes before each value except the first: 1 and 2 give "name [1,2]", and an empty
    // list gives "name []".
    for (size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + list[i].ToString();
    calls.push_back(text + "]");
  }
  std::vector<std::string> calls;
};

// The real game scene played by the autoplay bot, with a recorder registered in the facade.
class GameEventsTest : public ::testing::Test {
 protected:
  // The score and the random seed are static and could carry over from an earlier test, so they
  // are set before the scene loads, as is the level. The recorder joins after the load, when the
  // facade must exist, so events sent during the load are not recorded.
  GameEventsTest() : engine_(engine::EngineConfig::InMemory()) {
    engine::Screen::SetSize(540, 960);
    content::Register(engine_);
    game::mc::score = 0;
    engine::Random::Seed(0);
    engine_.prefs().SetInt("currentLevel", 0);
    engine_.scenes().LoadNow(1);
    AnalyticManager::pInstance()->AddAnalyticsSystem("recorder", &recorder_);
  }
  // Runs while recorder_ and engine_ are still alive, so the facade drops its pointer before the
  // recorder is destroyed.
  ~GameEventsTest() override {
    engine_.SetInputSource(nullptr);
    if (AnalyticManager* f = AnalyticManager::pInstance())
      f->RemoveAnalyticsSystem("recorder", &recorder_);
  }
  // Lets the bot for `mode` play until done() holds, for at most 3600 frames, which is 60 seconds
  // of 1/60 s steps. Reaching the limit is not reported, so callers must check the outcome
  // themselves. The engine is given a raw pointer to the local bot, so the source is cleared
  // before the bot goes.
  template <class Done>
  void Play(const char* mode, Done done) {
    auto bot = app::MakeAutoplay(mode);
    engine_.SetInputSource(bot.get());
    for (int f = 0; f < 3600 && !done(); ++f) engine_.Frame(1.f / 60.f);
    engine_.SetInputSource(nullptr);
  }
  // rfind from position 0 can match only at the start, so "level_fail" finds "level_fail
  // percentage=40" but not a name that merely contains it.
  bool Has(const std::string& prefix) const {
    for (const std::string& c : recorder_.calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
  Recorder recorder_;
  engine::Engine engine_;
};

TEST_F(GameEventsTest, AWonRunSendsStartWinAndTheFinishAdRequest) {
  // The stored level rising from 0 to 1 ends the play. The events checked below still carry 0, the
  // level that was played.
  Play("win", [] { return engine::Prefs::GetInt("currentLevel") >= 1; });
  // The ball passes many platforms on the way down; the run started once.
  EXPECT_EQ(std::count(recorder_.calls.begin(), recorder_.calls.end(), "level_start level=0"), 1);
  EXPECT_THAT(recorder_.calls, Contains("level_win level=0"));
  EXPECT_THAT(recorder_.calls, Contains("ad_request [ShowADOnFinish]"));
  EXPECT_FALSE(Has("level_fail"));
}

TEST_F(GameEventsTest, ALostRunSendsTheFailWithItsPercentageAndARevive) {
  Play("lose", [this] { return Has("level_fail"); });
  ASSERT_TRUE(Has("level_fail percentage="));
  // The assertion above guarantees a match to dereference. From "level_fail percentage=40" the
  // text after the equals sign, "40", is then parsed.
  const std::string fail =
      *std::find_if(recorder_.calls.begin(), recorder_.calls.end(),
                    [](const std::string& c) { return c.rfind("level_fail", 0) == 0; });
  const int percent = std::stoi(fail.substr(fail.find('=') + 1));
  EXPECT_GE(percent, 0);
  EXPECT_LE(percent, 100);
  // No frame runs after this call, so the revive event has to be sent within it.
  game::mc::Instance()->Revive();
  EXPECT_THAT(recorder_.calls, Contains("revive level=0"));
}

}  // namespace
