// Types shared by the game's components: the play variant of a run.
#pragma once

#include <cstdint>

namespace game {

/// The play variant of a run; the ball's `gameId` holds it.
enum class GameType : int32_t {
  GAME_NORMAL = 0,
  GAME_WORLD = 1,
  GAME_SHORT = 2,
  GAME_ANIM = 3,
  GAME_TYPE_MAX = 4,
};

}  // namespace game
