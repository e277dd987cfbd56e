// The desktop window and its input: one SDL window with an OpenGL 3.3 core (or ES 3.0) context,
// mouse, first touch and keys turned into engine input events. Only platform_sdl.cpp talks to the
// windowing library; the headless twin is `NullWindow`.
#pragma once

#include <memory>

#include "engine/platform/window.h"

namespace engine {

/// The SDL-backed window. Making one sets up the process environment the window library reads
/// when it starts (see platform_sdl.cpp), so make it before starting other threads.
std::unique_ptr<Window> MakeSdlWindow();

}  // namespace engine
