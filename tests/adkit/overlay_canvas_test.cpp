// The overlay canvas: the single instance with its editor step, the loading task with its minimum
// display time and frozen game, the progress bar, a second canvas, and the pause panel's text and
// advertisements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/services.h"
#include "engine/core/time.h"
#include "overlay_test_support.h"

using namespace engine;
using adkit::QX_CanvasController;
using ::testing::ElementsAre;

namespace {

class OverlayCanvasTest : public ::testing::Test {
 protected:
  OverlayCanvasTest() {
    overlaytest::ResetKitState();
    engine_.scenes().SetBuildList({{"launcher", [this] { overlaytest::BuildBareLauncher(mini_); }},
                                   {"game", [] { GameObject::Create("GameMarker"); }}});
  }
  ~OverlayCanvasTest() override {
    SetBridge(nullptr);
    overlaytest::ResetKitState();
  }
  void Launch(float mini = 2.f) {
    mini_ = mini;
    engine_.scenes().LoadNow(0);
    engine_.Frame(kDt);
  }
  QX_CanvasController& canvas() { return *QX_CanvasController::instance; }
  bool Shown(const Ref<GameObject>& panel) { return panel && panel->activeSelf(); }

  // Presses start and runs frames until the pause panel opens; records how long (real time) the
  // loading panel stayed up, how much game time went by meanwhile and whether the game froze.
  struct LoadRun {
    double loadingSeconds = 0;
    double gameSeconds = 0;
    bool froze = false;
    int frames = 0;
  };
  LoadRun StartAndWait(int maxFrames = 600) {
    LoadRun run;
    const double realStart = Time::realtimeSinceStartup(), gameStart = Time::time();
    canvas().StartGame();
    EXPECT_TRUE(Shown(canvas().LoadingPanel));
    EXPECT_FALSE(Shown(canvas().HomePanel));
    while (run.frames < maxFrames && !Shown(canvas().PausePanel)) {
      engine_.Frame(kDt);
      ++run.frames;
      run.froze |= Time::timeScale() == 0.f;
      if (Shown(canvas().LoadingPanel))
        run.loadingSeconds = Time::realtimeSinceStartup() - realStart;
    }
    run.gameSeconds = Time::time() - gameStart;
    return run;
  }

  static constexpr float kDt = 1.f / 60.f;
  float mini_ = 2.f;
  Engine engine_{EngineConfig::InMemory()};
};

TEST_F(OverlayCanvasTest, TheEditorStepNamesTheCanvasAndPutsItOnTop) {
  Launch();
  EXPECT_EQ(canvas().gameObject().name(), "QX_Canvas");
  EXPECT_EQ(canvas().GetComponent<ui::Canvas>()->sortingOrder, 32767);
  EXPECT_TRUE(Shown(canvas().HomePanel));
  EXPECT_FALSE(Shown(canvas().LoadingPanel));
  EXPECT_FALSE(Shown(canvas().PausePanel));
  EXPECT_FALSE(canvas().LoadingSlider->interactable);
  EXPECT_EQ(canvas().gameObject().scene(), kPersistentScene);
}

TEST_F(OverlayCanvasTest, TheStartButtonLoadsTheGameAndOpensThePausePanelWithItsAds) {
  TestHost& host = overlaytest::InstallAdHost();
  Launch();
  ui::FirstButton(&canvas().StartButton->gameObject())->Click();
  for (int i = 0; i < 200 && !Shown(canvas().PausePanel); ++i) engine_.Frame(kDt);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "game");
  EXPECT_NE(GameObject::Find("GameMarker"), nullptr);
  EXPECT_TRUE(Shown(canvas().PausePanel));
  EXPECT_FALSE(Shown(canvas().LoadingPanel));
  EXPECT_EQ(canvas()._infoText->text, "进入游戏");
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_THAT(overlaytest::Methods(host), ElementsAre("ShowOPPO", "ShowVIVO"));
}

