// Bookkeeping of one placed platform: the pieces it was built with. A shattered platform's pieces
// are detached from it and fly off, so its children no longer tell what belongs to it; this list
// does, and lets the column drop a platform together with every piece it ever had.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

/// Sits on a platform's root object. `pieces` holds the platform's direct children as they were
/// when it was placed; the entries read absent once a piece is gone.
class TowerPlatform : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> pieces;

  /// Gives `platform` a TowerPlatform that lists its current direct children (kept when it
  /// already has one with a list). Returns the component.
  static TowerPlatform* Track(engine::GameObject& platform);
  /// Destroys the platform and every piece it was placed with, wherever the pieces are now (a
  /// shattered piece is a root of its own). An untracked platform goes with its children.
  static void DestroyWithPieces(engine::GameObject& platform);
};

}  // namespace game
