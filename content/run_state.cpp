// The run's part of the headless state report: score, combo, progress, flags, coins and the
// texts of the level and completion labels.
#include <nlohmann/json.hpp>

#include "content/content.h"
#include "engine/core/store.h"
#include "engine/ui/text.h"
#include "game/ball.h"

namespace content {

void RunState(nlohmann::json& state) {
  state["score"] = game::mc::score;
  state["bestScore"] = engine::Prefs::GetInt("bestScore");
  game::mc* ball = game::mc::Instance();
  if (!ball) return;  // not the game scene
  state["scoreInRow"] = ball->scoreInRow;
  state["currentPlayformId"] = ball->currentPlayformId;
  state["isActive"] = ball->isActive;
  state["isGameStarted"] = ball->isGameStarted;
  state["reviveShown"] = ball->reviveShown;
  state["currency"] = ball->currency;
  state["levelText"] = ball->levelText ? ball->levelText->text : std::string();
  state["restartPercentage"] =
      ball->restartPercentage ? ball->restartPercentage->text : std::string();
}

}  // namespace content
