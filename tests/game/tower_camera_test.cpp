// The camera follow: only downwards, x and z held, and the rise after a win.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/main_camera.h"

namespace towertest {
namespace {

using engine::GameObject;
using engine::Vec3;

class CameraFollow : public ::testing::Test {
 protected:
  CameraFollow() : engine_(engine::EngineConfig::InMemory()) {}

  void Load(float yOffset, Vec3 cameraAt, float ballY) {
    engine_.scenes().SetBuildList({{"camera", [=, this] {
                                      ball_ = GameObject::Create("Ball");
                                      ball_->transform().SetPosition({0.f, ballY, -8.5f});
                                      GameObject* camera = GameObject::Create("Main Camera");
                                      camera->transform().SetPosition(cameraAt);
                                      camera->transform().SetEulerAngles({35.f, 0.f, 0.f});
                                      camera->AddComponent<game::MainCamera>(
                                          [=, this](game::MainCamera& m) {
                                            m.Yoffset = yOffset;
                                            m.mc = ball_;
                                          });
                                    }}});
    engine_.scenes().LoadNow(0);
    camera_ = game::MainCamera::Instance();
    ASSERT_NE(camera_, nullptr);
  }
  void BallAt(float y) { ball_->transform().SetPosition({0.f, y, -8.5f}); }
  Vec3 Camera() const { return camera_->transform().position(); }

  engine::Engine engine_;
  GameObject* ball_ = nullptr;
  game::MainCamera* camera_ = nullptr;
};

TEST_F(CameraFollow, MovesOnlyDownwards) {
  Load(20.f, {0.f, 30.f, -50.f}, 10.f);
  struct Case {
    float ballY, cameraY;
  };
  // From a camera at 30 with Yoffset 20: a ball at or above 10 leaves it; a lower ball pulls it
  // down to 20 above the ball; a ball bouncing back up leaves it there.
  const Case cases[] = {{10.f, 30.f}, {25.f, 30.f}, {40.f, 30.f}, {4.f, 24.f},
                        {9.f, 24.f},  {-6.f, 14.f}, {-5.f, 14.f}, {-6.f, 14.f}};
  for (const Case& c : cases) {
    BallAt(c.ballY);
    engine_.Frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(Camera().y, c.cameraY) << "ball at " << c.ballY;
  }
}

TEST_F(CameraFollow, ZeroOffsetKeepsTheCameraAtTheFallingBall) {
  Load(0.f, {0.f, 5.f, -50.f}, 5.f);
  for (int i = 1; i <= 20; ++i) {
    BallAt(5.f - 0.7f * static_cast<float>(i));
    engine_.Frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(Camera().y, ball_->transform().position().y);
  }
}

TEST_F(CameraFollow, XAndZAreForcedFromTheFirstFrame) {
  Load(20.f, {3.f, 30.f, -12.f}, 25.f);
  engine_.Frame(1.f / 60.f);
  EXPECT_EQ(Camera(), Vec3(0.f, 30.f, -50.f));
  // The rotation is scene data and never touched.
  EXPECT_NEAR(camera_->transform().eulerAngles().x, 35.f, 1e-3f);
}

TEST_F(CameraFollow, RisesAboutFifteenUnitsOverAboutOneSecondAndStopsFollowing) {
  Load(20.f, {0.f, 30.f, -50.f}, 10.f);
  engine_.Frame(1.f / 60.f);
  camera_->GoUp();
  EXPECT_FALSE(camera_->isFolloving);
  // The first step runs inside GoUp with this frame's time.
  EXPECT_NEAR(Camera().y, 30.25f, 1e-4f);
  int steps = 1;
  float last = Camera().y;
  BallAt(-100.f);  // a falling ball no longer drags the camera
  for (int i = 0; i < 120; ++i) {
    engine_.Frame(1.f / 60.f);
    const float y = Camera().y;
    if (y != last) {
      EXPECT_NEAR(y - last, 0.25f, 1e-4f);
      ++steps;
    }
    last = y;
  }
  EXPECT_GE(steps, 60);
  EXPECT_LE(steps, 61);
  EXPECT_NEAR(Camera().y, 45.f, 0.3f);
  EXPECT_FLOAT_EQ(Camera().x, 0.f);
  EXPECT_FLOAT_EQ(Camera().z, -50.f);
}

TEST_F(CameraFollow, TheWinStepsRiseWorksFromTheTaskAlone) {
  // The ball's win clears the flag itself and starts the task GoUpTask returns.
  Load(20.f, {0.f, 30.f, -50.f}, 10.f);
  camera_->isFolloving = false;
  camera_->StartTask(camera_->GoUpTask());
  engine_.Run(90, 1.f / 60.f);
  EXPECT_NEAR(Camera().y, 45.f, 0.3f);
}

TEST_F(CameraFollow, NothingMovesWhileNotFollowing) {
  Load(20.f, {3.f, 30.f, -12.f}, 10.f);
  camera_->isFolloving = false;
  BallAt(-50.f);
  engine_.Run(5, 1.f / 60.f);
  EXPECT_EQ(Camera(), Vec3(3.f, 30.f, -12.f));
}

}  // namespace
}  // namespace towertest
