// A camera's pass. Opaque meshes draw front to back, copies of one mesh in materials that differ
// only in their colours in one instanced call (groups ordered by their nearest copy), so hidden
// surfaces mostly fail the depth test before shading; the background (a "Gradient" material, or
// a soft gradient made from the camera's clear colour) fills what they left uncovered on the far
// plane, less the outline of the largest convex solid among them (render_gl_background.cpp);
// blended meshes, sprites and particles follow back to front.
#include "engine/desktop/detail/render_gl_camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

bool GlCameraPass::Init(GlProgramStore& store, GlFlavour flavour) {
  store_ = &store;
  flavour_ = flavour;
  programs_[0] = programs_[1] = MeshProgram{};
  untexturedAllowed_ = false;
  return UseMeshProgram(true).id != 0;
}

GlCameraPass::MeshProgram& GlCameraPass::LinkMeshProgram(bool textured) {
  MeshProgram* p = &programs_[textured ? 1 : 0];
  if (!p->linked) {
    p->linked = true;
    p->id = store_->Link(MeshShaders(flavour_, textured));
    auto at = [&](const char* name) { return glGetUniformLocation(p->id, name); };
    p->viewProj = at("uViewProj"), p->tex = at("uTex");
    p->eye = at("uEye");
    if (p->id) {
      // Its picture always comes from texture unit 0.
      glUseProgram(p->id);
      glUniform1i(p->tex, 0);
      bound_ = nullptr;
    }
  }
  return *p;
}

GlCameraPass::MeshProgram& GlCameraPass::UseMeshProgram(bool textured) {
  MeshProgram* p = &LinkMeshProgram(textured);
  // Without an untextured program the textured one draws every mesh (a plain one reads white).
  if (!p->id) p = &programs_[1];
  if (bound_ == p) return *p;
  bound_ = p;
  glUseProgram(p->id);
  if (p->pass != passNumber_) {
    p->pass = passNumber_;
    glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, &pass_.viewProj[0][0]);
    glUniform3f(p->eye, pass_.eye.x, pass_.eye.y, pass_.eye.z);
  }
  return *p;
}

void GlCameraPass::DrawBackground(const Camera& camera, RenderStats& stats) {
  const MaterialLook* gradient = nullptr;
  for (auto& item : items_)
    for (auto& m : *item.materials)
      if (m && res_.LookOf(m).kind == MaterialKind::Gradient) gradient = &res_.LookOf(m);
  Color top, mid, bottom;
  if (gradient) {
    top = gradient->top, mid = gradient->mid, bottom = gradient->bottom;
  } else if (camera.clearFlags == CameraClearFlags::SolidColor) {
    // A plain clear colour still gets a soft vertical fall-off so the scene never looks flat.
    top = camera.backgroundColor;
    bottom = camera.backgroundColor.Scaled(0.82f);
    mid = Color::Lerp(top, bottom, 0.5f);
  } else {
    return;
  }
  // The outline of the largest opaque convex solid in view: the background leaves it out.
  hole_.clear();
  float largest = 0.f;
  for (const Sorted& o : opaque_) {
    const GpuMesh* mesh = res_.MeshFor(detail_->For(o.item->mesh, o.item->localToWorld));
    if (!mesh || !mesh->convex ||
        !OutlineOf(mesh->solid, pass_.viewProj * o.item->localToWorld, outline_))
      continue;
    float area = 0.f;
    for (size_t i = 0; i < outline_.size(); ++i) {
      const Vec2 &p = outline_[i], &q = outline_[(i + 1) % outline_.size()];
      area += p.x * q.y - q.x * p.y;
    }
    if (area > largest) largest = area, hole_.swap(outline_);
  }
  // Opaque triangles on the far plane with those colours at the gradient's stops. Their program
  // never discards, so only the pixels no mesh covered are shaded.
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  const Rect view = camera.pixelRect();
  GradientBands(bottom, mid, top, hole_, int(view.width), int(view.height), quads_.vertices());
  stats.drawCalls += quads_.FlushBackground(Mat4(1.f));
  glDepthMask(GL_TRUE);
}

