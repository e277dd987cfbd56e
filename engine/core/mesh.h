// Triangle meshes as plain data, shared by whatever draws them and whatever collides with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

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
