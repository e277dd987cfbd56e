// GPU copies of meshes, textures and render targets, and materials' resolved looks, cached by
// identity and version and dropped when their source dies.
#include "engine/desktop/detail/render_gl_resources.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/desktop/detail/render_gl_mesh_data.h"

namespace engine {

// Must run before MeshFor, whose vertex arrays record instances_ as the source of their per-copy
// attributes. The white pixel stands in where there is no texture: multiplying by it leaves a
// colour unchanged.
void GlResources::Init() {
  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  // Sampled like every other texture (linear, clamped), so the driver compiles no extra shader
  // variants for it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenBuffers(1, &instances_);
}

// Returns null for a missing or empty mesh. A live entry is returned without comparing its
// contents with the mesh. The result points into the cache, so it must not be used after its entry
// is erased.
GpuMesh* GlResources::MeshFor(const MeshPtr& m) {
  if (!m || m->positions.empty() || m->indices.empty()) return nullptr;
  auto it = meshes_.find(m.get());
  if (it != meshes_.end()) {
    // The key is a bare address, which a new mesh can get after the old one died. An expired
    // source shows that the entry belongs to the dead mesh, so its buffers go and new ones are
    // made.
    if (!it->second.source.expired()) return &it->second;
    Release(it->second);
    meshes_.erase(it);
  }
  GpuMesh g;
  g.source = m;
  g.convex = ConvexSolidOf(*m, g.solid);
  const MeshData data = MeshDataOf(*m);
  if (data.dropped > 0)
    Log::Warning("Renderer: mesh \"" + m->name + "\" has bad triangles; they are not drawn");
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(float)),
               data.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  // The index buffer binding is part of the vertex array's state, so it is made while g.vao is
  // bound and must not be undone before the array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * 4), data.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // A vertex is eight floats, 32 bytes: position at 0, normal at 12, texture coordinates at 24.
  // MeshDataOf must write them in this order.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
  // Each copy's placement (a column-major matrix) and colours, one per instance.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  // A matrix attribute takes four locations, one per column: column 2 goes to location 5 and
  // starts two Vec4s into the model matrix.
  for (GLuint column = 0; column < 4; ++column) {
    glEnableVertexAttribArray(3 + column);
    glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(offsetof(MeshInstance, model) +
                                                  column * sizeof(Vec4)));
    // A divisor of 1 moves the attribute on once per copy instead of once per vertex.
    glVertexAttribDivisor(3 + column, 1);
  }
  const size_t colours[4] = {offsetof(MeshInstance, base), offsetof(MeshInstance, shade),
                             offsetof(MeshInstance, spec), offsetof(MeshInstance, shininess)};
  // Locations 7 to 9 take four floats each; location 10, the highlight exponent, takes one.
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(7 + i);
    glVertexAttribPointer(7 + i, i < 3 ? 4 : 1, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(colours[i]));
    glVertexAttribDivisor(7 + i, 1);
  }
  glBindVertexArray(0);
  g.count = GLsizei(data.indices.size());
  return &(meshes_[m.get()] = g);
}

// Frees only what the mesh owns; instances_ is shared by every mesh's vertex array and stays. The
// caller erases the cache entry.
void GlResources::Release(GpuMesh& g) {
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ibo);
  glDeleteVertexArrays(1, &g.vao);
}

