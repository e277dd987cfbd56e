// What the render backend reads each frame, and the one call it installs to serve immediate
// renders. The model side keeps the lists of enabled cameras and renderers; the backend walks
// them in the draw phase and never changes them.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

/// A renderer that draws: implemented by the desktop OpenGL backend. Install one with
/// `RenderModel::SetBackend`; it must outlive its installation.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// Draws the scene as `camera` sees it into the camera's target (or the screen when it has
  /// none), now. Called from Camera::Render() on the main thread.
  virtual void RenderCamera(Camera& camera) = 0;
};

/// One mesh to draw, as the backend needs it.
struct DrawItem {
  const Renderer* renderer = nullptr;
  /// For mesh renderers; nullptr for sprites.
  MeshPtr mesh;
  /// The renderer's materials (never empty in a collected item).
  const std::vector<MaterialPtr>* materials = nullptr;
  Mat4 localToWorld{1.f};
  int layer = 0;
};

/// Which of a mesh's coarser copies (Mesh::coarser) a camera draws for a copy placed in the
/// world: the coarsest whose error, at the copy's scale and where its bounds come nearest the
/// camera, is at most `kTolerancePixels` of the camera's pixels; the mesh itself when none is
/// (or where the bounds reach the near plane). Made once per camera pass, from the camera as
/// it stands then.
class DetailChoice {
 public:
  static constexpr float kTolerancePixels = 0.5f;
  explicit DetailChoice(const Camera& camera);
  const MeshPtr& For(const MeshPtr& mesh, const Mat4& localToWorld) const;

 private:
  Mat4 worldToView_{1.f};
  bool perspective_ = true;
  float near_ = 0.3f;
  // Pixels per world unit: at view depth 1 (perspective) or anywhere (orthographic).
  float pixelsPerUnit_ = 1.f;
};

/// The query side of the render model.
class RenderModel {
 public:
  /// Enabled cameras in draw order (same as Camera::allCameras()).
  static std::vector<Camera*> Cameras() { return Camera::allCameras(); }
  /// Enabled cameras in draw order that draw to the screen (no target texture).
  static std::vector<Camera*> ScreenCameras();
  /// Every enabled renderer of an active object, in no fixed order. The list is the engine's own:
  /// walk it without enabling or disabling any of its members meanwhile (copy it first if the walk
  /// may do so).
  static const std::vector<Renderer*>& Renderers();
  /// Fills `out` (cleared first) with what `camera` draws: enabled renderers on layers in its
  /// culling mask that have a material and (mesh renderers) a mesh. Reuses `out`'s storage.
  static void CollectDrawItems(const Camera& camera, std::vector<DrawItem>& out);

  /// The backend that serves Camera::Render(); nullptr when none is installed (headless).
  static RenderBackend* backend();
  static void SetBackend(RenderBackend* backend);
};

}  // namespace engine
