// What a mesh is uploaded as: alike vertices once, every triangle with the very attributes it
// had (so the picture cannot change), bad triangles left out. Needs no display.
#include "engine/desktop/detail/render_gl_mesh_data.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using engine::Vec2;
using engine::Vec3;

struct WeldCase {
  const char* label;
  engine::Mesh mesh;
  size_t vertices;  // uploaded
  size_t dropped;
};

// A flat quad as a flat-shaded mesh makes it: two triangles with corners of their own.
engine::Mesh Quad() {
  engine::Mesh m;
  const Vec3 p[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const Vec3& q : p)
    m.positions.push_back(q), m.normals.push_back({0, 0, -1}), m.uvs.push_back({q.x, q.y});
  m.indices = {0, 1, 2, 3, 4, 5};
  return m;
}

std::vector<WeldCase> Cases() {
  std::vector<WeldCase> out;
  out.push_back({"corners repeated alike are uploaded once", Quad(), 4, 0});
  engine::Mesh normals = Quad();
  normals.normals[3] = {0, 1, 0};  // a crease: the corner is two vertices
  out.push_back({"a corner with another normal stays apart", normals, 5, 0});
  engine::Mesh uvs = Quad();
  uvs.uvs[4] = {2, 2};  // a texture seam
  out.push_back({"a corner with another uv stays apart", uvs, 5, 0});
  engine::Mesh bare = Quad();
  bare.normals.resize(2);
  bare.uvs.clear();
  out.push_back({"missing normals and uvs read their defaults and weld", bare, 5, 0});
  engine::Mesh bad = Quad();
  bad.indices = {0, 1, 2, 3, 4, 9, 3, 4};
  out.push_back({"an index past the list and a short last triangle are left out", bad, 4, 2});
  return out;
}

// A vertex's attributes as the renderer reads them from the mesh.
std::array<float, 8> Attributes(const engine::Mesh& m, uint32_t i) {
  const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
  const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0, 0);
  return {m.positions[i].x, m.positions[i].y, m.positions[i].z, n.x, n.y, n.z, uv.x, uv.y};
}

TEST(MeshData, AlikeVerticesAreUploadedOnceAndEveryTriangleKeepsItsAttributes) {
  for (const WeldCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    const engine::MeshData d = engine::MeshDataOf(c.mesh);
    EXPECT_EQ(d.vertices.size(), c.vertices * engine::MeshData::kFloatsPerVertex);
    EXPECT_EQ(d.dropped, c.dropped);
    // The kept triangles in order, each corner with the attributes of the mesh's corner.
    size_t k = 0;
    for (size_t t = 0; t + 2 < c.mesh.indices.size(); t += 3) {
      const uint32_t* tri = &c.mesh.indices[t];
      if (tri[0] >= c.mesh.positions.size() || tri[1] >= c.mesh.positions.size() ||
          tri[2] >= c.mesh.positions.size())
        continue;
      for (int corner = 0; corner < 3; ++corner, ++k) {
        ASSERT_LT(k, d.indices.size());
        const std::array<float, 8> want = Attributes(c.mesh, tri[corner]);
        for (size_t f = 0; f < 8; ++f)
          EXPECT_EQ(d.vertices[d.indices[k] * engine::MeshData::kFloatsPerVertex + f], want[f]);
      }
    }
    EXPECT_EQ(k, d.indices.size());
  }
}

}  // namespace
