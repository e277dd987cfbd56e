// A mesh as the renderer uploads it. Internal to render_gl; needs no OpenGL context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/mesh.h"

namespace engine {

/// Interleaved vertices (position, normal, uv: `kFloatsPerVertex` floats each) and triangle
/// indices into them. Vertices alike bit for bit in all three are uploaded once: a flat-shaded
/// mesh repeats its corners for every face, and faces of one surface share theirs, so the
/// driver shades each corner once however many triangles meet there. A missing normal reads
/// (0, 1, 0), a missing uv (0, 0).
struct MeshData {
  static constexpr size_t kFloatsPerVertex = 8;
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  /// Triangles left out: an index past the vertex list (it would read outside the buffer), or a
  /// last triangle short of three indices.
  size_t dropped = 0;
};

MeshData MeshDataOf(const Mesh& mesh);

}  // namespace engine
