// Where a score pop-up shows: beside the ball on the screen, stacked above the pop-ups still
// showing, and hidden while a menu covers the run.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace content {

/// On a pop-up's root (a UI rectangle under the run's canvas). When the copy is made it moves
/// to the ball's screen position plus `offset` (canvas units), one `stackStep` higher for each
/// pop-up of the same `stack` still showing; every frame it hides its children while the fail,
/// win, revive or wheel screen is up.
class PopUpPlacer : public engine::Component {
 public:
  /// From the ball's centre to the pop-up's pivot, in canvas units.
  engine::Vec2 offset{150.f, 40.f};
  /// The rise per pop-up already showing in the same stack.
  float stackStep = 95.f;
  /// Pop-ups of one stack pile up on each other (the plain "+N" and the extra label apart).
  int stack = 0;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Place();
  bool MenuShown() const;
  bool hidden_ = false;
};

}  // namespace content