// A render texture gives the colour texture that TargetFor made for it, or white when there is no
// live target. An upload changes the texture binding of the active unit but a cache hit does not,
// so callers must bind the returned id themselves.
GLuint GlResources::TextureFor(const TexturePtr& t) {
  if (!t) return white_;
  if (auto* rt = dynamic_cast<const RenderTexture*>(t.get())) {
    auto it = targets_.find(rt);
    if (it != targets_.end() && !it->second.source.expired()) return it->second.color;
  }
  auto* t2 = dynamic_cast<Texture2D*>(t.get());
  if (!t2) return white_;
  auto it = textures_.find(t.get());
  if (it != textures_.end() && it->second.source.expired()) {
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) {
    GpuTexture g;
    g.source = t;
    glGenTextures(1, &g.id);
    it = textures_.emplace(t.get(), g).first;
  }
  GpuTexture& g = it->second;
  // An entry at version 0 has had nothing uploaded and takes the whole path. If the GPU holds
  // version 5 and the texture is at 7 with only rectangles written since, just those of versions 6
  // and 7 are sent.
  if (g.version != t->version()) {
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (g.version != 0 && t2->OnlyWrittenSince(g.version)) {
      UploadWritten(*t2, g.version);
    } else {
      UploadWhole(*t2);
      // Filtering is set only with a whole upload; the path for written rectangles leaves it as it
      // was.
      GLint filter = t2->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    g.version = t->version();
    // Comes after the upload, which still reads the texture's list of written rectangles.
    t2->Uploaded(g.version);
  }
  return g.id;
}

// Works on the texture currently bound, as do FillWhole and UploadWritten, so the caller binds it
// first.
void GlResources::UploadWhole(const Texture2D& t) {
  const int w = t.width(), h = t.height();
  if (t.keepsPixels()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    return;
  }
  // No copy in memory: the fill colour (unless one rectangle covers it all), then what was
  // written on it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const bool covered =
      t.holdsEveryWritten() &&
      std::any_of(t.written().begin(), t.written().end(), [&](const Texture2D::Written& r) {
        return r.x == 0 && r.y == 0 && r.w == w && r.h == h && r.version <= t.version();
      });
  // The fill has to go before the written rectangles, or it would paint over them.
  if (!covered) FillWhole(t);
  if (!t.holdsEveryWritten())
    Log::Warning("Renderer: texture \"" + t.name +
                 "\" keeps no pixels and was uploaded before; parts of it are lost");
  // Since 0 takes in every rectangle with a version above 0, up to the texture's current one.
  UploadWritten(t, 0);
}

void GlResources::FillWhole(const Texture2D& t) {
  // A band of rows at a time, so no whole picture is made in memory.
  const int w = t.width(), h = t.height();
  const int bandRows = std::min(h, 32);
  std::vector<uint8_t> band(size_t(w) * size_t(bandRows) * 4);
  const Color32 fill = t.fill();
  for (size_t i = 0; i < band.size(); i += 4)
    band[i] = fill.r, band[i + 1] = fill.g, band[i + 2] = fill.b, band[i + 3] = fill.a;
  // The last band is cut to the rows left: a height of 100 gives bands at 0, 32 and 64, then one
  // of 4 rows at 96.
  for (int y = 0; y < h; y += bandRows)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, w, std::min(bandRows, h - y), GL_RGBA, GL_UNSIGNED_BYTE,
                    band.data());
}

// Sends rectangles in list order, so where two overlap the later one in the list shows.
void GlResources::UploadWritten(const Texture2D& t, uint64_t since) {
  for (const Texture2D::Written& r : t.written()) {
    if (r.version <= since || r.version > t.version()) continue;
    if (t.keepsPixels()) {
      // Straight from the texture's own rows.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
      // The row length set above makes GL step by the full texture width between rows of a
      // narrower rectangle. In a texture 10 wide, a rectangle at x 3, y 2 starts at byte (2 * 10 +
      // 3) * 4 = 92.
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE,
                      &t.pixels()[(size_t(r.y) * size_t(t.width()) + size_t(r.x)) * 4]);
      // Back to 0, since this state is global and later uploads from tightly packed rows would be
      // read with the wrong step.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE,
                      r.rgba.data());
    }
  }
}

