// Shader variants of a first frame made ahead. A software rasterizer builds a program's machine
// code for the state it is drawn in at the program's first draw in a context, one program after
// the other on the thread that draws; a start that had to compile its programs (the first on a
// machine) builds all of it from nothing, a later one loads most of it from the driver's disk
// cache and still builds some. Drawing nothing visible with the same programs and states ahead
// of the first frame moves that work off its path: in contexts of workers' own on a first start
// (the driver keeps what they built in its disk cache, where the first frame finds it), and in
// the window's own context on a worker that holds it while the main thread loads the scene and
// lays out the first frame's UI (GlRenderer::PrepareFirstDraws).
#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/mesh.h"
#include "engine/desktop/detail/render_gl_camera.h"
#include "engine/desktop/detail/render_gl_prepare.h"
#include "engine/desktop/detail/render_gl_program_store.h"
#include "engine/desktop/detail/render_gl_quads.h"
#include "engine/desktop/detail/render_gl_shaders.h"
#include "engine/desktop/render_gl.h"

namespace engine {

bool GlRenderer::FirstFrameProgramsStored(const std::filesystem::path& programFolder) {
  const GlFlavour flavour = epoxy_is_desktop_gl() ? GlFlavour::Core : GlFlavour::Es;
  const GlProgramStore programs(programFolder, false);
  return programs.HasStored(MeshShaders(flavour, true)) &&
         programs.HasStored(QuadShaders(flavour)) &&
         programs.HasStored(BackgroundShaders(flavour));
}

namespace {
// The screen drawn straight into the window, as the first frame draws it.
void ScissorToTheViewport(GLint viewport[4]) {
  glGetIntegerv(GL_VIEWPORT, viewport);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
}
}  // namespace

bool DrawFirstMeshStates(GlCameraPass& pass, GlResources& res) {
  // One triangle of no area, through the resources' own upload: the vertex layout the meshes
  // have.
  auto point = std::make_shared<Mesh>();
  point->name = "first-frame preparation";
  point->positions.assign(3, Vec3(0.f));
  point->normals.assign(3, Vec3(0.f, 1.f, 0.f));
  point->uvs.assign(3, Vec2(0.f));
  point->indices = {0, 1, 2};
  GpuMesh* mesh = res.MeshFor(point);
  if (!mesh) return false;
  GLint viewport[4] = {0, 0, 1, 1};
  ScissorToTheViewport(viewport);
  pass.DrawAsFirstOpaqueMeshes(*mesh);
  glDisable(GL_SCISSOR_TEST);
  return true;
}

void DrawFirstQuadStates(GlQuads& quads) {
  GLint viewport[4] = {0, 0, 1, 1};
  ScissorToTheViewport(viewport);
  // Triangles of no area: the driver builds a program's code for the state, and the rasterizer
  // draws nothing.
  auto triangle = [&] {
    for (int i = 0; i < 3; ++i) quads.vertices().push_back(UiVertex{0, 0, 1, 0.5f, 0.5f, 1, 1, 1, 1});
  };
  // As GlCameraPass::DrawBackground: after the opaque meshes, depth tested, not written.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  triangle();
  quads.FlushBackground(Mat4(1.f));
  // As the UI's draw: no depth test, blended, from a texture like the UI atlas (RGBA, a side of
  // a power of two, linear, clamped: GlResources::TextureFor).
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  const uint8_t clear[4 * 4 * 4] = {};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  quads.Use(glm::ortho(0.f, float(viewport[2]), 0.f, float(viewport[3]), 0.f, 1.f));
  triangle();
  quads.Upload(quads.vertices());
  quads.DrawRange(0, 3);
  quads.vertices().clear();
  glDeleteTextures(1, &texture);
  // Back to the states a frame starts from.
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

bool GlRenderer::PrepareFirstMeshes(const std::filesystem::path& programFolder) {
  const GlFlavour flavour = epoxy_is_desktop_gl() ? GlFlavour::Core : GlFlavour::Es;
  GlProgramStore programs(programFolder, false);
  GlResources res;
  GlQuads quads;
  GlCameraPass pass(res, quads);
  if (!pass.Init(programs, flavour)) return false;
  res.Init();
  if (!DrawFirstMeshStates(pass, res)) return false;
  glFinish();
  return true;
}

bool GlRenderer::PrepareFirstFrame(const std::filesystem::path& programFolder) {
  const GlFlavour flavour = epoxy_is_desktop_gl() ? GlFlavour::Core : GlFlavour::Es;
  GlProgramStore programs(programFolder, false);
  GlQuads quads;
  if (!quads.Init(programs.Link(QuadShaders(flavour)), programs.Link(BackgroundShaders(flavour))))
    return false;
  DrawFirstQuadStates(quads);
  glFinish();
  return true;
}

}  // namespace engine
