// Where the pieces of a shattered ring fly: away from the camera and down the screen, so no piece
// comes at the player or crosses the score and progress bar at the top.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace content {

/// On each piece of a ring. While the piece hangs on its platform it only notes its place. Once
/// the shatter has detached it, every frame after the shatter's own step it bends that step:
/// - the horizontal part keeps its length but follows one straight line chosen at the break: the
///   piece's outward direction, except that a piece heading towards the camera turns sideways
///   (to the side it already leans to) and a little away;
/// - the piece never rises on the screen: if the top of its drawn box would go higher than the
///   frame before (the camera following the ball down, or the piece flying off towards the
///   horizon), the piece is lowered to keep it where it was;
/// - once its drawn box has wholly left the view (below the bottom edge, or past a side), the
///   piece is deactivated, as the shatter does at the end of the flight: it never comes back,
///   so it costs nothing more while its platform lasts.
/// Without a main camera the shatter's flight is left as it is.
class DebrisFlight : public engine::Component {
 public:
  /// How much of a piece's speed towards the camera turns into speed away from it (the rest of
  /// it goes sideways). Small, so a front piece passes beside the column instead of into it.
  float awayShare = 0.35f;

  void LateUpdate() override;

 private:
  /// What one frame's screen checks of the piece share: the camera's mapping, and in the
  /// camera's view space the corners of the piece's drawn box relative to its root (turned and
  /// scaled as the piece is this frame) and the world's up. A check at another root place then
  /// turns only that place into view space.
  struct Sight {
    engine::Camera::ScreenProjection project;
    float nearClip = 0.f;
    engine::Vec3 corners[8];
    engine::Vec3 up{0.f};
  };
  /// Where the piece's drawn box lies on the screen: its highest row, its leftmost and rightmost
  /// columns (pixels).
  struct ScreenBox {
    float top = 0.f, left = 0.f, right = 0.f;
  };
  /// Fills `sight` for this frame as `camera` sees the piece; false when it has no mesh.
  bool Look(const engine::Camera& camera, Sight& sight);
  /// The screen box of the piece's drawn box with the piece's root at `root`, given in view
  /// space; false when the box is not in front of the camera.
  static bool ScreenTop(const Sight& sight, const engine::Vec3& root, ScreenBox& box);
  /// How far to move the root at `root` (view space) along the world's up so that no corner of
  /// the box is drawn above the screen row `row`: the largest such move (negative: down). False
  /// when the rows do not grow with height there (seen from straight above, say).
  static bool LowerTo(const Sight& sight, const engine::Vec3& root, float row, float& move);

  bool placed_ = false;   // `last_` holds a position noted in an earlier frame
  uint64_t notedStamp_ = 0;  // the placement's change stamp when `last_` was noted attached
  bool flying_ = false;   // the shatter has detached the piece and its line is chosen
  engine::Vec3 last_{0.f};
  engine::Vec2 line_{0.f};  // unit horizontal direction (x, z) of the flight
  float top_ = 0.f;         // the screen top the piece may not rise above
  bool hasTop_ = false;
  bool hasBox_ = false;   // `boxMin_`/`boxMax_` hold the mesh's bounds, taken at the break
  engine::Vec3 boxMin_{0.f}, boxMax_{0.f};
};

/// The horizontal flight direction (x, z) for a piece heading along the unit `heading` while the
/// camera looks at it along the unit `view` (both horizontal): `heading` itself when it points
/// away from the camera or across, else turned sideways to the side it leans to (the right one
/// when it points straight at the camera) with `awayShare` of its approach turned away.
engine::Vec2 BendAwayFromCamera(engine::Vec2 heading, engine::Vec2 view, float awayShare);

}  // namespace content
