// The generated meshes' coarser copies for drawing: each lies within the error it states of the
// round surface it stands for, so a renderer that trusts the error never shows more than it
// allows; and each is coarser than the one before.
#include "content/meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The least distance from the centre over points spread across each triangle (corners, edges
// and inside): how deep the flat faces sink into a sphere of radius 0.5.
float DeepestInside(const engine::Mesh& mesh) {
  float least = 1e9f;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const engine::Vec3 &a = mesh.positions[mesh.indices[t]],
                       &b = mesh.positions[mesh.indices[t + 1]],
                       &c = mesh.positions[mesh.indices[t + 2]];
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; i + j <= kSteps; ++j) {
        const float u = float(i) / kSteps, v = float(j) / kSteps;
        least = std::min(least, glm::length(a + (b - a) * u + (c - a) * v));
      }
  }
  return least;
}

TEST(SphereMesh, CoarserCopiesLieWithinTheirErrorOfTheRoundSurfaceAndGrowCoarser) {
  const engine::MeshPtr sphere = content::SphereMesh();
  ASSERT_FALSE(sphere->coarser.empty());
  float lastError = 0.f;
  size_t lastTriangles = sphere->indices.size() / 3;
  for (const engine::MeshDetail& d : sphere->coarser) {
    ASSERT_TRUE(d.mesh);
    SCOPED_TRACE(std::to_string(d.mesh->indices.size() / 3) + " triangles");
    EXPECT_GT(d.error, lastError);
    EXPECT_LT(d.mesh->indices.size() / 3, lastTriangles);
    lastError = d.error, lastTriangles = d.mesh->indices.size() / 3;
    // Every corner on the surface, no face deeper inside than the error says, and the same
    // bounds as the sphere it stands in for (drawn coarser, never in another place).
    for (const engine::Vec3& p : d.mesh->positions) EXPECT_NEAR(glm::length(p), 0.5f, 1e-5f);
    EXPECT_GE(DeepestInside(*d.mesh), 0.5f - d.error - 1e-5f);
    EXPECT_LT(DeepestInside(*d.mesh), 0.5f - d.error * 0.5f) << "the error is overstated";
    EXPECT_EQ(d.mesh->boundsMin, sphere->boundsMin);
    EXPECT_EQ(d.mesh->boundsMax, sphere->boundsMax);
  }
}

}  // namespace
