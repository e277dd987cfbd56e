// Deliberately wrong: the UI toolkit reaching into the cameras, which it does not link. Picking,
// which needs both, lives in engine/pick. It must not compile.
#include "engine/ui/ui_system.h"
#include "engine/render/camera.h"

int LayeringUiIncludesRenderProbe() { return 0; }
