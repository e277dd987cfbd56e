// Renderers: shared and own materials, and their place in the renderer list.
#include "engine/render/mesh_renderer.h"

#include "engine/core/detail/component_registry.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {
using RendererRegistry = detail::ComponentRegistry<Renderer, false>;
}

MaterialPtr Renderer::sharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
  sharedMaterials.clear();
  // A null material leaves the list empty rather than holding a null entry.
  if (m) sharedMaterials.push_back(std::move(m));
}

MaterialPtr Renderer::material() {
  // The instance is handed out again only while it is still the first material. After
  // SetSharedMaterial puts another in front, the next call copies that one and lets go of the old
  // instance.
  if (ownMaterial_ && !sharedMaterials.empty() && sharedMaterials.front() == ownMaterial_)
    return ownMaterial_;
  MaterialPtr base = sharedMaterial();
  // The copy has its own property maps, but the textures in them are still shared pointers to the
  // same textures.
  ownMaterial_ = base ? std::make_shared<Material>(*base) : std::make_shared<Material>();
  ownMaterial_->name = (base ? base->name : std::string("Default-Material")) + " (Instance)";
  // Only the first entry is swapped for the instance; further materials in the list stay shared
  // with other renderers.
  if (sharedMaterials.empty())
    sharedMaterials.push_back(ownMaterial_);
  else
    sharedMaterials.front() = ownMaterial_;
  return ownMaterial_;
}

const Mat4& Renderer::localToWorldMatrix() const { return transform().localToWorldMatrix(); }

void Renderer::OnEnable() { RendererRegistry::Get().Add(this, slot_); }
void Renderer::OnDisable() { RendererRegistry::Get().Remove(this, slot_); }
Renderer::~Renderer() { RendererRegistry::Forget(this, slot_); }

// Looked up on each call and not kept, so a mesh swapped on the filter shows at the next call.
MeshPtr MeshRenderer::mesh() const {
  MeshFilter* f = gameObject().GetComponent<MeshFilter>();
  return f ? f->mesh : nullptr;
}

}  // namespace engine
