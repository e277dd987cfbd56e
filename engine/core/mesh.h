// Triangle meshes as plain data, shared by whatever draws them and whatever collides with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Mesh;

/// A coarser copy of a mesh that a renderer may draw in its place where the difference cannot
/// show: drawing only (colliders and game code read the mesh itself).
struct MeshDetail {
  /// How far, at most, the copy's surface lies from the shape the mesh stands for, in the mesh's
  /// own units (a circle of radius r cut into n straight sides: r * (1 - cos(pi / n))).
  float error = 0.f;
  std::shared_ptr<const Mesh> mesh;
};

/// An indexed triangle list. Positions, normals and uvs have one entry per vertex; `indices`
/// holds three vertex indices per triangle, counter-clockwise seen from the front (left-handed
/// world: the renderer takes care of the winding it needs).
struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;
  /// Axis-aligned bounds of the positions.
  Vec3 boundsMin{0.f}, boundsMax{0.f};
  /// Coarser copies for drawing it small, each coarser (larger `error`) than the one before. A
  /// renderer draws the coarsest whose error stays under half a pixel where the copy is drawn,
  /// and the mesh itself where none does.
  std::vector<MeshDetail> coarser;

  void RecalculateBounds() {
    if (positions.empty()) return;
    boundsMin = boundsMax = positions[0];
    for (auto& p : positions) {
      boundsMin = glm::min(boundsMin, p);
      boundsMax = glm::max(boundsMax, p);
    }
  }
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace engine
