// Decorative motion: an object that turns steadily about its own up axis.
#pragma once

#include "engine/core/component.h"

namespace game {

/// Turns its object about its local y axis by `Speed` degrees per second of scaled time, so it
/// stands still while the game is frozen (time scale 0).
class SelfRotation : public engine::Component {
 public:
  /// Degrees per second; scene data.
  float Speed = 0.f;

  void Update() override;
};

}  // namespace game
