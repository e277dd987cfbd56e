// Deliberately wrong: an engine source that includes the game. It must not compile.
#include "engine/core/engine.h"
#include "game/ball.h"

int LayeringEngineIncludesGameProbe() { return 0; }
