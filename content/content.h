// The scene data of Ringfall: the build list (launcher and game scenes), templates and generated
// assets. The executables call Register once after creating the engine.
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace engine {
class Engine;
class GameObject;
class InputSource;
}  // namespace engine

namespace content {

/// Fills the engine's build list (index 0 "launcher", 1 "game"), registers the templates and
/// turns on camera-ray picking for presses outside the UI.
void Register(engine::Engine& engine);

/// Builds the game scene (index 1): column, platforms, ball, camera, then the run's content.
void BuildGameScene();
/// Adds what the run needs to a game scene that holds the column and the ball: labels, menus,
/// revive panel, wheel, effects, sounds, and the complete ball controller settings.
void BuildRunContent(engine::GameObject* ball, engine::GameObject* column);
/// Registers the templates of the run (pop-ups, decals, effects).
void RegisterRunTemplates(engine::Engine& engine);

/// A bot that plays through the player's input only: "win" (default) lands on safe pieces and
/// drops through gaps; "lose" steers onto hazards. Null when the mode is unknown.
std::unique_ptr<engine::InputSource> MakeAutoplay(const std::string& mode);

/// The screen point (pixels, origin bottom left) at the centre of the rectangle of the active UI
/// object named `objectName`; nullopt when there is none.
std::optional<glm::vec2> TapPoint(const std::string& objectName);

/// Adds the tower's fields to a headless `--state` object (level, platforms, column, camera, ball).
void TowerState(nlohmann::json& state);
/// Adds the run's fields to a headless `--state` object (score, menus, currency, ...).
void RunState(nlohmann::json& state);

}  // namespace content