namespace {
// Copies drawn alike but for their colours can share an instanced draw.
bool DrawAlike(const MaterialLook& a, const MaterialLook& b) {
  return a.kind == b.kind && a.cull == b.cull && a.texture == b.texture;
}
}  // namespace

void GlCameraPass::Add(std::vector<Group>& groups, size_t& used, const DrawItem& item,
                       const MaterialLook& look, bool anyGroup) {
  // A coarser copy of the mesh where the difference cannot show: fewer triangles to shade,
  // cull and bin.
  GpuMesh* mesh = res_.MeshFor(detail_->For(item.mesh, item.localToWorld));
  if (!mesh) return;
  // A mirroring placement turns the winding round.
  const bool mirrored = glm::determinant(glm::mat3(item.localToWorld)) < 0.f;
  Group* group = nullptr;
  if (anyGroup) {
    for (size_t i = 0; i < used && !group; ++i)
      if (groups[i].mesh == mesh && groups[i].look == &look && groups[i].mirrored == mirrored)
        group = &groups[i];
  } else if (used > 0 && groups[used - 1].mesh == mesh && groups[used - 1].mirrored == mirrored &&
             DrawAlike(*groups[used - 1].look, look)) {
    group = &groups[used - 1];
  }
  if (!group) {
    if (used == groups.size()) groups.emplace_back();
    group = &groups[used++];
    group->mesh = mesh, group->look = &look, group->mirrored = mirrored;
    group->copies.clear();
  }
  const float shininess = look.kind == MaterialKind::Unlit ? -1.f : look.shininess;
  group->copies.push_back({item.localToWorld, look.base, look.shade, look.spec, shininess});
}

void GlCameraPass::MergeAlike(std::vector<Group>& groups, size_t& used) {
  // Each group takes the copies of the later groups it can draw with, in their order, so copies
  // that lie in one plane cover each other as they did when each material drew on its own.
  size_t kept = 0;
  for (size_t i = 0; i < used; ++i) {
    if (!groups[i].mesh) continue;
    for (size_t j = i + 1; j < used; ++j) {
      Group& later = groups[j];
      if (later.mesh != groups[i].mesh || later.mirrored != groups[i].mirrored ||
          !DrawAlike(*later.look, *groups[i].look))
        continue;
      groups[i].copies.insert(groups[i].copies.end(), later.copies.begin(), later.copies.end());
      later.mesh = nullptr;
    }
    if (kept != i) std::swap(groups[kept], groups[i]);
    ++kept;
  }
  used = kept;
}

void GlCameraPass::BeginOpaque() {
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
}

void GlCameraPass::DrawAsFirstOpaqueMeshes(GpuMesh& mesh) {
  BeginOpaque();
  pass_ = {Mat4(1.f), Vec3(0.f)};
  ++passNumber_;
  bound_ = nullptr;
  // Lit, culled, without a picture: a first frame draws every opaque mesh with the textured
  // program, those without a picture reading the white texture.
  const MaterialLook look;
  Group group{&mesh, &look, false, {MeshInstance{Mat4(1.f), look.base, look.shade, look.spec}}};
  RenderStats stats;
  DrawGroup(group, stats);
  glDisable(GL_CULL_FACE);
}

