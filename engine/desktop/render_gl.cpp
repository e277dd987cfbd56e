// OpenGL drawing of the engine's models, on a desktop 3.3 core context or an OpenGL ES 3.0 one (the
// same calls serve both; the shaders come in both flavours). Per camera: lit opaque meshes front to
// back, then the background (a "Gradient" material, or a soft gradient made from the camera's clear
// colour) where they left the view uncovered, then blended meshes, sprites and camera-facing
// particle quads back to front. Then the UI canvases in sorting order. GPU copies of meshes and
// textures are cached by identity and version and dropped when their source dies.
#include "engine/desktop/render_gl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <unordered_map>

#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/desktop/detail/render_gl_program_store.h"
#include "engine/desktop/detail/render_gl_shaders.h"
#include "engine/desktop/ui_draw.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_model.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

struct MeshProgram {
  GLuint id = 0;
  GLint mvp, model, normalMat, color, shade, spec, shininess, lit, useTex, tex, lightDir, eye;
  void Locate() {
    mvp = glGetUniformLocation(id, "uMvp");
    model = glGetUniformLocation(id, "uModel");
    normalMat = glGetUniformLocation(id, "uNormalMat");
    color = glGetUniformLocation(id, "uColor");
    shade = glGetUniformLocation(id, "uShade");
    spec = glGetUniformLocation(id, "uSpec");
    shininess = glGetUniformLocation(id, "uShininess");
    lit = glGetUniformLocation(id, "uLit");
    useTex = glGetUniformLocation(id, "uUseTex");
    tex = glGetUniformLocation(id, "uTex");
    lightDir = glGetUniformLocation(id, "uLightDir");
    eye = glGetUniformLocation(id, "uEye");
  }
};

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

struct GpuTexture {
  std::weak_ptr<Texture> source;
  GLuint id = 0;
  uint64_t version = 0;
};

struct GpuTarget {
  std::weak_ptr<RenderTexture> source;
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
};

using QuadVertex = UiVertex;

struct Blended {
  float depth;
  const DrawItem* item;  // mesh or sprite
  const ParticleSystem* particles;
};

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Scale(const Color& a, float s) {
  return {std::min(a.r * s, 1.f), std::min(a.g * s, 1.f), std::min(a.b * s, 1.f), a.a};
}

}  // namespace

struct GlRenderer::Impl {
  // The screen's multisampled picture: drawn into these, then resolved into the window.
  int msaaWanted = 0, msaa = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  int msWidth = 0, msHeight = 0;
  MeshProgram mesh;
  GLuint quad = 0, quadVao = 0, quadVbo = 0;
  GLint quadViewProj = -1, quadTex = -1, quadSoft = -1;
  GLuint white = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::unordered_map<const RenderTexture*, GpuTarget> targets;
  std::vector<DrawItem> items;
  std::vector<Camera*> cameras;
  std::vector<Blended> blended, opaque;
  std::vector<QuadVertex> quadVerts;
  UiDrawer ui;
  UiDrawList uiList;
  int frames = 0;
  RenderStats* stats = nullptr;
  GlProgramStore programs;
  GlFlavour flavour = GlFlavour::Core;
  int screenWidth = 0, screenHeight = 0;
  // Where the screen lies in the window, and the window's size.
  int screenX = 0, screenY = 0, windowWidth = 0, windowHeight = 0;

