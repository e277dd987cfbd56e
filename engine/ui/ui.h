// The UI toolkit in one include: screen size, canvases, layout rectangles, widgets, listener lists,
// pointer routing and look-ups.
#pragma once

#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/lookup.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_system.h"