void GlCameraPass::DrawGroup(const Group& group, RenderStats& stats) {
  if (beforeFirstMeshDraw) {
    std::function<void()> once = std::move(beforeFirstMeshDraw);
    beforeFirstMeshDraw = nullptr;
    once();
  }
  const MaterialLook& look = *group.look;
  if (look.cull) {
    glEnable(GL_CULL_FACE);
    glFrontFace(group.mirrored ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  const MeshProgram& program = UseMeshProgram(look.texture != nullptr || !untexturedAllowed_);
  if (&program == &programs_[1]) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, res_.TextureFor(look.texture));
  }
  glBindBuffer(GL_ARRAY_BUFFER, res_.instances());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(group.copies.size() * sizeof(MeshInstance)),
               group.copies.data(), GL_STREAM_DRAW);
  glBindVertexArray(group.mesh->vao);
  glDrawElementsInstanced(GL_TRIANGLES, group.mesh->count, GL_UNSIGNED_INT, nullptr,
                          GLsizei(group.copies.size()));
  ++stats.drawCalls;
  stats.meshes += int(group.copies.size());
  stats.meshTriangles += group.mesh->count / 3 * int(group.copies.size());
}

void GlCameraPass::DrawSprite(const DrawItem& item, const SpriteRenderer& s, const Mat4& viewProj,
                              RenderStats& stats) {
  quads_.Use(viewProj);
  const Vec3 c = Vec3(item.localToWorld[3]);
  const Vec3 right = Vec3(item.localToWorld[0]) * (s.size.x * 0.5f);
  const Vec3 up = Vec3(item.localToWorld[1]) * (s.size.y * 0.5f);
  Color col = s.color;
  if (auto m = s.sharedMaterial()) col = Color::Multiply(col, m->color());
  const Vec2 uv0{s.flipX ? 1.f : 0.f, s.flipY ? 1.f : 0.f},
      uv1{s.flipX ? 0.f : 1.f, s.flipY ? 0.f : 1.f};
  quads_.Push(c, right, up, col, uv0, uv1);
  TexturePtr tex = s.sprite;
  if (!tex)
    if (auto m = s.sharedMaterial()) tex = m->mainTexture();
  stats.drawCalls += quads_.Flush(res_.TextureFor(tex));
}

GLuint GlCameraPass::ParticleTexture(const ParticleSystem& ps, GlParticleAtlas::Uv& uv) {
  const TexturePtr picture = ps.material ? ps.material->mainTexture() : nullptr;
  // Without a picture each particle is a soft round dot: texture coordinates from 2 to 3 say
  // so, and it reads no texture, so it draws with whatever the particles around it use.
  if (!picture) {
    uv = {2.f, 2.f, 3.f, 3.f};
    return 0;
  }
  GlParticleAtlas& atlas = res_.particleAtlas();
  if (atlas.Place(picture, uv)) return atlas.texture();
  uv = {};
  return res_.TextureFor(picture);
}

void GlCameraPass::DrawParticles(const ParticleSystem& ps, const Mat4& viewProj,
                                 const Camera& camera, RenderStats& stats) {
  GlParticleAtlas::Uv uv;
  const GLuint texture = ParticleTexture(ps, uv);
  // Systems drawn with another texture than those gathered so far draw on their own.
  if (texture && particleTexture_ && texture != particleTexture_) FlushParticles(stats);
  if (texture) particleTexture_ = texture;
  quads_.Use(viewProj);
  // Camera-facing quads: the camera's right and up axes span each particle.
  const Vec3 right = camera.transform().right(), up = camera.transform().up();
  const Mat4 toWorld = ps.simulationToWorld();
  const float scale = glm::length(Vec3(toWorld[0]));
  const Color tint = ps.material ? ps.material->color() : Color{1, 1, 1, 1};
  for (const Particle& p : ps.particles()) {
    const Vec3 w = Vec3(toWorld * Vec4(p.position, 1.f));
    const float half = ps.SizeOf(p) * scale * 0.5f;
    quads_.Push(w, right * half, up * half, Color::Multiply(ps.ColorOf(p), tint), {uv.u0, uv.v0},
                {uv.u1, uv.v1});
    ++stats.particles;
  }
}

void GlCameraPass::FlushParticles(RenderStats& stats) {
  stats.drawCalls += quads_.Flush(particleTexture_ ? particleTexture_ : res_.white());
  particleTexture_ = 0;
}

