// The kit's test panels as scene data: the template "QXTestCanvas" of the simulated native-ad
// panel (a native ad card that slides up from the bottom edge) and the pop-out drawer of the game
// scene (a cross-promotion drawer that slides in from the right edge).
#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace content {

/// Registers the template "QXTestCanvas".
void RegisterTestPanelTemplates(engine::Engine& engine);

/// Builds the pop-out drawer on a canvas of its own in the scene being built; returns the
/// canvas object.
engine::GameObject* BuildPopOutDrawer();

}  // namespace content
