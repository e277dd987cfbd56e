// Platform bookkeeping: recording and destroying a platform's pieces.
#include "game/tower_platform.h"

#include "engine/core/game_object.h"

namespace game {

TowerPlatform* TowerPlatform::Track(engine::GameObject& platform) {
  auto* tracked = platform.GetComponent<TowerPlatform>();
  if (!tracked) tracked = platform.AddComponent<TowerPlatform>();
  if (tracked->pieces.empty()) {
    const engine::Transform& t = platform.transform();
    const int count = t.childCount();
    tracked->pieces.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) tracked->pieces.emplace_back(&t.GetChild(i)->gameObject());
  }
  return tracked;
}

void TowerPlatform::DestroyWithPieces(engine::GameObject& platform) {
  if (auto* tracked = platform.GetComponent<TowerPlatform>()) {
    for (auto& piece : tracked->pieces)
      // Pieces still under the platform go with it; detached ones are destroyed on their own.
      if (engine::GameObject* p = piece.get(); p && p->parentObject() != &platform)
        engine::Destroy(p);
  }
  engine::Destroy(&platform);
}

}  // namespace game
