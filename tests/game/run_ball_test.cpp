// The ball's motion and contact rules: the combo cycle, smashes from safe and hazard pieces, the
// finish, the pass check, the drag over the level, the kick after a bounce, and indexes outside
// the platform list.
#include <gmock/gmock.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/screen.h"
#include "engine/core/store.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "run_test_support.h"

using namespace runtest;
using engine::GameObject;

namespace {

int ActiveChildrenNamed(GameObject& parent, const std::string& name) {
  int n = 0;
  for (auto& c : parent.children())
    if (c->name() == name && c->activeSelf()) ++n;
  return n;
}

struct ComboCase {
  int level;
  // Score after each step: bounce and drop through platform 0 (earns u), then clean passes of
  // platforms 1, 2 and 3, then the smash that a bounce on platform 4 turns into.
  std::vector<int> scores;
  std::vector<int> combos;
  std::vector<bool> burning;
};

class ComboTest : public RunTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(ComboTest, BouncePassesAndTheSmashFollowTheCycle) {
  const ComboCase& c = GetParam();
  Load(c.level);
  const int u = c.level + 1;
  ASSERT_EQ(game::mc::Unit(), u);
  std::vector<int> scores, combos;
  std::vector<bool> burning;
  auto note = [&] {
    scores.push_back(game::mc::score);
    combos.push_back(ball().scoreInRow);
    burning.push_back(ball().psBurn->gameObject().activeSelf());
  };
  BounceThenDrop(0);
  note();
  EXPECT_TRUE(ball().psSplash->isPlaying()) << "the bounce splashes";
  EXPECT_FALSE(ball().extraSplash->isPlaying()) << "a bounce is no smash";
  for (int i = 1; i <= 3; ++i) {
    DropPast(i);
    note();
  }
  EXPECT_EQ(ball().currentPlayformId, 4);
  // The combo is now above 3u: the next contact smashes platform 4 instead of bouncing.
  Above(4);
  const int mediumBefore = haptics_->mediumCount();
  Touch(piece(4, "Safe"));
  note();
  EXPECT_EQ(ball().currentPlayformId, 5);
  EXPECT_EQ(haptics_->mediumCount(), mediumBefore + 1);
  EXPECT_TRUE(ball().extraSplash->isPlaying()) << "the smash bursts";
  Frames(1);
  EXPECT_FALSE(ball().psBurn->gameObject().activeSelf());

