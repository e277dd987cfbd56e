// Picking: presses outside the UI reach scene objects through a physics ray from the main camera.
// This module sits above the UI toolkit, the cameras and physics, which know nothing of each other;
// a driver turns it on once per engine.
#pragma once

#include "engine/ui/ui_system.h"

namespace engine {
class Engine;

/// A world picker that casts a physics ray from the main camera through the screen point, up to
/// the camera's far plane, against the default ray-cast layers. It hits nothing while the engine
/// has no main camera or no physics world (it never creates one for a press).
ui::WorldPicker CameraRayPicker();

/// Gives `engine`'s UI system the camera-ray picker, so presses over no UI graphic reach the scene
/// object under the pointer. Creates the UI system when it does not exist yet.
void UseCameraRayPicking(Engine& engine);

}  // namespace engine
