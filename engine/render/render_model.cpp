// The render model's queries for the backend.
#include "engine/render/render_model.h"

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

RenderBackend* RenderModel::backend() { return g_backend; }
void RenderModel::SetBackend(RenderBackend* backend) { g_backend = backend; }

}  // namespace engine
