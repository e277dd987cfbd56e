// Draws of nothing visible in the states of a first frame, so that the driver builds the code it
// draws with beforehand (render_gl_prepare.cpp). Internal to render_gl; needs a current OpenGL
// context.
#pragma once

#include "engine/desktop/detail/render_gl_camera.h"
#include "engine/desktop/detail/render_gl_quads.h"
#include "engine/desktop/detail/render_gl_resources.h"

namespace engine {

/// A first frame's opaque meshes: the mesh program, states and vertex layout, with a triangle of
/// no area uploaded through `res`; false when it cannot be uploaded.
bool DrawFirstMeshStates(GlCameraPass& pass, GlResources& res);
/// A first frame's background and UI draws; leaves the states a frame starts from.
void DrawFirstQuadStates(GlQuads& quads);

}  // namespace engine
