// Turning the column by drag: the run gate, the turn per screen width, the per-frame cap, the
// flick samples and the spin they start, its decay, and presses the UI takes.
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "tower_test_support.h"

namespace towertest {
namespace {

using engine::InputEvent;
using engine::Vec2;

constexpr float kDt = 1.f / 60.f;

class TowerRotation : public TowerTest {
 protected:
  TowerRotation() { engine::Screen::SetSize(1080, 1920); }
  ~TowerRotation() override { engine::Screen::SetSize(540, 960); }

  // A one-platform level, a started run, 360 degrees per screen width, a 0.01 flick threshold.
  void LoadStarted(bool started = true) {
    Load(0,
         Counts(0, 0, 0, 0,
                [](game::Base& b) {
                  b.rotateSpeed = 360.f;
                  b.maxRotSpeed = 1000.f;
                  b.minSwipeDistX = 0.01f;
                }),
         /*withBall=*/true);
    ball_ = game::mc::Instance();
    ASSERT_NE(ball_, nullptr);
    ball_->isGameStarted = started;
  }
  void Pointer(InputEvent::Kind kind, float x, float dt = kDt) {
    engine_.QueueInput({kind, Vec2(x, 500.f)});
    engine_.Frame(dt);
  }
  void Down(float x) { Pointer(InputEvent::Kind::PointerDown, x); }
  void Move(float x) { Pointer(InputEvent::Kind::PointerMove, x); }
  void Up(float x) { Pointer(InputEvent::Kind::PointerUp, x); }
  float Yaw() const { return YawOf(base_->transform().localRotation()); }

  game::mc* ball_ = nullptr;
};

TEST_F(TowerRotation, NothingChangesBeforeTheRunStarts) {
  LoadStarted(false);
  Down(100.f);
  Move(400.f);
  Move(700.f);
  Up(900.f);
  EXPECT_FLOAT_EQ(base_->currentAngle, 0.f);
  EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 0.f);
  EXPECT_EQ(base_->startPos, Vec2(0.f));
  EXPECT_TRUE(base_->speedHistory.empty());
}

TEST_F(TowerRotation, NothingMovesWhileTheBallIsStopped) {
  LoadStarted();
  base_->currentAngle = 10.f;
  base_->currentAngleSpeed = 90.f;
  ball_->isActive = false;
  Down(100.f);
  Move(300.f);
  EXPECT_FLOAT_EQ(base_->currentAngle, 10.f);
  EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 90.f);
  EXPECT_FLOAT_EQ(Yaw(), 0.f) << "the column keeps the turn it had";
  EXPECT_EQ(base_->startPos, Vec2(0.f));
}

TEST_F(TowerRotation, DragTurnsByRotateSpeedPerScreenWidth) {
  LoadStarted();
  Down(500.f);
  Move(554.f);  // 54 px right on a 1080 px screen: 360 x 0.05 = 18 degrees the other way
  EXPECT_NEAR(base_->currentAngle, -18.f, 1e-4f);
  EXPECT_NEAR(Yaw(), -18.f, 1e-3f);
  Move(500.f);  // and back to the left
  EXPECT_NEAR(base_->currentAngle, 0.f, 1e-4f);
  EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 0.f) << "the finger holds the column: no spin";
}

TEST_F(TowerRotation, FrameTravelIsCappedAtMaxRotSpeed) {
  LoadStarted();
  base_->maxRotSpeed = 27.f;
  Down(100.f);
  Move(400.f);  // 300 px counts as 27 px: 360 x 27 / 1080 = 9 degrees
  EXPECT_NEAR(base_->currentAngle, -9.f, 1e-4f);
  Move(100.f);
  EXPECT_NEAR(base_->currentAngle, 0.f, 1e-4f);
}

TEST_F(TowerRotation, PressFrameDoesNotMoveTheColumn) {
  LoadStarted();
  Down(100.f);
  Move(154.f);
  Up(154.f);
  const float before = base_->currentAngle;
  base_->currentAngleSpeed = 0.f;
  Down(900.f);  // far from where the last drag ended
  EXPECT_FLOAT_EQ(base_->currentAngle, before);
  EXPECT_EQ(base_->startPos, Vec2(900.f, 500.f));
  EXPECT_TRUE(base_->speedHistory.empty());
}

