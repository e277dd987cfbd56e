// The renderer's GPU copies of the engine's meshes, textures and render targets, and what it
// derives from materials, cached by identity (and version) and dropped when their source dies.
// Internal to render_gl; needs a current OpenGL context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/desktop/detail/render_gl_background.h"
#include "engine/desktop/detail/render_gl_particle_atlas.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

/// A mesh's vertex and index buffers, and its corners and edges when it is a closed convex solid
/// (its outline on the screen is then known without drawing it).
struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  bool convex = false;
  ConvexSolid solid;
};

/// A render target's framebuffer: its colour texture and depth buffer.
struct GpuTarget {
  std::weak_ptr<RenderTexture> source;
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
};

/// How a material draws, told by its shader name.
enum class MaterialKind { Lit, Unlit, Gradient, Particle };

/// What the renderer reads from a material, resolved once per version of it (the property maps
/// and the shader name are looked at only when the material changed).
struct MaterialLook {
  MaterialKind kind = MaterialKind::Lit;
  /// Drawn blended, back to front ("Particle", or a render queue of 3000 and above).
  bool blended = false;
  /// Back faces skipped: lit, opaque and without "_Cull" 0.
  bool cull = true;
  /// Lit and unlit meshes: base, shade and highlight colours, highlight exponent, picture.
  Color base, shade, spec;
  float shininess = 24.f;
  TexturePtr texture;
  /// A "Gradient" background: top, middle and bottom colours.
  Color top, mid, bottom;
};

/// One drawn copy of a mesh: its placement and its material's colours, which the mesh program
/// reads as per-copy attributes (3 to 6 the placement, 7 to 10 the colours and highlight), so
/// copies in materials that differ only in colour share one draw.
struct MeshInstance {
  Mat4 model;
  Color base, shade, spec;
  float shininess = 24.f;  // below 0: the copy is drawn unlit, in its base colour
  float unused[3] = {0.f, 0.f, 0.f};
};
static_assert(sizeof(MeshInstance) == 32 * sizeof(float), "the attribute layout is packed");

/// The GPU side of the engine's resources.
class GlResources {
 public:
  /// Makes the plain white texture that stands in for "no picture".
  void Init();
  GLuint white() const { return white_; }
  /// The buffer of drawn copies (MeshInstance) that every mesh's vertex array reads as its
  /// instance attributes.
  GLuint instances() const { return instances_; }
  /// The mesh's buffers, made on first use; nullptr for a mesh without triangles.
  GpuMesh* MeshFor(const MeshPtr& mesh);
  /// The texture's GPU copy, uploaded again when its version changed (only the rectangles
  /// written since, when that is all that changed); a render target's colour texture; white
  /// for none.
  GLuint TextureFor(const TexturePtr& texture);
  /// The target's framebuffer, made again when its size changed; nullptr (with an error line)
  /// when the driver cannot make one.
  GpuTarget* TargetFor(const RenderTexturePtr& target);
  /// Particle pictures, packed into one texture.
  GlParticleAtlas& particleAtlas() { return particleAtlas_; }
  /// The material's resolved look.
  const MaterialLook& LookOf(const MaterialPtr& material);
  /// Drops the GPU copies (and looks) of sources that died; the particle atlas starts afresh
  /// when a picture in it died.
  void CollectGarbage();

 private:
  // A texture's whole picture, or only the rectangles written after `since` (onto the bound
  // texture).
  static void UploadWhole(const Texture2D& texture);
  static void UploadWritten(const Texture2D& texture, uint64_t since);
  // Every pixel of the bound texture in the fill colour of a texture that keeps no pixels.
  static void FillWhole(const Texture2D& texture);
  struct GpuTexture {
    std::weak_ptr<Texture> source;
    GLuint id = 0;
    uint64_t version = 0;
  };
  struct CachedLook {
    std::weak_ptr<Material> source;
    uint64_t version = 0;
    MaterialLook look;
  };
  static void Release(GpuMesh& g);
  static void Release(GpuTarget& g);

  GLuint white_ = 0, instances_ = 0;
  GlParticleAtlas particleAtlas_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::unordered_map<const RenderTexture*, GpuTarget> targets_;
  std::unordered_map<const Material*, CachedLook> looks_;
};

}  // namespace engine
