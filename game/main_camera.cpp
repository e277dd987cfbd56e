// The camera follow and the rise after a win.
#include "game/main_camera.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace game {

void MainCamera::Update() {
  if (!isFolloving) return;
  const engine::GameObject* ball = mc.get();
  if (!ball) return;
  engine::Transform& t = transform();
  const float ballY = ball->transform().position().y;
  const float cameraY = t.position().y;
  // The camera only ever descends: with Yoffset 5 and the camera at 10, a ball at 4 pulls it to 9,
  // while a ball at 6 leaves it at 10.
  const float y = ballY < cameraY - Yoffset ? ballY + Yoffset : cameraY;
  const engine::Vec3 target(kFollowX, y, kFollowZ);
  if (t.position() != target) t.SetPosition(target);
}

void MainCamera::GoUp() {
  // Update would otherwise reset x and z to the follow position during the rise.
  isFolloving = false;
  StartTask(GoUpTask());
}

engine::Task MainCamera::GoUpTask() {
  float time = kRiseTime;
  for (;;) {
    const float dt = engine::Time::deltaTime();
    time -= dt;
    transform().Translate({0.f, kRiseSpeed * dt, 0.f}, true);
    co_await engine::NextFrame();
    // Tested after the move, so the frame that uses up the time still moves in full.
    if (!(time > 0.f)) co_return;
  }
}

}  // namespace game