// `rt` must not be null. A changed size rebuilds the target, losing its picture. Making a target
// leaves framebuffer 0 bound, while a cache hit leaves the binding alone, so callers bind the fbo
// themselves.
GpuTarget* GlResources::TargetFor(const RenderTexturePtr& rt) {
  auto it = targets_.find(rt.get());
  if (it != targets_.end() && (it->second.source.expired() || it->second.width != rt->width() ||
                               it->second.height != rt->height())) {
    Release(it->second);
    targets_.erase(it);
    it = targets_.end();
  }
  if (it != targets_.end()) return &it->second;
  GpuTarget g;
  g.source = rt;
  g.width = rt->width();
  g.height = rt->height();
  glGenFramebuffers(1, &g.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glGenTextures(1, &g.color);
  glBindTexture(GL_TEXTURE_2D, g.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  // GL's default minifying filter expects mipmaps, and this texture has a single level, so it
  // could not be sampled without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
  glGenRenderbuffers(1, &g.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, g.width, g.height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Log::Error("Renderer: cannot make a render target of " + std::to_string(g.width) + " x " +
               std::to_string(g.height));
    // A failed target is not cached, so the next call tries again.
    Release(g);
    return nullptr;
  }
  return &(targets_[rt.get()] = g);
}

void GlResources::Release(GpuTarget& g) {
  glDeleteFramebuffers(1, &g.fbo);
  glDeleteTextures(1, &g.color);
  glDeleteRenderbuffers(1, &g.depth);
}

// `material` must not be null. A look is reused only while the same live material is at the same
// version; comparing the locked source also catches a new material at an old address.
const MaterialLook& GlResources::LookOf(const MaterialPtr& material) {
  CachedLook& cached = looks_[material.get()];
  if (!cached.source.expired() && cached.source.lock() == material &&
      cached.version == material->version())
    return cached.look;
  const Material& m = *material;
  MaterialLook& look = cached.look;
  cached.source = material;
  cached.version = m.version();
  // Any shader name other than these three counts as Lit.
  look.kind = m.shader == "Gradient" ? MaterialKind::Gradient
              : m.shader == "Unlit"  ? MaterialKind::Unlit
              : m.shader == "Particle" ? MaterialKind::Particle
                                       : MaterialKind::Lit;
  // Worked out before `cull`, which depends on it.
  look.blended = m.renderQueue >= 3000 || look.kind == MaterialKind::Particle;
  // Lit meshes are closed solids wound counter-clockwise seen from the front, so their back
  // faces are skipped. Unlit and blended surfaces (decals, effects) and materials with "_Cull"
  // 0 draw both sides.
  look.cull = look.kind != MaterialKind::Unlit && !look.blended &&
              !(m.HasProperty("_Cull") && m.GetFloat("_Cull") == 0.f);
  look.base = Color::Multiply(m.GetColor("_Color"), m.GetColor("_ColorMain"));
  look.shade = m.HasProperty("_MidColor") ? m.GetColor("_MidColor") : look.base.Scaled(0.55f);
  // The mesh shader multiplies the highlight colour by its alpha, so the default is white at a
  // strength of 0.35.
  look.spec = m.HasProperty("_SpecColor") ? m.GetColor("_SpecColor") : Color{1, 1, 1, 0.35f};
  // Kept at 1 or more: the mesh shader takes an exponent below 0 as the mark of an unlit copy.
  look.shininess = m.HasProperty("_Glossiness") ? std::max(m.GetFloat("_Glossiness"), 1.f) : 24.f;
  look.texture = m.mainTexture();
  if (!look.texture) look.texture = m.GetTexture("_Texture");
  // The view runs from the top colour at its head through the middle colour at half height to
  // the bottom colour at its foot.
  look.top = m.GetColor("_ColorMain");
  // The gradient reuses properties the lit look also reads: "_SpecColor" is both the highlight
  // colour and the foot of the gradient.
  look.bottom = m.GetColor("_SpecColor");
  // Without a middle colour, the halfway mix is used: 0.2 above and 0.6 below give 0.4.
  look.mid = m.HasProperty("_MidColor") ? m.GetColor("_MidColor")
                                        : Color::Lerp(look.top, look.bottom, 0.5f);
  return look;
}

// The lookups replace a dead entry only when its address is asked for again; this sweep frees the
// rest. It deletes GL objects, so the context must be current. GL names are released before the
// erase, which destroys the only record of them.
void GlResources::CollectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();)
    if (it->second.source.expired())
      Release(it->second), it = meshes_.erase(it);
    else
      ++it;
  for (auto it = textures_.begin(); it != textures_.end();)
    if (it->second.source.expired())
      glDeleteTextures(1, &it->second.id), it = textures_.erase(it);
    else
      ++it;
  for (auto it = targets_.begin(); it != targets_.end();)
    if (it->second.source.expired())
      Release(it->second), it = targets_.erase(it);
    else
      ++it;
  particleAtlas_.CollectGarbage();
  // Looks hold no GL objects of their own, so erasing the entry is enough.
  for (auto it = looks_.begin(); it != looks_.end();)
    if (it->second.source.expired())
      it = looks_.erase(it);
    else
      ++it;
}

}  // namespace engine
