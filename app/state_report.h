// The game's fields of the headless driver's `--state` report.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace app {

/// Adds the tower's fields to a `--state` object (level, platforms, column, camera, ball).
void TowerState(nlohmann::json& state);
/// Adds the run's fields to a `--state` object (score, menus, currency, ...).
void RunState(nlohmann::json& state);
/// Adds the kit's fields: "overlay" (the overlay canvas's panels as shown, its information text
/// and loading bar value) and "music" (switch, volume, playing).
void OverlayState(nlohmann::json& state);

}  // namespace app
