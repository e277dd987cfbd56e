// The engine-wide screen size lives with the UI toolkit (engine/ui/screen.h); cameras derive their
// pixel rectangles from it. This header is kept so render-side code can include it from here.
#pragma once

#include "engine/ui/screen.h"
