// The platform pieces' segments share the corners where they meet, so the renderer uploads and
// shades each of those once. Needs no display.
#include <gtest/gtest.h>

#include <cmath>

#include "content/meshes.h"
#include "engine/desktop/detail/render_gl_mesh_data.h"

namespace {

TEST(RingSectorMesh, NeighbouringSegmentsShareTheirCornersVertices) {
  for (float degrees : {30.f, 60.f, 90.f, 300.f}) {
    SCOPED_TRACE(degrees);
    const engine::MeshPtr mesh = content::RingSectorMesh(degrees);
    const size_t segments = size_t(std::ceil(degrees / 7.5f));
    // Top, bottom, outer and inner faces: a row of segments + 1 corner pairs each; the two end
    // caps four corners each.
    const size_t expected = 4 * 2 * (segments + 1) + 8;
    EXPECT_EQ(engine::MeshDataOf(*mesh).vertices.size() / engine::MeshData::kFloatsPerVertex,
              expected);
    EXPECT_EQ(mesh->positions.size(), 16 * segments + 8);  // the mesh itself is as it was
  }
}

}  // namespace