TEST_F(TowerRotation, PressStopsASpin) {
  LoadStarted();
  base_->currentAngleSpeed = 300.f;
  Down(500.f);
  EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 0.f);
}

TEST_F(TowerRotation, FourFiveDegreeSamplesSpinAt120DegreesPerSecond) {
  LoadStarted();
  Down(900.f);
  // Two big steps first: only the last four samples count.
  Move(840.f);
  Move(780.f);
  for (float x = 765.f; x >= 720.f; x -= 15.f) Move(x);  // 15 px left: +5 degrees each
  ASSERT_EQ(base_->speedHistory.size(), 4u);
  for (float s : base_->speedHistory) EXPECT_NEAR(s, 5.f, 1e-4f);
  const float angleAtRelease = base_->currentAngle;
  Up(705.f);  // the release frame moves too, so the flick counts
  // The spin is set to 6 x 20 at the release, then decays by 5 x dt in the same frame.
  EXPECT_NEAR(base_->currentAngleSpeed, 120.f * (1.f - 5.f * kDt), 1e-3f);
  EXPECT_NEAR(base_->currentAngle, angleAtRelease + kDt * base_->currentAngleSpeed, 1e-3f);
  // It keeps turning the column and slows down.
  float speed = base_->currentAngleSpeed;
  for (int i = 0; i < 30; ++i) {
    engine_.Frame(kDt);
    EXPECT_LT(base_->currentAngleSpeed, speed);
    speed = base_->currentAngleSpeed;
  }
  EXPECT_NEAR(Yaw(), YawOf(engine::EulerToQuat({0.f, base_->currentAngle, 0.f})), 1e-3f);
}

TEST_F(TowerRotation, SlowDragLeavesNoSpin) {
  LoadStarted();
  Down(300.f);
  for (int i = 1; i <= 10; ++i) Move(300.f + 10.f * i);  // 10 px < 0.01 x 1080 per frame
  for (float s : base_->speedHistory) EXPECT_FLOAT_EQ(s, 0.f);
  const float dragged = base_->currentAngle;
  EXPECT_NEAR(dragged, -360.f * 100.f / 1080.f, 1e-3f) << "the slow drag still turns";
  Up(410.f);
  EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 0.f);
  EXPECT_FLOAT_EQ(base_->currentAngle, dragged);
}

TEST_F(TowerRotation, FastDragThatStopsBeforeReleaseLeavesNoSpin) {
  LoadStarted();
  Down(300.f);
  Move(360.f);
  Move(420.f);
  Move(420.f);  // held still for a frame: a zero sample, and startPos catches up
  Up(420.f);    // the release frame's own step is 0 px
  EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 0.f);
}

TEST_F(TowerRotation, LongFrameStopsTheSpin) {
  LoadStarted();
  for (float dt : {0.2f, 0.3f}) {
    base_->currentAngleSpeed = 200.f;
    const float before = base_->currentAngle;
    engine_.Frame(dt);
    EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 0.f) << dt;
    EXPECT_FLOAT_EQ(base_->currentAngle, before) << dt;
  }
}

TEST_F(TowerRotation, PressOnTheUIIsNotADrag) {
  LoadStarted();
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  engine::GameObject* button = engine::GameObject::Create("Button", &canvas->transform());
  engine::ui::RectTransform* rect = engine::ui::EnsureRect(button);
  rect->SetAnchors({0.f, 0.f}, {1.f, 1.f});
  rect->SetSizeDelta({0.f, 0.f});
  button->AddComponent<engine::ui::Image>();
  button->AddComponent<engine::ui::Button>();
  Down(500.f);
  Move(600.f);
  Up(700.f);
  EXPECT_FLOAT_EQ(base_->currentAngle, 0.f);
  EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 0.f);
}

}  // namespace
}  // namespace towertest