// A load whose scaled time is zero by its end (the game was already at a standstill, so the
// first check that finds it done has counted nothing) keeps the panel up for the whole minimum,
// in real time, with the game frozen.
TEST_F(OverlayCanvasTest, ALoadThatCountedNoTimeKeepsThePanelForTheWholeMinimumFrozen) {
  Launch(2.f);
  Time::SetTimeScale(0.f);
  LoadRun run = StartAndWait();
  EXPECT_NEAR(run.loadingSeconds, 2.0, 2.5 * kDt);
  EXPECT_TRUE(run.froze);
  EXPECT_EQ(run.gameSeconds, 0.0) << "the game moved while the loading panel was up";
  EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(OverlayCanvasTest, AQuickLoadIsFrozenForTheRestOfTheMinimum) {
  Launch(2.f);
  LoadRun run = StartAndWait();
  // The load itself takes two frames of game time; the rest of the two seconds is frozen.
  EXPECT_NEAR(run.loadingSeconds, 2.0, 2.5 * kDt);
  EXPECT_TRUE(run.froze);
  EXPECT_NEAR(run.gameSeconds, 2 * kDt, 0.5 * kDt);
}

TEST_F(OverlayCanvasTest, NoFrozenPhaseWhenTheLoadOutlastsTheMinimumOrTheMinimumIsZero) {
  struct Case {
    float mini;
    int holdFrames;  // frames the scene's activation is held back
  };
  for (Case c : {Case{0.5f, 60}, Case{0.f, 0}, Case{-1.f, 0}}) {
    overlaytest::ResetKitState();
    Launch(c.mini);
    canvas().StartGame();
    canvas().async->allowSceneActivation = false;
    bool froze = false;
    for (int i = 0; i < c.holdFrames; ++i) {
      engine_.Frame(kDt);
      froze |= Time::timeScale() == 0.f;
    }
    canvas().async->allowSceneActivation = true;
    int frames = 0;
    for (; frames < 60 && !Shown(canvas().PausePanel); ++frames) {
      engine_.Frame(kDt);
      froze |= Time::timeScale() == 0.f;
    }
    EXPECT_FALSE(froze) << "minimum " << c.mini;
    EXPECT_LE(frames, 3) << "minimum " << c.mini << ": the pause panel came late";
    EXPECT_TRUE(Shown(canvas().PausePanel)) << "minimum " << c.mini;
    EXPECT_EQ(Time::timeScale(), 1.f);
  }
}

TEST_F(OverlayCanvasTest, TheBarShowsTheProgressAndAFullBarFromNineTenths) {
  Launch();
  canvas().StartGame();
  // Checked at once: nothing loaded yet.
  EXPECT_EQ(canvas().progressValue, 0.f);
  EXPECT_EQ(canvas().LoadingSlider->value(), 0.f);
  canvas().async->allowSceneActivation = false;
  for (int i = 0; i < 5; ++i) engine_.Frame(kDt);
  ASSERT_FLOAT_EQ(canvas().async->progress, 0.9f);
  EXPECT_EQ(canvas().progressValue, 1.f);
  EXPECT_EQ(canvas().LoadingSlider->value(), 1.f);
}

TEST_F(OverlayCanvasTest, ASecondCanvasHidesTheFirstOnesPanelsAndDestroysItself) {
  Launch(0.f);
  QX_CanvasController* first = &canvas();
  StartAndWait();
  ASSERT_TRUE(Shown(first->PausePanel));
  // The launcher again: its canvas finds the role taken.
  engine_.scenes().LoadNow(0);
  engine_.Frame(kDt);
  EXPECT_EQ(QX_CanvasController::instance.get(), first);
  EXPECT_FALSE(Shown(first->PausePanel)) << "the newcomer's close event reaches the survivor";
  EXPECT_FALSE(Shown(first->HomePanel));
  std::vector<QX_CanvasController*> live = FindObjectsOfType<QX_CanvasController>(true);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], first);
  EXPECT_EQ(QX_CanvasController::ALL_QX_Panel_Close.size(), 1u);
  EXPECT_EQ(QX_CanvasController::ShowPausePanel.size(), 1u);
}

TEST_F(OverlayCanvasTest, RaisingThePauseEventAgainReplacesTheTextAndAsksBothAdsAgain) {
  TestHost& host = overlaytest::InstallAdHost();
  Launch();
  QX_CanvasController::ShowPausePanel.Raise("进入游戏");
  QX_CanvasController::ShowPausePanel.Raise("继续游戏");
  EXPECT_TRUE(Shown(canvas().PausePanel));
  EXPECT_EQ(canvas()._infoText->text, "继续游戏");
  EXPECT_THAT(overlaytest::Methods(host),
              ElementsAre("ShowOPPO", "ShowVIVO", "ShowOPPO", "ShowVIVO"));
  QX_CanvasController::ALL_QX_Panel_Close.Raise();
  EXPECT_FALSE(Shown(canvas().PausePanel));
}

TEST_F(OverlayCanvasTest, RaisingTheEventsWithoutACanvasDoesNothing) {
  SetBridge(nullptr);
  LogCapture log;
  QX_CanvasController::ALL_QX_Panel_Close.Raise();
  QX_CanvasController::ShowPausePanel.Raise("继续游戏");
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
