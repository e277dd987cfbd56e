// The scene data of Ringfall: the build list (launcher and game scenes), templates and generated
// assets. The executables call Register once after creating the engine.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace content {

/// Fills the engine's build list (index 0 "launcher", 1 "game") and registers the templates.
void Register(engine::Engine& engine);

/// Adds the tower's fields to a headless `--state` object (level, platforms, column, camera, ball).
void TowerState(nlohmann::json& state);
/// Adds the run's fields to a headless `--state` object (score, menus, currency, ...).
void RunState(nlohmann::json& state);

}  // namespace content
