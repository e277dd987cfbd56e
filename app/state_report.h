// The game's and the kit's fields of the headless driver's `--state` report.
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
/// Adds the kit's fields to a `--state` object: "btnLists", the button router's nine lists as it
/// holds them in memory (after key-pair edits), each {"name", "buttons"} in category order; empty
/// without a router. And "kitTest": {"touchDiagnostics": the touch diagnostics run,
/// "nativePanelOpen": the simulated native-ad card shows (opening, open or closing),
/// "popOutOpen": a pop-out panel shows open or is moving}.
void KitState(nlohmann::json& state);

}  // namespace app
