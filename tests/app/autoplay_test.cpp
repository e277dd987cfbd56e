// The whole game scene played by the autoplay bot through pointer events only: "win" clears the
// first level without a fail, "lose" lands on a hazard and restarts.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "adkit/qx_pause_panel_manager.h"
#include "app/notice_watch.h"
#include "adkit/tip_timer.h"
#include "content/content.h"
#include "content/kit_objects.h"
#include "content/notices.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/store.h"
#include "game/ball.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/column.h"

namespace {

class AutoplayTest : public ::testing::Test {
 protected:
  AutoplayTest() : engine_(engine::EngineConfig::InMemory()) {
    engine::Screen::SetSize(540, 960);
    content::Register(engine_);
    game::mc::score = 0;
    engine::Random::Seed(0);
    engine_.prefs().SetInt("currentLevel", 0);
    engine_.scenes().LoadNow(1);
  }
  ~AutoplayTest() override { engine_.SetInputSource(nullptr); }

  // Runs up to `frames` frames; stops early when `done` holds. Counts the frames on which the
  // restart menu (a failed run) was showing.
  template <class Done>
  int Play(int frames, int& failedFrames, Done done) {
    failedFrames = 0;
    for (int f = 0; f < frames; ++f) {
      engine_.Frame(1.f / 60.f);
      if (game::mc* m = game::mc::Instance())
        if (m->restartMenu && m->restartMenu->activeSelf()) ++failedFrames;
      if (done()) return f + 1;
    }
    return frames;
  }

  engine::Engine engine_;
};

TEST_F(AutoplayTest, WinClearsTheFirstLevelWithoutAFail) {
  auto bot = app::MakeAutoplay("win");
  ASSERT_NE(bot, nullptr);
  engine_.SetInputSource(bot.get());
  int failed = 0;
  const int used = Play(3600, failed, [] { return engine::Prefs::GetInt("currentLevel") >= 1; });
  EXPECT_LT(used, 3600) << "the level was not cleared in a minute of game time";
  EXPECT_EQ(failed, 0);
  EXPECT_GT(game::mc::score, 0);
  EXPECT_TRUE(game::mc::Instance()->isGameStarted) << "it pressed PlayButton";
}

TEST_F(AutoplayTest, LoseLandsOnAHazardAndRestarts) {
  auto bot = app::MakeAutoplay("lose");
  engine_.SetInputSource(bot.get());
  int failed = 0;
  Play(3600, failed, [] { return engine::Prefs::GetInt("sessionsCount") >= 1; });
  EXPECT_GT(failed, 0);
  EXPECT_EQ(engine::Prefs::GetInt("sessionsCount"), 1) << "it pressed RestartButton";
}

// The endless level played for 100,000 frames (almost half an hour of game time) keeps scoring
// all the way: no notice, panel or offer leaves the bot standing before it. Points are counted at
// every rise of the score, so a fail and a restart do not hide a stall; one run, looked at in
// windows of 10,000 frames.
TEST_F(AutoplayTest, TheEndlessLevelKeepsScoringForAHundredThousandFrames) {
#if defined(RINGFALL_EMULATED_TESTS) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "each frame costs many times more under an emulator or the sanitizers; the "
                  "plain builds run this";
#endif
  engine_.prefs().SetInt("currentLevel", 5);
  engine_.scenes().LoadNow(1);
  auto bot = app::MakeAutoplay("win");
  engine_.SetInputSource(bot.get());
  constexpr int kWindow = 10000;
  long long earned = 0;
  int last = game::mc::score;
  std::vector<long long> perWindow;
  for (int f = 1; f <= 10 * kWindow; ++f) {
    engine_.Frame(1.f / 60.f);
    if (game::mc::score > last) earned += game::mc::score - last;
    last = game::mc::score;
    if (f % kWindow == 0) perWindow.push_back(earned);
  }
  long long before = 0;
  for (size_t w = 0; w < perWindow.size(); ++w) {
    EXPECT_GT(perWindow[w], before + 100) << "no points in frames " << w * kWindow << " to "
                                          << (w + 1) * kWindow;
    before = perWindow[w];
  }
}

TEST(AutoplayModes, AnUnknownModeHasNoBot) {
  EXPECT_EQ(app::MakeAutoplay("dance"), nullptr);
  EXPECT_NE(app::MakeAutoplay(""), nullptr);
}

// A whole session as a player starts it, from the launcher, played by the bot: whatever notices
// the kit shows, none opens in the middle of a run and never two are shown at once.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : engine_(engine::EngineConfig::InMemory()) {
    engine::Screen::SetSize(540, 960);
    content::Register(engine_);
    game::mc::score = 0;
    engine::Random::Seed(1);
    engine_.scenes().LoadNow(0);
  }
  ~SessionTest() override { engine_.SetInputSource(nullptr); }
  // Plays `seconds` of frames at `dt`, watching the notices after each frame; `each` runs after
  // every frame.
  template <class Each>
  void Play(double seconds, float dt, Each each) {
    auto bot = app::MakeAutoplay("win");
    engine_.SetInputSource(bot.get());
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int f = 0; f < frames; ++f) {
      engine_.Frame(dt);
      watch_.Observe();
      each();
    }
    engine_.SetInputSource(nullptr);
  }
  engine::Engine engine_;
  app::NoticeWatch watch_;
};