  // ----- Caches -----
  GpuMesh* MeshFor(const MeshPtr& m) {
    if (!m || m->positions.empty() || m->indices.empty()) return nullptr;
    auto it = meshes.find(m.get());
    if (it != meshes.end()) {
      if (!it->second.source.expired()) return &it->second;
      Release(it->second);
      meshes.erase(it);
    }
    GpuMesh g;
    g.source = m;
    const size_t n = m->positions.size();
    std::vector<float> data(n * 8, 0.f);
    for (size_t i = 0; i < n; ++i) {
      float* d = &data[i * 8];
      d[0] = m->positions[i].x, d[1] = m->positions[i].y, d[2] = m->positions[i].z;
      if (i < m->normals.size())
        d[3] = m->normals[i].x, d[4] = m->normals[i].y, d[5] = m->normals[i].z;
      else
        d[4] = 1.f;
      if (i < m->uvs.size()) d[6] = m->uvs[i].x, d[7] = m->uvs[i].y;
    }
    // Indices that point past the vertex list would read outside the buffer: drop those triangles.
    std::vector<uint32_t> idx;
    idx.reserve(m->indices.size());
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3)
      if (m->indices[t] < n && m->indices[t + 1] < n && m->indices[t + 2] < n)
        idx.insert(idx.end(), {m->indices[t], m->indices[t + 1], m->indices[t + 2]});
    if (idx.size() != m->indices.size() - m->indices.size() % 3 || m->indices.size() % 3)
      Log::Warning("Renderer: mesh \"" + m->name + "\" has bad triangles; they are not drawn");
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    glBindVertexArray(0);
    g.count = GLsizei(idx.size());
    return &(meshes[m.get()] = g);
  }
  void Release(GpuMesh& g) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    glDeleteVertexArrays(1, &g.vao);
  }

  GLuint TextureFor(const TexturePtr& t) {
    if (!t) return white;
    if (auto* rt = dynamic_cast<const RenderTexture*>(t.get())) {
      auto it = targets.find(rt);
      if (it != targets.end() && !it->second.source.expired()) return it->second.color;
    }
    auto* t2 = dynamic_cast<const Texture2D*>(t.get());
    if (!t2) return white;
    auto it = textures.find(t.get());
    if (it != textures.end() && it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      textures.erase(it);
      it = textures.end();
    }
    if (it == textures.end()) {
      GpuTexture g;
      g.source = t;
      glGenTextures(1, &g.id);
      it = textures.emplace(t.get(), g).first;
    }
    GpuTexture& g = it->second;
    if (g.version != t->version()) {
      glBindTexture(GL_TEXTURE_2D, g.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, t2->pixels().data());
      GLint filter = t2->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      g.version = t->version();
    }
    return g.id;
  }

  GpuTarget* TargetFor(const RenderTexturePtr& rt) {
    auto it = targets.find(rt.get());
    if (it != targets.end() && (it->second.source.expired() || it->second.width != rt->width() ||
                                it->second.height != rt->height())) {
      ReleaseTarget(it->second);
      targets.erase(it);
      it = targets.end();
    }
    if (it != targets.end()) return &it->second;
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
      ReleaseTarget(g);
      return nullptr;
    }
    return &(targets[rt.get()] = g);
  }
  void ReleaseTarget(GpuTarget& g) {
    glDeleteFramebuffers(1, &g.fbo);
    glDeleteTextures(1, &g.color);
    glDeleteRenderbuffers(1, &g.depth);
  }

  void CollectGarbage() {
    for (auto it = meshes.begin(); it != meshes.end();)
      if (it->second.source.expired())
        Release(it->second), it = meshes.erase(it);
      else
        ++it;
    for (auto it = textures.begin(); it != textures.end();)
      if (it->second.source.expired())
        glDeleteTextures(1, &it->second.id), it = textures.erase(it);
      else
        ++it;
    for (auto it = targets.begin(); it != targets.end();)
      if (it->second.source.expired())
        ReleaseTarget(it->second), it = targets.erase(it);
      else
        ++it;
  }

  // ----- Drawing -----
  void DrawBackground(const Camera& camera) {
    const Material* grad = nullptr;
    for (auto& item : items)
      for (auto& m : *item.materials)
        if (m && m->shader == "Gradient") grad = m.get();
    // The view runs from the top colour at its head through the middle colour at half height to
    // the bottom colour at its foot.
    Color top, mid, bottom;
    if (grad) {
      top = grad->GetColor("_ColorMain");
      bottom = grad->GetColor("_SpecColor");
      mid = grad->HasProperty("_MidColor") ? grad->GetColor("_MidColor")
                                           : Color::Lerp(top, bottom, 0.5f);
    } else if (camera.clearFlags == CameraClearFlags::SolidColor) {
      // A plain clear colour still gets a soft vertical fall-off so the scene never looks flat.
      top = camera.backgroundColor;
      bottom = Scale(camera.backgroundColor, 0.82f);
      mid = Color::Lerp(top, bottom, 0.5f);
    } else {
      return;
    }
    // Two quads on the far plane with those colours at their corners, drawn by the quad program
    // under the particles' state, so the driver needs no extra program or compiled variant.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(quad);
    const Mat4 identity(1.f);
    glUniformMatrix4fv(quadViewProj, 1, GL_FALSE, &identity[0][0]);
    const float rows[3] = {-1.f, 0.f, 1.f};
    const Color colours[3] = {bottom, mid, top};
    for (int band = 0; band < 2; ++band) {
      const float y0 = rows[band], y1 = rows[band + 1];
      const Color &c0 = colours[band], &c1 = colours[band + 1];
      auto corner = [&](float x, bool upper) {
        const Color& c = upper ? c1 : c0;
        quadVerts.push_back({x, upper ? y1 : y0, 1.f, 0.5f, 0.5f, c.r, c.g, c.b, 1.f});
      };
      corner(-1, false), corner(1, false), corner(1, true);
      corner(-1, false), corner(1, true), corner(-1, true);
    }
    FlushQuads(white, false);
    glDepthMask(GL_TRUE);
  }

  void SetMaterial(const Material& m, bool lit) {
    Color base = Mul(m.GetColor("_Color"), m.GetColor("_ColorMain"));
    Color shade = m.HasProperty("_MidColor") ? m.GetColor("_MidColor") : Scale(base, 0.55f);
    Color spec = m.HasProperty("_SpecColor") ? m.GetColor("_SpecColor") : Color{1, 1, 1, 0.35f};
    float shininess =
        m.HasProperty("_Glossiness") ? std::max(m.GetFloat("_Glossiness"), 1.f) : 24.f;
    glUniform4f(mesh.color, base.r, base.g, base.b, base.a);
    glUniform4f(mesh.shade, shade.r, shade.g, shade.b, shade.a);
    glUniform4f(mesh.spec, spec.r, spec.g, spec.b, spec.a);
    glUniform1f(mesh.shininess, shininess);
    glUniform1i(mesh.lit, lit ? 1 : 0);
    TexturePtr tex = m.mainTexture();
    if (!tex) tex = m.GetTexture("_Texture");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(tex));
    glUniform1i(mesh.useTex, tex ? 1 : 0);
  }

  void DrawMesh(const DrawItem& item, const Mat4& viewProj, const Material& m) {
    GpuMesh* g = MeshFor(item.mesh);
    if (!g) return;
    Mat4 mvp = viewProj * item.localToWorld;
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.localToWorld)));
    glUniformMatrix4fv(mesh.mvp, 1, GL_FALSE, &mvp[0][0]);
    glUniformMatrix4fv(mesh.model, 1, GL_FALSE, &item.localToWorld[0][0]);
    glUniformMatrix3fv(mesh.normalMat, 1, GL_FALSE, &normal[0][0]);
    // Lit meshes are closed solids wound counter-clockwise seen from the front, so their back
    // faces are skipped (a mirroring placement turns the winding round). Unlit and blended
    // surfaces (decals, effects) and materials with "_Cull" 0 draw both sides.
    const bool lit = m.shader != "Unlit";
    const bool cull =
        lit && !IsBlended(m) && !(m.HasProperty("_Cull") && m.GetFloat("_Cull") == 0.f);
    if (cull) {
      glEnable(GL_CULL_FACE);
      glFrontFace(glm::determinant(glm::mat3(item.localToWorld)) < 0.f ? GL_CW : GL_CCW);
    } else {
      glDisable(GL_CULL_FACE);
    }
    SetMaterial(m, lit);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    ++stats->drawCalls;
    ++stats->meshes;
  }

  static bool IsBlended(const Material& m) {
    return m.renderQueue >= 3000 || m.shader == "Particle";
  }

  void FlushQuads(GLuint texture, bool soft) {
    if (quadVerts.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadVerts.size() * sizeof(QuadVertex)),
                 quadVerts.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(quadSoft, soft ? 1 : 0);
    glBindVertexArray(quadVao);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quadVerts.size()));
    ++stats->drawCalls;
    quadVerts.clear();
  }

  void PushQuad(const Vec3& c, const Vec3& right, const Vec3& up, const Color& col,
                Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}) {
    Vec3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
    Vec2 t[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    for (int i : {0, 1, 2, 0, 2, 3})
      quadVerts.push_back({p[i].x, p[i].y, p[i].z, t[i].x, t[i].y, col.r, col.g, col.b, col.a});
  }

  void DrawSprite(const DrawItem& item, const SpriteRenderer& s, const Mat4& viewProj) {
    glUseProgram(quad);
    glUniformMatrix4fv(quadViewProj, 1, GL_FALSE, &viewProj[0][0]);
    Vec3 c = Vec3(item.localToWorld[3]);
    Vec3 right = Vec3(item.localToWorld[0]) * (s.size.x * 0.5f);
    Vec3 up = Vec3(item.localToWorld[1]) * (s.size.y * 0.5f);
    Color col = s.color;
    if (auto m = s.sharedMaterial()) col = Mul(col, m->color());
    Vec2 uv0{s.flipX ? 1.f : 0.f, s.flipY ? 1.f : 0.f},
        uv1{s.flipX ? 0.f : 1.f, s.flipY ? 0.f : 1.f};
    PushQuad(c, right, up, col, uv0, uv1);
    TexturePtr tex = s.sprite;
    if (!tex)
      if (auto m = s.sharedMaterial()) tex = m->mainTexture();
    FlushQuads(TextureFor(tex), false);
  }

  void DrawParticles(const ParticleSystem& ps, const Mat4& viewProj, const Camera& camera) {
    if (ps.particleCount() == 0) return;
    glUseProgram(quad);
    glUniformMatrix4fv(quadViewProj, 1, GL_FALSE, &viewProj[0][0]);
    // Camera-facing quads: the camera's right and up axes span each particle.
    Vec3 right = camera.transform().right(), up = camera.transform().up();
    Mat4 toWorld = ps.simulationToWorld();
    float scale = glm::length(Vec3(toWorld[0]));
    Color tint{1, 1, 1, 1};
    TexturePtr tex;
    if (ps.material) {
      tint = ps.material->color();
      tex = ps.material->mainTexture();
    }
    for (const Particle& p : ps.particles()) {
      Vec3 w = Vec3(toWorld * Vec4(p.position, 1.f));
      float half = p.size * scale * 0.5f;
      PushQuad(w, right * half, up * half, Mul(p.color, tint));
      ++stats->particles;
    }
    // Without a picture each particle is a soft round dot rather than a hard square.
    FlushQuads(TextureFor(tex), !tex);
  }

  // Draws a camera into the bound framebuffer, its viewport moved by (`offsetX`, `offsetY`) (where
  // the screen starts in the window; 0 for targets and the multisampled picture).
  void DrawCamera(Camera& camera, int offsetX = 0, int offsetY = 0) {
    Rect r = camera.pixelRect();
    r.x += float(offsetX);
    r.y += float(offsetY);
    glViewport(GLint(r.x), GLint(r.y), GLsizei(r.width), GLsizei(r.height));
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(r.x), GLint(r.y), GLsizei(r.width), GLsizei(r.height));
    const Color& bg = camera.backgroundColor;
    // Depth clears to the far plane (1), the initial value, which nothing here changes.
    glClearColor(bg.r, bg.g, bg.b, 1.f);
    glDepthMask(GL_TRUE);
    if (camera.clearFlags == CameraClearFlags::SolidColor)
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    else if (camera.clearFlags == CameraClearFlags::Depth)
      glClear(GL_DEPTH_BUFFER_BIT);

    RenderModel::CollectDrawItems(camera, items);

    const Mat4 view = camera.worldToCameraMatrix();
    const Mat4 viewProj = camera.projectionMatrix() * view;
    const Vec3 eye = camera.transform().position();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glUseProgram(mesh.id);
    Vec3 light = glm::normalize(Vec3(0.35f, -0.8f, 0.45f));
    glUniform3f(mesh.lightDir, light.x, light.y, light.z);
    glUniform3f(mesh.eye, eye.x, eye.y, eye.z);
    glUniform1i(mesh.tex, 0);

    // Opaque meshes front to back, so hidden surfaces fail the depth test before shading.
    blended.clear();
    opaque.clear();
    for (const DrawItem& item : items) {
      const float depth = (view * item.localToWorld[3]).z;
      if (dynamic_cast<const SpriteRenderer*>(item.renderer)) {
        blended.push_back({depth, &item, nullptr});
        continue;
      }
      bool anyOpaque = false, anyBlended = false;
      for (const MaterialPtr& m : *item.materials) {
        if (!m || m->shader == "Gradient") continue;
        (IsBlended(*m) ? anyBlended : anyOpaque) = true;
      }
      if (anyBlended)
        blended.push_back({depth, &item, nullptr});
      else if (anyOpaque)
        opaque.push_back({depth, &item, nullptr});
    }
    std::sort(opaque.begin(), opaque.end(),
              [](const Blended& a, const Blended& b) { return a.depth < b.depth; });
    for (const Blended& o : opaque)
      for (const MaterialPtr& m : *o.item->materials)
        if (m && m->shader != "Gradient") DrawMesh(*o.item, viewProj, *m);
    glDisable(GL_CULL_FACE);
    // The background fills what the opaque meshes left uncovered (it sits on the far plane).
    DrawBackground(camera);

    for (const ParticleSystem* ps : ParticleSystem::All()) {
      if (!(camera.cullingMask & (1 << ps->gameObject().layer()))) continue;
      if (ps->particleCount() == 0) continue;
      Vec4 v = view * Vec4(ps->transform().position(), 1.f);
      blended.push_back({v.z, nullptr, ps});
    }
    std::stable_sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) {
      if (a.item && b.item && a.item->renderer->sortingOrder != b.item->renderer->sortingOrder)
        return a.item->renderer->sortingOrder < b.item->renderer->sortingOrder;
      return a.depth > b.depth;
    });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Blended& b : blended) {
      if (b.particles) {
        DrawParticles(*b.particles, viewProj, camera);
      } else if (auto* s = dynamic_cast<const SpriteRenderer*>(b.item->renderer)) {
        DrawSprite(*b.item, *s, viewProj);
      } else {
        glUseProgram(mesh.id);
        for (const MaterialPtr& m : *b.item->materials)
          if (m && m->shader != "Gradient") DrawMesh(*b.item, viewProj, *m);
      }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }

  // Canvases over the 3D view: the UI model becomes a list of textured quads in screen pixels.
  void DrawUi(int width, int height, int offsetX, int offsetY) {
    auto start = std::chrono::steady_clock::now();
    ui.Build(uiList, width, height);
    stats->uiBuildSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stats->glyphs = uiList.glyphs;
    if (uiList.batches.empty()) return;
    // The UI lies on the near plane (depth 0), so it passes the same depth test the particles use
    // everywhere; sharing their state spares the driver another compiled variant of the program.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(quad);
    Mat4 ortho = glm::ortho(0.f, float(width), 0.f, float(height), 0.f, 1.f);
    glUniformMatrix4fv(quadViewProj, 1, GL_FALSE, &ortho[0][0]);
    glUniform1i(quadSoft, 0);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiList.vertices.size() * sizeof(UiVertex)),
                 uiList.vertices.data(), GL_STREAM_DRAW);
    glBindVertexArray(quadVao);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_SCISSOR_TEST);
    for (const UiBatch& b : uiList.batches) {
      if (b.count <= 0) continue;
      if (b.clip.width > 0)
        glScissor(GLint(b.clip.x) + offsetX, GLint(b.clip.y) + offsetY, GLsizei(b.clip.width),
                  GLsizei(b.clip.height));
      else
        glScissor(offsetX, offsetY, width, height);
      glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
      glDrawArrays(GL_TRIANGLES, b.first, b.count);
      ++stats->drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
  }

  // The framebuffer the screen's cameras and canvases draw into: the multisampled one (made or
  // resized for the screen) while multisampling is on, else the window's.
  GLuint ScreenFramebuffer(int width, int height) {
    if (msaaWanted <= 0) return 0;
    if (msFbo && msWidth == width && msHeight == height) return msFbo;
    if (!msFbo) {
      glGenFramebuffers(1, &msFbo);
      glGenRenderbuffers(1, &msColor);
      glGenRenderbuffers(1, &msDepth);
    }
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    msaa = std::min(msaaWanted, static_cast<int>(most));
    // The resolve copies into the window's picture, which OpenGL ES allows only between equal
    // formats: the samples keep an alpha channel only when the window has one.
    GLint alphaBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER,
                                          flavour == GlFlavour::Es ? GL_BACK : GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, alphaBits > 0 ? GL_RGBA8 : GL_RGB8,
                                     width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              msDepth);
    msWidth = width, msHeight = height;
    if (msaa <= 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Info("Renderer: no multisampling (the driver offers none)");
      msaaWanted = msaa = 0;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return 0;
    }
    return msFbo;
  }

  // Renders a camera into its target and copies the pixels back into the target's buffer.
  void RenderIntoTarget(Camera& camera) {
    RenderTexturePtr rt = camera.targetTexture;
    if (!rt) return;
    GpuTarget* g = TargetFor(rt);
    if (!g) return;
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    DrawCamera(camera);
    auto& px = rt->mutablePixels();
    px.resize(size_t(rt->width()) * size_t(rt->height()) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, rt->width(), rt->height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    rt->MarkRendered();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

namespace {
// Serves Camera::Render() through the renderer while it lives.
class Backend final : public RenderBackend {
 public:
  explicit Backend(GlRenderer::Impl* impl) : impl_(impl) {}
  void RenderCamera(Camera& camera) override {
    if (camera.targetTexture) {
      impl_->RenderIntoTarget(camera);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      impl_->DrawCamera(camera, impl_->screenX, impl_->screenY);
    }
  }

 private:
  GlRenderer::Impl* impl_;
};
std::unique_ptr<Backend> gBackend;
}  // namespace

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) { impl_->stats = &stats_; }

GlRenderer::~GlRenderer() {
  if (gBackend && RenderModel::backend() == gBackend.get()) RenderModel::SetBackend(nullptr);
  gBackend.reset();
}

bool GlRenderer::Init(const std::filesystem::path& programFolder) {
  Impl& d = *impl_;
  d.flavour = epoxy_is_desktop_gl() ? GlFlavour::Core : GlFlavour::Es;
  d.programs = GlProgramStore(programFolder);
  d.mesh.id = d.programs.Link(MeshShaders(d.flavour));
  d.quad = d.programs.Link(QuadShaders(d.flavour));
  if (!d.mesh.id || !d.quad) return false;
  d.mesh.Locate();
  d.quadViewProj = glGetUniformLocation(d.quad, "uViewProj");
  d.quadTex = glGetUniformLocation(d.quad, "uTex");
  d.quadSoft = glGetUniformLocation(d.quad, "uSoft");
  glUseProgram(d.quad);
  glUniform1i(d.quadTex, 0);
  glGenVertexArrays(1, &d.quadVao);
  glBindVertexArray(d.quadVao);
  glGenBuffers(1, &d.quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(20));
  glBindVertexArray(0);
  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &d.white);
  glBindTexture(GL_TEXTURE_2D, d.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  // Sampled like every other texture (linear, clamped), so the driver compiles no extra shader
  // variants for it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gBackend = std::make_unique<Backend>(impl_.get());
  RenderModel::SetBackend(gBackend.get());
  return true;
}

void GlRenderer::DrawFrame(const ScreenArea& area) {
  auto start = std::chrono::steady_clock::now();
  Impl& d = *impl_;
  stats_.drawCalls = stats_.meshes = stats_.particles = stats_.glyphs = 0;
  const int screenWidth = area.width, screenHeight = area.height;
  d.screenWidth = screenWidth;
  d.screenHeight = screenHeight;
  d.screenX = area.x;
  d.screenY = area.y;
  d.windowWidth = std::max(area.windowWidth, area.x + screenWidth);
  d.windowHeight = std::max(area.windowHeight, area.y + screenHeight);
  if (!area.coversWindow()) {
    // The bars beside the screen: black, every frame (a presented picture leaves the window's
    // buffer undefined).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, d.windowWidth, d.windowHeight);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Cameras with a target render into it (and leave the screen to the others).
  bool drewScreen = false;
  // A copy: a camera may be enabled or disabled while the frame draws (immediate renders).
  std::vector<Camera*>& cameras = d.cameras;
  Camera::GetAllCameras(cameras);
  for (Camera* camera : cameras)
    if (camera->targetTexture) d.RenderIntoTarget(*camera);
  const GLuint screen = d.ScreenFramebuffer(screenWidth, screenHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, screen);
  // The multisampled picture holds the screen alone; the window holds it at its place.
  const int x = screen ? 0 : area.x, y = screen ? 0 : area.y;
  for (Camera* camera : cameras) {
    if (camera->targetTexture) continue;
    d.DrawCamera(*camera, x, y);
    drewScreen = true;
  }
  if (!drewScreen) {
    glViewport(x, y, screenWidth, screenHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, screenWidth, screenHeight);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  glViewport(x, y, screenWidth, screenHeight);
  d.DrawUi(screenWidth, screenHeight, x, y);
  if (screen) {
    // Resolve the samples into the window's picture, at the screen's place.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, screenWidth, screenHeight, area.x, area.y, area.x + screenWidth,
                      area.y + screenHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  if (++d.frames % 120 == 0) d.CollectGarbage();
  stats_.cpuSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void GlRenderer::SetMultisampling(int samples) {
  impl_->msaaWanted = std::max(0, samples);
  impl_->msWidth = impl_->msHeight = 0;  // made again at the next frame
  impl_->msaa = 0;
}
int GlRenderer::multisampling() const { return impl_->msaa; }

bool GlRenderer::softwareRasterizer() const {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = text ? text : "";
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

int GlRenderer::programsFromStore() const { return impl_->programs.fromStore(); }
int GlRenderer::programsStored() const { return impl_->programs.stored(); }
bool GlRenderer::es() const { return impl_->flavour == GlFlavour::Es; }

std::filesystem::path GlRenderer::DefaultProgramFolder(const std::string& folderName) {
  if (folderName.empty()) return {};
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / folderName / "shaders";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / folderName / "shaders";
  return {};
}

bool GlRenderer::ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height) {
  width = impl_->windowWidth;
  height = impl_->windowHeight;
  if (width <= 0 || height <= 0) return false;
  rgba.resize(size_t(width) * size_t(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return glGetError() == GL_NO_ERROR;
}

void GlDrawSystem::Draw() {
  if (!renderer) return;
  if (windowWidth <= 0 || windowHeight <= 0)
    renderer->DrawFrame(ScreenArea::Whole(screenWidth, screenHeight));
  else
    renderer->DrawFrame(
        {screenX, screenY, screenWidth, screenHeight, windowWidth, windowHeight});
}

}  // namespace engine
