// The camera's background gradient, less what a large opaque convex solid (a column, a wall)
// hides. The background is drawn after the opaque meshes, where they left the far plane
// showing; a rasterizer still walks every hidden pixel of it (a software one even shades it
// before the depth test), so the bands leave out the largest such solid's outline on the
// screen, shrunk by a pixel all round. Internal to render_gl; needs no OpenGL context.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/mesh.h"
#include "engine/desktop/ui_draw.h"

namespace engine {

/// A closed convex solid's corners (each position once) and edges.
struct ConvexSolid {
  std::vector<Vec3> corners;
  std::vector<std::array<uint16_t, 2>> edges;
  /// The most corners, and corners times triangles, of a mesh that is tested (the convexity
  /// test takes that many steps, once per mesh): larger meshes are not taken for solids.
  static constexpr size_t kMaxCorners = 1024;
  static constexpr size_t kMaxWork = size_t(1) << 16;
};

/// Whether the mesh's triangles bound a convex solid: closed, every edge met once each way by
/// two triangles (one winding throughout, so whichever side the camera sees is drawn), and every
/// corner on or behind each triangle's plane. Fills `out` when so.
bool ConvexSolidOf(const Mesh& mesh, ConvexSolid& out);

/// The solid's outline in normalised device coordinates under `toClip` (projection * view *
/// placement), counter-clockwise. False when there is none, or when the near or far plane cuts
/// the solid inside the view (there it does not cover what its outline says).
bool OutlineOf(const ConvexSolid& solid, const Mat4& toClip, std::vector<Vec2>& outline);

/// Appends triangles (position in normalised device coordinates, colour; depth at the far
/// plane) of a vertical gradient over the whole view: `bottom` at y = -1, `mid` at 0, `top` at
/// 1, linear between. Inside `hole` (a convex outline, counter-clockwise, in normalised device
/// coordinates) shrunk by a pixel of a `width` x `height` view, nothing is drawn.
void GradientBands(const Color& bottom, const Color& mid, const Color& top,
                   const std::vector<Vec2>& hole, int width, int height,
                   std::vector<UiVertex>& out);

}  // namespace engine
