// The game scene's use of its colour schemes: the column's colours blend from a light scheme at
// the top of a level to one tinted with the level's colour at its bottom, as the ball goes down.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/color_scheme.h"

namespace content {

/// Every frame gives the scheme's `baseCylinderRef` the blend of its first two `baseCylinder`
/// materials at the level's progress (colorSchemen::SwitchColorsLerped). Fewer than two scheme
/// materials do nothing. A frame whose progress and materials are those of the last blend
/// (nothing passed, nothing else changed the three materials) leaves them alone.
class SchemeBlend : public engine::Component {
 public:
  engine::Ref<game::colorSchemen> scheme;

  void Update() override;

 private:
  // What the last blend was made from, and the blended material's version after it.
  struct Made {
    float eased = 0.f;
    const engine::Material* from = nullptr;
    const engine::Material* to = nullptr;
    const engine::Material* into = nullptr;
    uint64_t fromVersion = 0, toVersion = 0, intoVersion = 0;
    bool operator==(const Made&) const = default;
  };
  Made last_;
  bool made_ = false;
};

}  // namespace content
