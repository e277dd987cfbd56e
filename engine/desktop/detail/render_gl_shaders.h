// The renderer's shading-language sources, written once and given the header of the context they
// are compiled for: a desktop 3.3 core context or an OpenGL ES 3.0 one. Internal to render_gl.
#pragma once

#include <string>

namespace engine {

/// The kind of OpenGL context the renderer draws with.
enum class GlFlavour { Core, Es };

/// A vertex and a fragment shader, complete sources for one flavour.
struct ShaderPair {
  std::string vertex;
  std::string fragment;
};

/// Lit meshes: wrapped diffuse light from a shade to the base colour, a highlight and a rim;
/// `textured`: the base colour times the picture's (a plain mesh reads a white one). Untextured
/// meshes get a program of their own because the software rasterizer runs both sides of a
/// branch: a texture read skipped by a uniform flag would still be paid for every fragment.
ShaderPair MeshShaders(GlFlavour flavour, bool textured);
/// Camera-facing particles, sprites, the background and the UI: textured, coloured quads.
ShaderPair QuadShaders(GlFlavour flavour);
/// The background gradient: the quads' vertex colours alone, never discarding.
ShaderPair BackgroundShaders(GlFlavour flavour);

}  // namespace engine
