// Splash marks lie flat on the ring's top face: the mark's disc turns to face up, keeps the spin
// it was given, and follows its piece as the column turns.
#pragma once

#include "engine/core/component.h"

namespace content {

/// On the disc of a splash mark (a child of the mark's root, which the ball places on a piece
/// with a random turn about the piece's z axis). Before the first frame the disc is turned to
/// lie level, facing up, spun by that random turn about the vertical, just above the point
/// where it was placed; being a child of the piece, it then turns with the ring.
class LieFlat : public engine::Component {
 public:
  /// Height above the placed point (a sliver, so the disc never hides inside the face).
  float lift = 0.03f;

  void Start() override;
};

}  // namespace content
