// The scene data of Ringfall: the build list (launcher and game scenes), templates and generated
// assets. The executables call Register once after creating the engine.
#pragma once

#include <array>
#include <filesystem>

#include "engine/core/math.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace content {

/// The game's folder name under the user's data and cache folders.
inline constexpr const char* kFolderName = "ringfall";
/// The game's resource folder: $RINGFALL_RESOURCES, else content/resources of the source tree.
std::filesystem::path ResourceFolder();

/// Fills the engine's build list (index 0 "launcher", 1 "game"), registers the templates, turns
/// on camera-ray picking for presses outside the UI, and points an engine that was given no
/// resource folder at `ResourceFolder()`.
void Register(engine::Engine& engine);

/// Builds the launcher scene (index 0): the overlay canvas "QX_Canvas" with the home, loading and
/// pause panels. The kit's persistent objects are created by its builder too.
void BuildLauncherScene();
/// Builds the game scene (index 1): column, platforms, ball, camera, then the run's content.
void BuildGameScene();
/// Adds what the run needs to a game scene that holds the column and the ball: labels, menus,
/// revive panel, wheel, effects, sounds, and the complete ball controller settings.
void BuildRunContent(engine::GameObject* ball);
/// Adds the kit's part of the game scene over the run's menu canvas: the music settings with the
/// start menu's button that opens them, and the timed rest notice when the kit's test panels are
/// in play.
void BuildGameKitContent(engine::GameObject* menuCanvas);
/// The prize wheel's sector colours, sector k at index k (each sector has its own).
extern const std::array<engine::Color, 8> kWheelSectorColours;
/// Registers the templates of the run (pop-ups, decals, effects).
void RegisterRunTemplates(engine::Engine& engine);

}  // namespace content
