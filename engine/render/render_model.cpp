// The render model's queries for the backend.
#include "engine/render/render_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/detail/component_registry.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {
RenderBackend* g_backend = nullptr;
}

std::vector<Camera*> RenderModel::ScreenCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Camera::allCameras())
    if (!c->targetTexture) out.push_back(c);
  return out;
}

const std::vector<Renderer*>& RenderModel::Renderers() {
  return detail::ComponentRegistry<Renderer, false>::Items();
}

void RenderModel::CollectDrawItems(const Camera& camera, std::vector<DrawItem>& out) {
  out.clear();
  for (Renderer* r : Renderers()) {
    if (r->sharedMaterials.empty() || !r->sharedMaterials.front()) continue;
    int layer = r->gameObject().layer();
    if (layer < 0 || layer > 31 || !(camera.cullingMask & (1 << layer))) continue;
    DrawItem item;
    item.renderer = r;
    if (auto* m = dynamic_cast<const MeshRenderer*>(r)) {
      item.mesh = m->mesh();
      if (!item.mesh || item.mesh->indices.empty()) continue;
    } else if (!dynamic_cast<const SpriteRenderer*>(r)) {
      continue;
    }
    item.materials = &r->sharedMaterials;
    item.localToWorld = r->localToWorldMatrix();
    item.layer = layer;
    out.push_back(std::move(item));
  }
}

DetailChoice::DetailChoice(const Camera& camera)
    : worldToView_(camera.worldToCameraMatrix()),
      perspective_(!camera.orthographic),
      near_(camera.nearClipPlane) {
  const Mat4 projection = camera.projectionMatrix();
  const Rect pixels = camera.pixelRect();
  // A pixel of the view is the same size across and up, but take the larger should it not be.
  pixelsPerUnit_ = std::max(std::fabs(projection[0][0]) * pixels.width,
                            std::fabs(projection[1][1]) * pixels.height) *
                   0.5f;
}

const MeshPtr& DetailChoice::For(const MeshPtr& mesh, const Mat4& localToWorld) const {
  if (!mesh || mesh->coarser.empty()) return mesh;
  // The placement stretches the copies' error by at most the square root of the largest
  // eigenvalue of A^T A (A its 3 x 3 part), which is at most its largest absolute row sum: exact
  // for a turned uniform scale and for a scale along the turned axes, larger otherwise.
  const glm::mat3 a(localToWorld);
  const glm::mat3 m = glm::transpose(a) * a;
  float stretch2 = 0.f;
  for (int r = 0; r < 3; ++r)
    stretch2 = std::max(stretch2, std::fabs(m[0][r]) + std::fabs(m[1][r]) + std::fabs(m[2][r]));
  float perUnit = pixelsPerUnit_;
  if (perspective_) {
    // The nearest corner of the copy's bounds (depth is linear, so a corner is the nearest).
    const Mat4 toView = worldToView_ * localToWorld;
    float nearest = std::numeric_limits<float>::infinity();
    for (int c = 0; c < 8; ++c) {
      const Vec3 corner((c & 1) ? mesh->boundsMax.x : mesh->boundsMin.x,
                        (c & 2) ? mesh->boundsMax.y : mesh->boundsMin.y,
                        (c & 4) ? mesh->boundsMax.z : mesh->boundsMin.z);
      nearest = std::min(nearest, (toView * Vec4(corner, 1.f)).z);
    }
    if (!(nearest > near_)) return mesh;  // reaches the near plane (or a placement gone bad)
    perUnit /= nearest;
  }
  const float scale = std::sqrt(stretch2);
  for (auto it = mesh->coarser.rbegin(); it != mesh->coarser.rend(); ++it)
    if (it->mesh && !it->mesh->indices.empty() && it->error * scale * perUnit <= kTolerancePixels)
      return it->mesh;
  return mesh;
}

RenderBackend* RenderModel::backend() { return g_backend; }
void RenderModel::SetBackend(RenderBackend* backend) { g_backend = backend; }

}  // namespace engine
