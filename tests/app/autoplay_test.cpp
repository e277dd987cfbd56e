// The whole game scene played by the autoplay bot through pointer events only: "win" clears the
// first level without a fail, "lose" lands on a hazard and restarts.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/store.h"
#include "game/ball.h"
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

TEST(AutoplayModes, AnUnknownModeHasNoBot) {
  EXPECT_EQ(app::MakeAutoplay("dance"), nullptr);
  EXPECT_NE(app::MakeAutoplay(""), nullptr);
}

}  // namespace
