// The game scene's use of its colour schemes: the column's colours blend from a light scheme at
// the top of a level to one tinted with the level's colour at its bottom, as the ball goes down.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/color_scheme.h"

namespace content {

/// Every frame gives the scheme's `baseCylinderRef` the blend of its first two `baseCylinder`
/// materials at the level's progress (colorSchemen::SwitchColorsLerped). Fewer than two scheme
/// materials do nothing.
class SchemeBlend : public engine::Component {
 public:
  engine::Ref<game::colorSchemen> scheme;

  void Update() override;
};

}  // namespace content
