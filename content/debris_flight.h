// Where the pieces of a shattered ring fly: away from the camera and down the screen, so no piece
// comes at the player or crosses the score and progress bar at the top.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace content {

/// On each piece of a ring. While the piece hangs on its platform it only notes its place. Once
/// the shatter has detached it, every frame after the shatter's own step it bends that step:
/// - the horizontal part keeps its length but follows one straight line chosen at the break: the
///   piece's outward direction, except that a piece heading towards the camera turns sideways
///   (to the side it already leans to) and a little away;
/// - the piece never rises on the screen: if the top of its drawn box would go higher than the
///   frame before (the camera following the ball down, or the piece flying off towards the
///   horizon), the piece is lowered to keep it where it was.
/// Without a main camera the shatter's flight is left as it is.
class DebrisFlight : public engine::Component {
 public:
  /// How much of a piece's speed towards the camera turns into speed away from it (the rest of
  /// it goes sideways). Small, so a front piece passes beside the column instead of into it.
  float awayShare = 0.35f;

  void LateUpdate() override;

 private:
  /// The highest screen row of the piece's drawn box, with the piece's root at `at`; false when
  /// the box is not in front of the camera.
  bool ScreenTop(const engine::Vec3& at, float& top) const;

  bool placed_ = false;   // `last_` holds a position noted in an earlier frame
  bool flying_ = false;   // the shatter has detached the piece and its line is chosen
  engine::Vec3 last_{0.f};
  engine::Vec2 line_{0.f};  // unit horizontal direction (x, z) of the flight
  float top_ = 0.f;         // the screen top the piece may not rise above
  bool hasTop_ = false;
};

/// The horizontal flight direction (x, z) for a piece heading along the unit `heading` while the
/// camera looks at it along the unit `view` (both horizontal): `heading` itself when it points
/// away from the camera or across, else turned sideways to the side it leans to (the right one
/// when it points straight at the camera) with `awayShare` of its approach turned away.
engine::Vec2 BendAwayFromCamera(engine::Vec2 heading, engine::Vec2 view, float awayShare);

}  // namespace content
