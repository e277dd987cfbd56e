// Touch diagnostics: for every new touch, a ray from each camera through the touched point lists
// the objects hit, hands each name to the button router as a press of that button, and shows the
// list in the simulated native-ad panel. On a keyboard, P lists the cameras and L closes the panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace adkit {

/// The diagnostics component. The first one created lives for the whole program; a later one
/// destroys its own object at creation.
class TouchDetection : public engine::Component {
 public:
  /// The one live component; empty at program start.
  static inline engine::Ref<TouchDetection> instance;
  /// How many touches were reported so far.
  int32_t n = 0;

  /// How far a touch's ray reaches, in world units.
  static constexpr float kRayLength = 10.f;

  /// Takes the role and survives scene loads, or destroys this object when another holds it.
  void Awake() override;
  /// P, then L, then the touches that began this frame, in index order.
  void Update() override;
  /// Lists the enabled cameras on the console and in the panel.
  void test();

 private:
  void Report(const engine::Vec2& screenPosition);
  std::vector<engine::Camera*> cameras_;  // reused storage for the camera walk
};

}  // namespace adkit
