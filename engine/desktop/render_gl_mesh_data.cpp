// The vertex and index data a mesh is uploaded with (see render_gl_mesh_data.h).
#include "engine/desktop/detail/render_gl_mesh_data.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace engine {

MeshData MeshDataOf(const Mesh& mesh) {
  constexpr size_t kFloats = MeshData::kFloatsPerVertex;
  const size_t n = mesh.positions.size();
  using Key = std::array<uint32_t, kFloats>;
  std::vector<Key> keys(n);
  for (size_t i = 0; i < n; ++i) {
    float v[kFloats] = {
        mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z, 0.f, 1.f, 0.f, 0.f, 0.f};
    if (i < mesh.normals.size())
      v[3] = mesh.normals[i].x, v[4] = mesh.normals[i].y, v[5] = mesh.normals[i].z;
    if (i < mesh.uvs.size()) v[6] = mesh.uvs[i].x, v[7] = mesh.uvs[i].y;
    std::memcpy(keys[i].data(), v, sizeof v);
  }
  // Alike vertices side by side (by their bits, so the order is the same on every machine),
  // each mapped to the first of them in the mesh's own order.
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  std::vector<uint32_t> first(n);
  for (size_t k = 0; k < n; ++k)
    first[order[k]] =
        k > 0 && keys[order[k]] == keys[order[k - 1]] ? first[order[k - 1]] : order[k];
  MeshData out;
  std::vector<uint32_t> slot(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (first[i] != i) {
      slot[i] = slot[first[i]];
      continue;
    }
    slot[i] = uint32_t(out.vertices.size() / kFloats);
    out.vertices.resize(out.vertices.size() + kFloats);
    std::memcpy(&out.vertices[out.vertices.size() - kFloats], keys[i].data(), sizeof(Key));
  }
  out.indices.reserve(mesh.indices.size());
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    if (a < n && b < n && c < n)
      out.indices.insert(out.indices.end(), {slot[a], slot[b], slot[c]});
    else
      ++out.dropped;
  }
  if (mesh.indices.size() % 3) ++out.dropped;
  return out;
}

}  // namespace engine