TEST_F(SessionTest, TenMinutesFromTheLauncherMeetNoNoticeDuringARunAndNeverTwoAtOnce) {
  int runsStarted = 0;
  bool running = false;
  Play(600.0, 1.f / 30.f, [&] {
    if (content::RunActive() && !running) ++runsStarted;
    running = content::RunActive();
  });
  EXPECT_GE(runsStarted, 5) << "the bot did not play through the session";
  EXPECT_GE(engine::Prefs::GetInt("currentLevel"), 2);
  EXPECT_GE(watch_.shown, 1) << "the game's entry shows the pause panel";
  EXPECT_EQ(watch_.shownDuringRun, 0);
  EXPECT_EQ(watch_.mostAtOnce, 1);
}

// The bot looks up what it presses once per scene load: when the game scene is loaded again
// in the middle of a run (every button it knew is gone, a new one in its place), it presses the
// new scene's start and plays on.
TEST_F(SessionTest, AfterTheGameSceneIsLoadedAgainMidRunTheBotStartsAndPlaysOn) {
  auto bot = app::MakeAutoplay("win");
  engine_.SetInputSource(bot.get());
  // Frames until a run is in progress, up to `most`.
  auto untilARun = [&](int most) {
    for (int f = 1; f <= most; ++f) {
      engine_.Frame(1.f / 30.f);
      watch_.Observe();
      if (content::RunActive()) return f;
    }
    return -1;
  };
  ASSERT_GT(untilARun(1800), 0) << "no run started from the launcher";
  for (int f = 0; f < 60; ++f) engine_.Frame(1.f / 30.f);
  ASSERT_TRUE(content::RunActive());
  engine_.scenes().LoadNow(1);
  ASSERT_FALSE(content::RunActive()) << "the new scene waits for its start";
  EXPECT_GT(untilARun(600), 0) << "no run started in the new scene";
  const int before = game::mc::score;
  for (int f = 0; f < 900; ++f) {
    engine_.Frame(1.f / 30.f);
    watch_.Observe();
  }
  EXPECT_GT(game::mc::score, before) << "it did not play on";
  EXPECT_EQ(watch_.shownDuringRun, 0);
  engine_.SetInputSource(nullptr);
}

// With the kit's test switch the game scene's timed rest notice opens a minute into the scene;
// the watch counts it as shown, and after the scene is loaded again it is the new scene's notice
// that is looked at (the one of the scene before is gone with it).
TEST(NoticeWatchTest, TheTimedRestNoticeOfEachLoadedGameSceneCountsAsShown) {
  engine::Engine engine(engine::EngineConfig::InMemory());
  engine::Screen::SetSize(540, 960);
  content::Register(engine);
  content::SetKitTestSwitch(true);
  struct SwitchOff {
    ~SwitchOff() { content::SetKitTestSwitch(false); }
  } switchOff;
  app::NoticeWatch watch;
  // Frames of a third of a second (the longest frame the clock takes) until the notice shows.
  auto untilItShows = [&] {
    for (int f = 0; f < 400; ++f) {
      engine.Frame(1.f / 3.f);
      watch.Observe();
      if (adkit::TipTimer* timer = adkit::TipTimer::instance.get())
        if (timer->TipPanel && timer->TipPanel->activeInHierarchy()) return timer;
    }
    return static_cast<adkit::TipTimer*>(nullptr);
  };
  engine.scenes().LoadNow(1);
  adkit::TipTimer* first = untilItShows();
  ASSERT_NE(first, nullptr) << "the timed notice did not show";
  const content::ShownNoticeList shown = content::ShownNotices();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.panels[0], first->TipPanel.get());
  EXPECT_EQ(watch.shown, 1);
  engine.scenes().LoadNow(1);
  EXPECT_TRUE(content::ShownNotices().empty()) << "the notice of the scene before is gone";
  adkit::TipTimer* second = untilItShows();
  ASSERT_NE(second, nullptr) << "the new scene's timed notice did not show";
  EXPECT_EQ(content::ShownNotices().size(), 1u);
  EXPECT_EQ(watch.shown, 2);
  EXPECT_EQ(watch.mostAtOnce, 1);
}

// The health reminder, made due every 20 s here: one that falls due during a run waits for the
// run's end, and it shows between runs only.
TEST_F(SessionTest, TheHealthReminderThatFallsDueDuringARunWaitsForItsEnd) {
  auto* timer = engine::FindObjectOfType<content::HealthNoticeTimer>(true);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->period, 1200.f) << "a reminder every 20 minutes of play";
  timer->period = 20.f;
  adkit::QX_PausePanelManager* notices = adkit::QX_PausePanelManager::instance.get();
  ASSERT_NE(notices, nullptr);
  int reminders = 0, dueInRun = 0;
  bool wasShown = false;
  Play(150.0, 1.f / 30.f, [&] {
    if (content::RunActive() && timer->played() >= timer->period) ++dueInRun;
    const bool shown = notices->TipPanel->activeInHierarchy();
    if (shown && !wasShown) {
      ++reminders;
      EXPECT_FALSE(content::RunActive());
      EXPECT_EQ(notices->TipPanelText->text, notices->健康提示);
    }
    wasShown = shown;
  });
  EXPECT_GE(reminders, 2);
  EXPECT_GT(dueInRun, 0) << "no reminder fell due during a run";
  EXPECT_EQ(watch_.shownDuringRun, 0);
  EXPECT_EQ(watch_.mostAtOnce, 1);
}

}  // namespace