void GlCameraPass::Draw(Camera& camera, int offsetX, int offsetY, RenderStats& stats) {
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

  RenderModel::CollectDrawItems(camera, items_);

  const Mat4 view = camera.worldToCameraMatrix();
  const Mat4 viewProj = camera.projectionMatrix() * view;
  const Vec3 eye = camera.transform().position();
  BeginOpaque();
  pass_ = {viewProj, eye};
  detail_.emplace(camera);
  ++passNumber_;
  bound_ = nullptr;

  blended_.clear();
  opaque_.clear();
  for (const DrawItem& item : items_) {
    const float depth = (view * item.localToWorld[3]).z;
    if (dynamic_cast<const SpriteRenderer*>(item.renderer)) {
      blended_.push_back({depth, &item, nullptr});
      continue;
    }
    bool anyOpaque = false, anyBlended = false;
    for (const MaterialPtr& m : *item.materials) {
      if (!m) continue;
      const MaterialLook& look = res_.LookOf(m);
      if (look.kind == MaterialKind::Gradient) continue;
      (look.blended ? anyBlended : anyOpaque) = true;
    }
    if (anyBlended)
      blended_.push_back({depth, &item, nullptr});
    else if (anyOpaque)
      opaque_.push_back({depth, &item, nullptr});
  }
  std::sort(opaque_.begin(), opaque_.end(),
            [](const Sorted& a, const Sorted& b) { return a.depth < b.depth; });
  size_t used = 0;
  for (const Sorted& o : opaque_)
    for (const MaterialPtr& m : *o.item->materials)
      if (m && res_.LookOf(m).kind != MaterialKind::Gradient)
        Add(groups_, used, *o.item, res_.LookOf(m), true);
  MergeAlike(groups_, used);
  for (size_t i = 0; i < used; ++i) DrawGroup(groups_[i], stats);
  glDisable(GL_CULL_FACE);
  DrawBackground(camera, stats);

  for (const ParticleSystem* ps : ParticleSystem::All()) {
    if (!(camera.cullingMask & (1 << ps->gameObject().layer()))) continue;
    if (ps->particleCount() == 0) continue;
    const Vec4 v = view * Vec4(ps->transform().position(), 1.f);
    blended_.push_back({v.z, nullptr, ps});
  }
  std::stable_sort(blended_.begin(), blended_.end(), [](const Sorted& a, const Sorted& b) {
    if (a.item && b.item && a.item->renderer->sortingOrder != b.item->renderer->sortingOrder)
      return a.item->renderer->sortingOrder < b.item->renderer->sortingOrder;
    return a.depth > b.depth;
  });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // Blended meshes keep their order back to front: only neighbours of one kind share a draw.
  used = 0;
  auto flushMeshes = [&] {
    if (used == 0) return;
    bound_ = nullptr;  // the quads' program was in use
    for (size_t i = 0; i < used; ++i) DrawGroup(groups_[i], stats);
    used = 0;
  };
  for (size_t i = 0; i < blended_.size(); ++i) {
    const Sorted& b = blended_[i];
    if (b.particles) {
      flushMeshes();
      DrawParticles(*b.particles, viewProj, camera, stats);
      // Particle systems that follow each other share a draw; anything else between them
      // keeps its place in the back-to-front order.
      if (i + 1 == blended_.size() || !blended_[i + 1].particles) FlushParticles(stats);
    } else if (auto* s = dynamic_cast<const SpriteRenderer*>(b.item->renderer)) {
      flushMeshes();
      DrawSprite(*b.item, *s, viewProj, stats);
    } else {
      for (const MaterialPtr& m : *b.item->materials)
        if (m && res_.LookOf(m).kind != MaterialKind::Gradient)
          Add(groups_, used, *b.item, res_.LookOf(m), false);
    }
  }
  flushMeshes();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace engine
