// The game's column is a closed convex solid to the renderer (its seam closes without a crack),
// so the background gradient is not rasterised behind it. Needs no display.
#include <gtest/gtest.h>

#include "content/meshes.h"
#include "engine/desktop/detail/render_gl_background.h"

namespace {

TEST(ColumnMesh, IsAClosedConvexSolidThatTheBackgroundLeavesOut) {
  engine::ConvexSolid solid;
  EXPECT_TRUE(engine::ConvexSolidOf(*content::CylinderMesh(), solid));
}

}  // namespace
