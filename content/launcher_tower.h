// The home panel's illustration drawn in 3D: a short column with four ring platforms, its
// hazard pieces and the orange ball bouncing on the top ring. The column swings slowly back
// and forth; the ring halves behind the column are hidden by it as in the game.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace content {

/// On the illustration's root object in the launcher scene. Every frame it places the model
/// in front of the main camera so that it fills the UI rectangle `frame` (the picture's place
/// in the home panel's layout), shows it only while that rectangle is shown, swings the rings'
/// pivot and bounces the ball. Time is real time, so the picture moves while the game is
/// frozen too.
class LauncherTower : public engine::Component {
 public:
  /// The UI rectangle the model fills.
  engine::Ref<engine::GameObject> frame;
  /// The model (hidden while `frame` is not shown), the pivot that turns and the ball.
  engine::Ref<engine::GameObject> model;
  engine::Ref<engine::GameObject> turning;
  engine::Ref<engine::GameObject> ball;
  /// The model's height in its own units, which is fitted to the frame's height.
  float modelHeight = 40.f;
  /// The swing: the largest turn either way (degrees) and the time of one swing there and back.
  float swingDegrees = 55.f;
  float swingPeriod = 9.f;
  /// The bounce: its height in model units and the time from one touch of the ring to the next.
  float bounceHeight = 7.f;
  float bouncePeriod = 0.75f;
  /// Where the ball rests on the top ring (model units).
  engine::Vec3 ballRest{0.f, 0.f, 0.f};

  void Start() override { Pose(); }
  void LateUpdate() override;

  /// Seconds of real time since the illustration started moving.
  float elapsed() const { return time_; }

 private:
  void Pose();
  float time_ = 0.f;
};

/// Builds the illustration under the launcher's camera: returns the root carrying
/// `LauncherTower`, fitted to `frame`.
engine::GameObject* BuildLauncherTower(engine::GameObject* frame);

}  // namespace content