  EXPECT_EQ(scores, c.scores);
  EXPECT_EQ(combos, c.combos);
  EXPECT_EQ(burning, c.burning);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ComboTest,
    ::testing::Values(
        // u = 1: passes earn 1 (after the bounce), 1, 2, 3; the smash earns the combo 4.
        ComboCase{0, {1, 2, 4, 7, 11}, {1, 2, 3, 4, 1}, {false, false, true, true, true}},
        // u = 3: a bounce sets the combo to 3 and the smash needs a combo above 9.
        ComboCase{2, {3, 6, 12, 21, 33}, {3, 6, 9, 12, 3}, {false, false, true, true, true}}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(RunTest, TheThirdAndFifthCleanPassesShowTheExtraPopUp) {
  Load(0);
  GameObject& canvas = *ball().canvas;
  BounceThenDrop(0);  // combo 1
  std::vector<int> awesome;
  for (int i = 1; i <= 5; ++i) {
    DropPast(i);
    awesome.push_back(ActiveChildrenNamed(canvas, "PlusAwesome"));
  }
  // Clean passes 1..5 start their pop-ups at combos 1, 2, 3, 4, 5; those at 3 and 5 add the
  // extra one (each lives 0.95 s, so they are all still there).
  EXPECT_EQ(awesome, (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_EQ(ActiveChildrenNamed(canvas, "PlusPopup"), 6);
  Frames(60);
  engine_.Frame(1.f / 60.f);
  EXPECT_EQ(ActiveChildrenNamed(canvas, "PlusPopup"), 0) << "pop-ups go after 0.95 s";
}

TEST_F(RunTest, PopUpsShowBesideTheBallAsOneGrowingLabelAndHideUnderMenus) {
  Load(0);
  GameObject& canvas = *ball().canvas;
  BounceThenDrop(0);
  DropPast(1);
  DropPast(2);
  std::vector<engine::ui::RectTransform*> popups;
  for (auto& c : canvas.children())
    if (c->name() == "PlusPopup") popups.push_back(c->GetComponent<engine::ui::RectTransform>());
  ASSERT_EQ(popups.size(), 3u);
  engine::Camera* camera = engine::Camera::main();
  for (size_t i = 0; i < popups.size(); ++i) {
    // Each was placed where the ball was shown when it was made; the ball has not moved on the
    // screen by much since (the camera follows it down).
    const engine::Vec3 at = camera->WorldToScreenPoint(ball().transform().position());
    const engine::Vec2 p = popups[i]->screenPivot();
    EXPECT_LT(std::abs(p.x - at.x), engine::Screen::width() * 0.25f) << i;
    EXPECT_LT(std::abs(p.y - at.y), engine::Screen::height() * 0.2f) << i;
  }
  // One combo label: each pop-up takes the place of the one before, and the label grows with
  // the streak (combos 1, 1, 2 here).
  for (size_t i = 0; i + 1 < popups.size(); ++i)
    for (auto& child : popups[i]->gameObject().children())
      EXPECT_FALSE(child->activeSelf()) << "pop-up " << i << " still shows";
  for (auto& child : popups.back()->gameObject().children()) EXPECT_TRUE(child->activeSelf());
  EXPECT_GT(popups[2]->transform().localScale().x, popups[1]->transform().localScale().x);
  // The fail screen covers the run: no pop-up shows over it.
  Above(3);
  ball().scoreInRow = 1;
  Touch(piece(3, "Hazard"));
  Frames(1);
  ASSERT_TRUE(ball().restartMenu->activeSelf());
  for (auto* popup : popups)
    for (auto& child : popup->gameObject().children())
      EXPECT_FALSE(child->activeSelf()) << "a pop-up over the fail screen";
}

TEST_F(RunTest, PopUpTextShowsThePointsEarned) {
  Load(0);
  BounceThenDrop(0);
  DropPast(1);
  DropPast(2);  // earns 2
  GameObject& canvas = *ball().canvas;
  std::vector<std::string> texts;
  for (auto& c : canvas.children())
    if (c->name() == "PlusPopup")
      texts.push_back(
          c->transform().GetChild(0)->gameObject().GetComponent<engine::ui::Text>()->text);
  EXPECT_THAT(texts, ::testing::ElementsAre("+1", "+1", "+2"));
}

struct HazardCase {
  int level;
  int comboAbove;  // combo minus 3u
  bool fails;
};

class HazardTest : public RunTest, public ::testing::WithParamInterface<HazardCase> {};

TEST_P(HazardTest, AHazardFailsAtThreeUnitsAndSmashesAbove) {
  const HazardCase& c = GetParam();
  Load(c.level);
  const int u = c.level + 1;
  Above(0);
  ball().scoreInRow = 3 * u + c.comboAbove;
  const int lightBefore = haptics_->lightCount();
  const int mediumBefore = haptics_->mediumCount();
  GameObject& hazard = piece(0, "Hazard");
  Touch(hazard);
  EXPECT_EQ(ball().isActive, !c.fails);
  EXPECT_EQ(ball().restartMenu->activeSelf(), c.fails);
  // Either way the contact ends with the combo at u and a splash mark on the hazard piece.
  EXPECT_EQ(ball().scoreInRow, u);
  EXPECT_EQ(hazard.transform().childCount(), 1);
  if (c.fails) {
    EXPECT_EQ(game::mc::score, 0);
    EXPECT_EQ(ball().currentPlayformId, 0);
    // The new-piece rule still ran: medium impact, no light one.
    EXPECT_EQ(haptics_->mediumCount(), mediumBefore + 1);
    EXPECT_EQ(haptics_->lightCount(), lightBefore);
    EXPECT_TRUE(ball().GetComponent<engine::Rigidbody>()->isKinematic);
  } else {
    // The smash earns u (the rule reset the combo first) and passes platform 0; the hazard is
    // now the current piece, so the same-piece rule follows: light impact and squash.
    EXPECT_EQ(game::mc::score, u);
    EXPECT_EQ(ball().currentPlayformId, 1);
    EXPECT_EQ(haptics_->mediumCount(), mediumBefore + 1);
    EXPECT_EQ(haptics_->lightCount(), lightBefore + 1);
    EXPECT_TRUE(ball().anim->IsInState("Base Layer.Splash"));
    EXPECT_EQ(ball().currentPlatform.get(), &hazard);
  }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, HazardTest,
                         ::testing::Values(HazardCase{0, 0, true}, HazardCase{0, 1, false},
                                           HazardCase{2, 0, true}, HazardCase{2, 1, false}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) +
                                  (info.param.fails ? "Fails" : "Smashes");
                         });

TEST_F(RunTest, TheFinishWinsEvenWithAHighCombo) {
  Load(0);
  ball().scoreInRow = 25;
  engine::LogCapture log;
  Touch(piece(kPlatforms, "Safe"));
  EXPECT_FALSE(ball().isActive);
  EXPECT_EQ(ball().scoreInRow, 0);
  EXPECT_EQ(game::mc::score, 0) << "no smash at the finish";
  EXPECT_TRUE(log.Has("I 接口：ShowADOnFinish()没有实现"));
  EXPECT_EQ(Text(ball().levelText), "Level 1 passed");
}

TEST_F(RunTest, TwoFinishContactsInOneStepWinOnce) {
  Load(0);
  engine::LogCapture log;
  Touch(piece(kPlatforms, "Safe"));
  Touch(piece(kPlatforms, "Safe"));
  EXPECT_EQ(engine::Prefs::GetInt("currentLevel"), 1) << "one level up, not two";
  EXPECT_EQ(log.Count("ShowADOnFinish"), 1);
}

TEST_F(RunTest, APassNeedsTheBallStrictlyBelowThePlatform) {
  Load(0);
  SetBallY(platform(0).transform().position().y);
  Frames(1);
  EXPECT_EQ(ball().currentPlayformId, 0) << "level with the platform is not below it";
  SetBallY(platform(0).transform().position().y - 0.001f);
  Frames(1);
  EXPECT_EQ(ball().currentPlayformId, 1);
  EXPECT_TRUE(ball().isGameStarted) << "passing a platform starts the run";
  EXPECT_FALSE(ball().bestUI->activeSelf());
}

TEST_F(RunTest, APassPlaysThePassSoundPitchedByTheCombo) {
  Load(0);
  ball().scoreInRow = 5;
  DropPast(0);
  EXPECT_FLOAT_EQ(ball().pass->pitch, 2.0f);
  EXPECT_TRUE(ball().pass->isPlaying());
}

TEST_F(RunTest, DragGoesFromStartToFinalOverTheLevel) {
  Load(0);
  auto* body = ball().GetComponent<engine::Rigidbody>();
  ball().startDrag = 0.1f;
  ball().finalDrag = 0.6f;
  Frames(1);
  EXPECT_FLOAT_EQ(body->drag, 0.1f) << "first platform";
  ball().currentPlayformId = kPlatforms;  // the last platform (the finish)
  SetBallY(20.f);
  Frames(1);
  EXPECT_FLOAT_EQ(body->drag, 0.6f) << "last platform";
  ball().currentPlayformId = kPlatforms / 2;
  Frames(1);
  EXPECT_FLOAT_EQ(body->drag, 0.35f);
}

TEST_F(RunTest, EveryBounceLeavesStraightUpAtSixty) {
  engine::Physics::SetGravity({0.f, -180.f, 0.f});
  Load(0);
  auto* body = ball().GetComponent<engine::Rigidbody>();
  body->useGravity = true;
  body->SetVelocity({0.f, -140.f, 0.f});  // a steep fall
  Above(0);
  Touch(piece(0, "Safe"));
  EXPECT_TRUE(ball().setUpvelocity);
  Frames(1);
  EXPECT_FALSE(ball().setUpvelocity);
  const engine::Vec3 v = body->velocity();
  EXPECT_FLOAT_EQ(v.x, 0.f);
  EXPECT_FLOAT_EQ(v.z, 0.f);
  EXPECT_NEAR(v.y, 60.f, 0.01f);
}

TEST_F(RunTest, TouchingTheSamePieceAgainIsHarmlessButResetsTheCombo) {
  Load(0);
  Above(0);
  GameObject& safe = piece(0, "Safe");
  Touch(safe);
  ball().scoreInRow = 4;
  const int light = haptics_->lightCount();
  Touch(safe);
  EXPECT_TRUE(ball().isActive);
  EXPECT_EQ(ball().scoreInRow, 1);
  EXPECT_EQ(haptics_->lightCount(), light + 1);
  EXPECT_EQ(safe.transform().childCount(), 2) << "a decal per bounce";

  ball().scoreNow = 0;  // no bounce: a second touch of one piece fails
  Touch(safe);
  EXPECT_FALSE(ball().isActive);
}

TEST_F(RunTest, DecalsSitOnThePieceAtTheBallWithATinyScale) {
  Load(0);
  Above(0);
  GameObject& safe = piece(0, "Safe");
  Touch(safe);
  ASSERT_EQ(safe.transform().childCount(), 1);
  engine::Transform& decal = *safe.transform().GetChild(0);
  EXPECT_NEAR(decal.position().y, safe.transform().position().y + 1.5f, 1e-3f);
  EXPECT_NEAR(decal.position().z, ball().transform().position().z, 1e-3f);
  EXPECT_FLOAT_EQ(decal.localScale().x, 0.001f);
}

// A ball bouncing on one ring for ever (the start menu) leaves a bounded number of marks: past
// the limit the oldest makes way, the newest stay.
TEST_F(RunTest, SplashMarksAreBoundedAndTheOldestMakesWay) {
  Load(0);
  Above(0);
  GameObject& safe = piece(0, "Safe");
  Touch(safe);
  engine::Ref<GameObject> first = &safe.transform().GetChild(0)->gameObject();
  for (size_t i = 1; i < game::mc::kMaxDecals + 40; ++i) Touch(safe);
  engine::Ref<GameObject> newest =
      &safe.transform().GetChild(safe.transform().childCount() - 1)->gameObject();
  Frames(1);  // removals take effect at the end of the frame
  EXPECT_EQ(safe.transform().childCount(), static_cast<int>(game::mc::kMaxDecals));
  EXPECT_FALSE(first) << "the oldest mark made way";
  EXPECT_TRUE(newest);
  EXPECT_TRUE(ball().isActive);
}

TEST_F(RunTest, AShatteredPlatformFliesApartAndIsDeactivatedAfterOneSecond) {
  Load(0);
  GameObject& p = platform(0);
  GameObject& safe = piece(0, "Safe");
  const engine::Vec3 start = safe.transform().position();
  DropPast(0);
  EXPECT_EQ(p.transform().childCount(), 0) << "pieces detached at once";
  EXPECT_FALSE(safe.GetComponent<engine::Collider>()->enabled()) << "debris touches nothing";
  Frames(30);
  EXPECT_TRUE(safe.activeSelf());
  EXPECT_LT(safe.transform().position().y, start.y + 1e-3f);
  Frames(35);
  EXPECT_FALSE(safe.activeSelf());
  EXPECT_FALSE(p.activeSelf());
  EXPECT_EQ(base().platforms.size(), static_cast<size_t>(kPlatforms + 1)) << "nothing removed";
}

TEST_F(RunTest, IndexesOutsideThePlatformListDoNothing) {
  Load(0);
  ball().currentPlayformId = kPlatforms + 1;  // past the finish
  SetBallY(-1000.f);
  Frames(2);
  EXPECT_EQ(ball().currentPlayformId, kPlatforms + 1);
  EXPECT_EQ(game::mc::score, 0);
  ball().ForceDestroy();
  EXPECT_EQ(ball().currentPlayformId, kPlatforms + 1);
  EXPECT_EQ(game::mc::score, 0);
  ball().currentPlayformId = -1;
  ball().ForceDestroy();
  Frames(1);
  EXPECT_EQ(game::mc::score, 0);
}

TEST_F(RunTest, TheCreationHookSetsTheAnimationsVariant) {
  Load(0);
  EXPECT_EQ(ball().gameId, game::GameType::GAME_ANIM);
}

}  // namespace
