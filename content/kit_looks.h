// Small scene components that keep the kit's screens right at every screen size and state and
// let them move: a picture scaled to fit the space its parent leaves, the pause panel's
// promotional picture painted sharp for the size it is drawn at, the loading bar's fill, the
// music switch's knob and a breathing button.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace content {

/// Scales its UI object uniformly (its local scale) so that its own rectangle, as designed,
/// fits inside its parent's rectangle and no more than `maxScale`. The parent is laid out by
/// anchors (a band between the screen's other elements), so the picture keeps its shape while
/// the band changes with the screen's shape.
class FitInParent : public engine::Component {
 public:
  float maxScale = 1.f;

  void Awake() override { Fit(); }
  void LateUpdate() override { Fit(); }

 private:
  void Fit();
};

/// On the pause panel of the notice overlay, whose own image gets one of the promotional
/// pictures each time it opens: the panel's image is tinted to a dim over the whole screen, and
/// this child shows the same picture, painted afresh for the child's size on the screen, with
/// its shape kept.
class PromoPicture : public engine::Component {
 public:
  void OnEnable() override { Show(); }
  void LateUpdate() override { Show(); }

 private:
  void Show();
  engine::ui::SpriteRef shownFor_;
  int shownWidth_ = 0, shownHeight_ = 0;
};

/// On the loading panel's bar, beside the slider the overlay canvas sets to the load's progress:
/// fills `fill` (a horizontally filled image) with the loading screen's progress, never going
/// back. That is the load's progress while the load runs, and once it is done the share of the
/// canvas's shortest loading time that has passed, so a load that finishes at once still fills
/// the bar over the time the panel stays up. Real time.
class LoadingBarFill : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> fill;

  void OnEnable() override;
  void LateUpdate() override;
  /// The filled share now shown, 0..1.
  float shown() const { return shown_; }

 private:
  float elapsed_ = 0.f, shown_ = 0.f;
};

/// On a switch (a toggle with a track, a coloured "on" layer and a knob): slides the knob to the
/// track's right end while on and to its left end while off, in a fifth of a second.
class SwitchKnob : public engine::Component {
 public:
  engine::Ref<engine::ui::Toggle> toggle;
  engine::Ref<engine::GameObject> knob;
  /// From the track's end to the knob's centre, in the track's units.
  float inset = 36.f;

  void Start() override { Place(true); }
  void LateUpdate() override { Place(false); }

 private:
  void Place(bool jump);
  float at_ = 0.f;
};

/// Makes its UI object breathe: its scale swells and settles by `amount` once a `period`, in
/// real time, inviting a press.
class Breathe : public engine::Component {
 public:
  float amount = 0.035f;
  float period = 1.6f;

  void LateUpdate() override;

 private:
  float time_ = 0.f;
};

}  // namespace content
