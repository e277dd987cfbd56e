// Shader variants of a first frame made ahead, in a context of a worker thread. A software
// rasterizer builds a program's machine code for the state it is drawn in at the program's first
// draw, one program after the other on the thread that draws, and keeps what it built in its
// disk cache; a start that had to compile its programs (the first on a machine) also builds all
// of those in its first frame. Drawing nothing visible with the same program and state in a
// context of its own, a worker has the driver build and cache them while the main thread builds
// the scene (and the first frame's other programs); the first frame then loads them from the
// driver's cache.
#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/mesh.h"
#include "engine/desktop/detail/render_gl_camera.h"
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

bool GlRenderer::PrepareFirstMeshes(const std::filesystem::path& programFolder) {
  const GlFlavour flavour = epoxy_is_desktop_gl() ? GlFlavour::Core : GlFlavour::Es;
  GlProgramStore programs(programFolder, false);
  GlResources res;
  GlQuads quads;
  GlCameraPass pass(res, quads);
  if (!pass.Init(programs, flavour)) return false;
  res.Init();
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
  glGetIntegerv(GL_VIEWPORT, viewport);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
  pass.DrawAsFirstOpaqueMeshes(*mesh);
  glFinish();
  return true;
}

bool GlRenderer::PrepareFirstFrame(const std::filesystem::path& programFolder) {
  const GlFlavour flavour = epoxy_is_desktop_gl() ? GlFlavour::Core : GlFlavour::Es;
  GlProgramStore programs(programFolder, false);
  GlQuads quads;
  if (!quads.Init(programs.Link(QuadShaders(flavour)), programs.Link(BackgroundShaders(flavour))))
    return false;
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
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
  glFinish();
  glDeleteTextures(1, &texture);
  return true;
}

}  // namespace engine
