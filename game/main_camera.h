// The camera follow `MainCamera`: keeps the camera a fixed height above the falling ball and lets
// it move only downwards; after a win it rises for about a second. One per game scene, reached
// through BaseSceneManager<MainCamera>.
#pragma once

#include "engine/core/object.h"
#include "engine/core/singleton.h"
#include "engine/core/task.h"

namespace engine {
class GameObject;
}

namespace game {

/// Sits on the camera's object. Public fields are scene data.
class MainCamera : public engine::BaseSceneManager<MainCamera> {
 public:
  /// The world x and z the camera is held at while it follows.
  static constexpr float kFollowX = 0.f;
  static constexpr float kFollowZ = -50.f;
  /// Rise speed after a win, in units per second, and its duration in seconds.
  static constexpr float kRiseSpeed = 15.f;
  static constexpr float kRiseTime = 1.f;

  MainCamera() = default;
  MainCamera(const MainCamera&) = default;

  /// Height kept above the ball while following, in world units.
  float Yoffset = 0.f;
  /// The ball's object.
  engine::Ref<engine::GameObject> mc;
  /// The follow rule runs only while this is set.
  bool isFolloving = true;

  /// The follow rule: moves the camera down to `Yoffset` above a ball that fell below that, and
  /// holds it at x = 0, z = -50.
  void Update() override;

  /// Stops following and starts the rise.
  void GoUp();
  /// The rise: 15 units per second straight up for about 1 s of scaled time. Not started.
  engine::Task GoUpTask();
};

}  // namespace game
