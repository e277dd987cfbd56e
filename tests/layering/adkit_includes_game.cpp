// Deliberately wrong: the advertising kit reaching up into the game. It must not compile.
#include "adkit/qx_ad_manager.h"
#include "game/menu.h"

int LayeringAdkitIncludesGameProbe() { return 0; }
