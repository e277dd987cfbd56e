// Where a score pop-up shows: beside the ball on the screen, as one combo label that the next
// pop-up replaces and that grows with the streak, kept below the HUD and hidden while a menu
// covers the run.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace content {

/// On a pop-up's root (a UI rectangle under the run's canvas). When the copy is made it moves
/// to the ball's screen position plus `offset` (canvas units) and hides the pop-ups of its
/// `stack` still showing, so a streak reads as one label; a pop-up of a stack listed in
/// `follows` goes with the latest pop-up of that stack instead (the "awesome" line under the
/// points). The label's size grows with the ball's combo. Kept on the screen below the lowest
/// HUD label (with room for its `rise`), and its children hidden while the fail, win, revive or
/// wheel screen is up.
class PopUpPlacer : public engine::Component {
 public:
  /// From the ball's centre to the pop-up's pivot, in canvas units.
  engine::Vec2 offset{150.f, 40.f};
  /// How far the pop-up's text floats up during its animation (canvas units).
  float rise = 60.f;
  /// The pop-ups of one stack replace each other.
  int stack = 0;
  /// With 0 or more: placed at `offset` from the latest showing pop-up of that stack, not from
  /// the ball.
  int follows = -1;
  /// Size per step of the combo (combo / level unit - 1) and the largest size.
  float growth = 0.12f;
  float maxScale = 1.6f;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// The scale given for a combo of `steps` level units.
  float ScaleFor(int steps) const;

 private:
  void Place();
  bool MenuShown() const;
  void ShowChildren(bool show);
  bool hidden_ = false;
  bool replaced_ = false;
};

}  // namespace content
