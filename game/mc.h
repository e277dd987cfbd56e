// The ball controller `mc`: bounce, contacts, combo, score, fail, win and revive.
// (Grows with the ball-and-run work; the tower reads only the fields below.)
#pragma once

#include "engine/core/singleton.h"
#include "game/game_types.h"

namespace game {

class mc : public engine::BaseSceneManager<mc> {
 public:
  /// The play variant of the run.
  GameType gameId = GameType::GAME_NORMAL;
  /// The ball is in play (not failed, not won).
  bool isActive = true;
  /// The run has been started from the start menu.
  bool isGameStarted = false;
};

}  // namespace game
