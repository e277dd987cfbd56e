// A module that includes only what it links (the animation module: core, render, UI) compiles.
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

int LayeringAllowedProbe() { return 0; }
