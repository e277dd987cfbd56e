// What draws a mesh: MeshFilter holds the shared mesh of an object, MeshRenderer draws it with
// shared materials, SpriteRenderer draws a flat picture. Enabled renderers of active objects are
// in the engine's renderer list, which the render backend walks each frame.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/detail/registry_slot.h"
#include "engine/core/mesh.h"
#include "engine/render/material.h"

namespace engine {

/// The mesh of an object; shared with every other filter (and collider) that uses it.
class MeshFilter : public Component {
 public:
  MeshPtr mesh;
  const MeshPtr& sharedMesh() const { return mesh; }
};

/// Base of everything drawn in the 3D scene.
class Renderer : public Component {
 public:
  /// The materials, one per sub-mesh (a mesh here has one; extra materials draw it again on top).
  /// Shared: changing a material changes every renderer that uses it.
  std::vector<MaterialPtr> sharedMaterials;
  /// Within a sorting layer: higher draws later (on top) among blended renderers.
  int sortingOrder = 0;

  /// The first shared material, or nullptr.
  MaterialPtr sharedMaterial() const;
  /// Replaces the materials with this one (nullptr clears them).
  void SetSharedMaterial(MaterialPtr material);
  /// This renderer's own material: on first use a copy of the shared one (named "<name>
  /// (Instance)") replaces it here only, so later changes show on this renderer alone.
  MaterialPtr material();
  void SetMaterial(MaterialPtr material) { SetSharedMaterial(std::move(material)); }

  /// The object's world matrix (what the backend draws with).
  const Mat4& localToWorldMatrix() const;

  Renderer() = default;
  Renderer(const Renderer&) = default;
  ~Renderer() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  MaterialPtr ownMaterial_;  // the instance made by material(), while it is still in use
  detail::RegistrySlot slot_;
};

/// Draws the mesh of the MeshFilter on the same object.
class MeshRenderer : public Renderer {
 public:
  /// The mesh to draw: the MeshFilter's, or nullptr when there is none.
  MeshPtr mesh() const;
};

/// Draws a picture on a quad in the object's x-y plane, centred on the object, `size` world
/// units large, tinted by `color`.
class SpriteRenderer : public Renderer {
 public:
  TexturePtr sprite;
  Color color{1, 1, 1, 1};
  Vec2 size{1.f, 1.f};
  bool flipX = false;
  bool flipY = false;
};

}  // namespace engine
