// One camera's view: lit opaque meshes front to back, the background where they left the view
// uncovered, then blended meshes, sprites and camera-facing particles back to front. Internal to
// render_gl; needs a current OpenGL context.
#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/desktop/detail/render_gl_program_store.h"
#include "engine/desktop/detail/render_gl_quads.h"
#include "engine/desktop/detail/render_gl_resources.h"
#include "engine/desktop/render_gl.h"
#include "engine/render/render_model.h"

namespace engine {

class ParticleSystem;
class SpriteRenderer;

/// Draws cameras with the renderer's resources and quads.
class GlCameraPass {
 public:
  GlCameraPass(GlResources& resources, GlQuads& quads) : res_(resources), quads_(quads) {}
  /// Links the mesh program from `store`; false when it does not link. It draws every mesh
  /// until AllowUntextured: then untextured meshes get a program of their own without the
  /// texture read (linked when first needed), which the software rasterizer would otherwise
  /// pay for every fragment, as it runs both sides of a branch. Linking it only after the
  /// first frame keeps its compile out of a first start's first picture.
  bool Init(GlProgramStore& store, GlFlavour flavour);
  void AllowUntextured() { untexturedAllowed_ = true; }
  /// Links the untextured mesh program now rather than when first needed.
  void LinkUntextured() { LinkMeshProgram(false); }
  /// Draws a camera into the bound framebuffer, its viewport moved by (`offsetX`, `offsetY`)
  /// (where the screen starts in the window; 0 for targets and the multisampled picture).
  void Draw(Camera& camera, int offsetX, int offsetY, RenderStats& stats);
  /// Draws `mesh` (triangles of no area: nothing shows) as a pass's first opaque meshes are
  /// drawn in a first frame: the same program, states and vertex layout, so the driver builds
  /// their code (a worker's context does this ahead of the first frame).
  void DrawAsFirstOpaqueMeshes(GpuMesh& mesh);
  /// Runs once, before the first mesh draw.
  std::function<void()> beforeFirstMeshDraw;

 private:
  struct MeshProgram {
    GLuint id = 0;
    bool linked = false;  // tried
    GLint viewProj = -1, tex = -1, eye = -1;
    // The pass whose uniforms the program holds (a program keeps its uniforms while other
    // programs draw).
    unsigned pass = 0;
  };
  // What every mesh program of a pass is given.
  struct PassUniforms {
    Mat4 viewProj;
    Vec3 eye;
  };
  // Binds the mesh program for that kind of material (linked on first use), with the pass's
  // uniforms (sent once per pass: a program keeps them while others draw); returns it.
  MeshProgram& UseMeshProgram(bool textured);
  MeshProgram& LinkMeshProgram(bool textured);
  struct Sorted {
    float depth;
    const DrawItem* item;  // mesh or sprite
    const ParticleSystem* particles;
  };
  void DrawBackground(const Camera& camera, RenderStats& stats);
  // The states the opaque meshes draw in (depth tested and written, back faces culled where
  // their look says so, not blended).
  static void BeginOpaque();
  // Copies of one mesh with the same winding, in materials that draw alike but for their
  // colours (`look` is the first copy's): one instanced draw.
  struct Group {
    GpuMesh* mesh;
    const MaterialLook* look;
    bool mirrored;
    std::vector<MeshInstance> copies;
  };
  // Adds a copy to `groups`: to the group of its mesh and material (`anyGroup`), or only to the
  // last group if that draws alike.
  void Add(std::vector<Group>& groups, size_t& used, const DrawItem& item,
           const MaterialLook& look, bool anyGroup);
  // Joins the groups that draw alike into the first of them.
  static void MergeAlike(std::vector<Group>& groups, size_t& used);
  void DrawGroup(const Group& group, RenderStats& stats);
  void DrawSprite(const DrawItem& item, const SpriteRenderer& s, const Mat4& viewProj,
                  RenderStats& stats);
  // Adds a system's particles to the quads gathered for one draw (first drawing those gathered
  // so far if they need another texture).
  void DrawParticles(const ParticleSystem& ps, const Mat4& viewProj, const Camera& camera,
                     RenderStats& stats);
  // Draws the particles gathered.
  void FlushParticles(RenderStats& stats);
  // The texture a system's particles draw with (0: none, a soft dot) and their texture
  // rectangle in it.
  GLuint ParticleTexture(const ParticleSystem& ps, GlParticleAtlas::Uv& uv);

  GlResources& res_;
  GlQuads& quads_;
  GlProgramStore* store_ = nullptr;
  GlFlavour flavour_ = GlFlavour::Core;
  MeshProgram programs_[2];  // untextured, textured
  bool untexturedAllowed_ = false;
  const MeshProgram* bound_ = nullptr;  // the mesh program in use in this pass, if any
  PassUniforms pass_{};
  std::optional<DetailChoice> detail_;  // of the pass being drawn
  unsigned passNumber_ = 0;  // counts the passes drawn; programs hold the uniforms of one
  GLuint particleTexture_ = 0;  // of the particles gathered, 0 while none needs one
  std::vector<DrawItem> items_;
  std::vector<Sorted> blended_, opaque_;
  std::vector<Vec2> hole_, outline_;  // the background's hole, a solid's outline
  // Reused from frame to frame; only the first `used` are live.
  std::vector<Group> groups_;
};

}  // namespace engine
