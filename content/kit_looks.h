// Small scene components that keep the kit's screens right at every screen size and state: a
// picture scaled to fit the space its parent leaves, and the pause panel's promotional picture
// painted sharp for the size it is drawn at.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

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

}  // namespace content
