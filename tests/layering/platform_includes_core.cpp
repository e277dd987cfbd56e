// Deliberately wrong: a platform service reaching up into the engine that owns it. The platform
// interfaces sit below the core and hand what they produce to it (input events, host replies)
// through the interfaces the core gives them. It must not compile.
#include "engine/platform/window.h"
#include "engine/core/engine.h"

int LayeringPlatformIncludesCoreProbe() { return 0; }
