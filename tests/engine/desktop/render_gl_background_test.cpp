// The background's geometry without a display: which meshes count as closed convex solids, the
// outline of one on the screen (none where the near or far plane cuts it inside the view), and
// the gradient's triangles around such an outline.
#include "engine/desktop/detail/render_gl_background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

using engine::Color;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;

// A box from -1 to 1, each face with corners of its own (as flat-shaded meshes have). `roof`:
// the top face is four triangles about a centre lifted by that much (a dent when negative).
struct BoxShape {
  bool openTop = false;
  bool oneFaceTurned = false;
  float crack = 0.f;  // one corner of one face moved by this much
  float roof = 0.f;
};
engine::Mesh Box(const BoxShape& shape) {
  engine::Mesh m;
  // Corners counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  auto corner = [](int i) {
    return Vec3(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
  };
  for (int f = 0; f < 6; ++f) {
    const bool top = f == 3;
    if (top && shape.openTop) continue;
    const uint32_t base = uint32_t(m.positions.size());
    for (int k = 0; k < 4; ++k) m.positions.push_back(corner(faces[f][k]));
    if (f == 0) m.positions[base].x += shape.crack;
    if (top && shape.roof != 0.f) {
      m.positions.push_back({0.f, 1.f + shape.roof, 0.f});
      for (uint32_t k = 0; k < 4; ++k)
        m.indices.insert(m.indices.end(), {base + k, base + (k + 1) % 4, base + 4});
      continue;
    }
    if (f == 5 && shape.oneFaceTurned)
      m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    else
      m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m.normals.assign(m.positions.size(), Vec3(0, 1, 0));
  m.RecalculateBounds();
  return m;
}

TEST(BackgroundSolid, OnlyClosedConvexMeshesOfOneWindingCount) {
  struct Case {
    const char* what;
    BoxShape shape;
    bool convex;
    size_t corners;
  } cases[] = {
      {"a box", {}, true, 8},
      {"a box with a raised roof", {.roof = 0.5f}, true, 9},
      {"a box with a dented top", {.roof = -0.5f}, false, 0},
      {"a box without its top", {.openTop = true}, false, 0},
      {"a box with a face wound the other way", {.oneFaceTurned = true}, false, 0},
      {"a box with a crack at a corner", {.crack = 1e-3f}, false, 0},
  };
  for (const Case& c : cases) {
    engine::ConvexSolid solid;
    EXPECT_EQ(engine::ConvexSolidOf(Box(c.shape), solid), c.convex) << c.what;
    if (c.convex) {
      EXPECT_EQ(solid.corners.size(), c.corners) << c.what;
      // Euler: corners - edges + faces = 2, the faces being triangles.
      const size_t triangles = Box(c.shape).indices.size() / 3;
      EXPECT_EQ(solid.corners.size() + triangles, solid.edges.size() + 2) << c.what;
    }
  }
  engine::Mesh bad = Box({});
  bad.indices.back() = 999;  // past the end of the vertex list
  engine::ConvexSolid solid;
  EXPECT_FALSE(engine::ConvexSolidOf(bad, solid));
}

// A camera at the origin looking along -z (the renderer's clip-space conventions).
Mat4 View(const Mat4& placement) {
  return glm::perspective(glm::radians(50.f), 0.5625f, 0.3f, 1000.f) * placement;
}

TEST(BackgroundSolid, TheOutlineIsTheHullOfTheProjectedCornersUnlessADepthPlaneCutsItInView) {
  engine::ConvexSolid solid;
  ASSERT_TRUE(engine::ConvexSolidOf(Box({}), solid));
  const Mat4 turned = glm::rotate(glm::translate(Mat4(1.f), Vec3(0.3f, -0.2f, -6.f)), 0.6f,
                                  glm::normalize(Vec3(1.f, 2.f, 0.5f)));
  std::vector<Vec2> outline;
  ASSERT_TRUE(engine::OutlineOf(solid, View(turned), outline));
  ASSERT_GE(outline.size(), 4u);
  // Counter-clockwise, every corner's projection on or inside it, each of its points a corner.
  for (const Vec3& c : solid.corners) {
    const engine::Vec4 p = View(turned) * engine::Vec4(c, 1.f);
    const Vec2 q = Vec2(p) / p.w;
    for (size_t i = 0; i < outline.size(); ++i) {
      const Vec2 &a = outline[i], &b = outline[(i + 1) % outline.size()];
      EXPECT_GE((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x), -1e-5f);
    }
  }
  for (const Vec2& a : outline) {
    bool fromCorner = false;
    for (const Vec3& c : solid.corners) {
      const engine::Vec4 p = View(turned) * engine::Vec4(c, 1.f);
      fromCorner |= glm::length(Vec2(p) / p.w - a) < 1e-5f;
    }
    EXPECT_TRUE(fromCorner);
  }
  // A long bar reaching past the camera: cut by the near plane above the view, it still has
  // an outline; through the middle of the view (the camera inside it) it has none.
  struct Case {
    const char* what;
    Vec3 at;
    Vec3 size;
    bool outline;
  } cases[] = {
      {"a bar past the camera, above the view", {0.f, 3.f, 40.f}, {0.5f, 0.5f, 50.f}, true},
      {"a bar round the camera", {0.f, 0.f, 40.f}, {0.5f, 0.5f, 50.f}, false},
      {"a slab cut by the far plane", {0.f, 0.f, -1000.f}, {50.f, 50.f, 100.f}, false},
      {"a slab wholly beyond the far plane", {0.f, 0.f, -1200.f}, {50.f, 50.f, 100.f}, false},
  };
  for (const Case& c : cases) {
    const Mat4 placement = glm::scale(glm::translate(Mat4(1.f), c.at), c.size);
    EXPECT_EQ(engine::OutlineOf(solid, View(placement), outline), c.outline) << c.what;
  }
}

// Samples the triangles at pixel centres: how many cover the point, and the colour there.
struct Cover {
  int count = 0;
  Color colour;
};
Cover CoverAt(const std::vector<engine::UiVertex>& v, double x, double y) {
  Cover out;
  for (size_t t = 0; t + 2 < v.size(); t += 3) {
    const engine::UiVertex &a = v[t], &b = v[t + 1], &c = v[t + 2];
    const double area =
        (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
    if (std::abs(area) < 1e-12) continue;
    const double wa =
        ((double(b.x) - x) * (double(c.y) - y) - (double(b.y) - y) * (double(c.x) - x)) / area;
    const double wb =
        ((double(c.x) - x) * (double(a.y) - y) - (double(c.y) - y) * (double(a.x) - x)) / area;
    const double wc = 1.0 - wa - wb;
    if (wa < 0 || wb < 0 || wc < 0) continue;
    ++out.count;
    out.colour = {float(wa * a.r + wb * b.r + wc * c.r), float(wa * a.g + wb * b.g + wc * c.g),
                  float(wa * a.b + wb * b.b + wc * c.b), 1.f};
  }
  return out;
}

TEST(BackgroundSolid, TheGradientCoversTheViewOnceButTheHoleShrunkByAPixel) {
  const Color bottom{0.9f, 0.5f, 0.5f, 1}, mid{0.95f, 0.7f, 0.5f, 1}, top{1.f, 0.9f, 0.55f, 1};
  const int width = 540, height = 960;
  struct Case {
    const char* what;
    std::vector<Vec2> hole;
  } cases[] = {
      {"no hole", {}},
      {"a column through the whole view",
       {{-0.3f, -1.3f}, {0.3f, -1.3f}, {0.45f, 1.4f}, {-0.45f, 1.4f}}},
      {"a hexagon inside the view",
       {{-0.2f, -0.5f}, {0.2f, -0.5f}, {0.4f, 0.1f}, {0.2f, 0.6f}, {-0.2f, 0.6f}, {-0.4f, 0.1f}}},
      {"a triangle over the left side", {{-1.5f, -0.2f}, {-0.2f, 0.3f}, {-1.5f, 0.9f}}},
      {"a hole over the whole view", {{-2.f, -2.f}, {2.f, -2.f}, {2.f, 2.f}, {-2.f, 2.f}}},
      {"a sliver thinner than two pixels",
       {{0.f, -2.f}, {0.005f, -2.f}, {0.005f, 2.f}, {0.f, 2.f}}},
  };
  for (const Case& c : cases) {
    std::vector<engine::UiVertex> v;
    engine::GradientBands(bottom, mid, top, c.hole, width, height, v);
    ASSERT_EQ(v.size() % 3, 0u) << c.what;
    if (c.hole.empty()) {
      EXPECT_EQ(v.size(), 12u) << "two bands of two triangles";
    }
    for (int py = 0; py < height; py += 7)
      for (int px = 0; px < width; px += 5) {
        const double x = (px + 0.5) / width * 2 - 1, y = (py + 0.5) / height * 2 - 1;
        // How far inside the hole the pixel centre lies, in pixels (negative: outside).
        double inside = c.hole.empty() ? -1e9 : 1e9;
        for (size_t i = 0; i < c.hole.size(); ++i) {
          const Vec2 &a = c.hole[i], &b = c.hole[(i + 1) % c.hole.size()];
          const double ex = (double(b.x) - a.x) * width / 2, ey = (double(b.y) - a.y) * height / 2;
          const double qx = (x - a.x) * width / 2, qy = (y - a.y) * height / 2;
          inside = std::min(inside, (ex * qy - ey * qx) / std::hypot(ex, ey));
        }
        const Cover cover = CoverAt(v, x, y);
        if (inside < 0.9) {
          ASSERT_EQ(cover.count, 1) << c.what << " at " << px << ", " << py;
          const Color want =
              y < 0 ? Color::Lerp(bottom, mid, float(y + 1)) : Color::Lerp(mid, top, float(y));
          EXPECT_NEAR(cover.colour.r, want.r, 1e-4) << c.what;
          EXPECT_NEAR(cover.colour.g, want.g, 1e-4) << c.what;
          EXPECT_NEAR(cover.colour.b, want.b, 1e-4) << c.what;
        } else if (inside > 1.1) {
          ASSERT_EQ(cover.count, 0)
              << c.what << " at " << px << ", " << py << ", " << inside << " px inside the hole";
        }
      }
  }
}

}  // namespace
