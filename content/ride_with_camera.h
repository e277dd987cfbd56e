// Keeps an object at the main camera's placement, for scenery that must stay in view (the
// decorations bought in the shop) without being the camera's child in the scene.
#pragma once

#include "engine/core/component.h"

namespace content {

/// After every frame's updates (the camera's follow and rise are done by then), copies the main
/// camera's world position and rotation onto this object, so its children sit at fixed places
/// in the camera's view. Presentation only: it moves nothing else.
class RideWithCamera : public engine::Component {
 public:
  void Start() override { LateUpdate(); }
  void LateUpdate() override;
};

}  // namespace content
