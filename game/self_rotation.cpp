// The steady self turn of decorative objects.
#include "game/self_rotation.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace game {

void SelfRotation::Update() {
  transform().Rotate(engine::Vec3(0.f, Speed * engine::Time::deltaTime(), 0.f));
}

}  // namespace game
