// The background gradient's triangles and the outline of a convex solid that hides part of it
// (see render_gl_background.h).
#include "engine/desktop/detail/render_gl_background.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace engine {
namespace {

bool Less(const Vec3& a, const Vec3& b) {
  return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

float Cross(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of `points`, counter-clockwise (monotone chain); fewer than three points
// when they span no area.
std::vector<Vec2> Hull(std::vector<Vec2> points) {
  std::sort(points.begin(), points.end(),
            [](const Vec2& a, const Vec2& b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return {};
  std::vector<Vec2> hull(points.size() * 2);
  size_t k = 0;
  for (const Vec2& p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.f) --k;
    hull[k++] = p;
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.f) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  if (hull.size() < 3) hull.clear();
  return hull;
}

// What is left of the convex polygon `poly` (counter-clockwise) on the inner side of the line
// through `a` and `b` moved inwards by `by`.
std::vector<Vec2> ClipInside(const std::vector<Vec2>& poly, const Vec2& a, const Vec2& b,
                             float by) {
  const Vec2 d = b - a;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  if (length <= 0.f) return poly;
  const Vec2 inward{-d.y / length, d.x / length};
  auto side = [&](const Vec2& p) { return (p.x - a.x) * inward.x + (p.y - a.y) * inward.y - by; };
  std::vector<Vec2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 &p = poly[i], &q = poly[(i + 1) % poly.size()];
    const float sp = side(p), sq = side(q);
    if (sp >= 0.f) out.push_back(p);
    if ((sp >= 0.f) != (sq >= 0.f)) out.push_back(p + (q - p) * (sp / (sp - sq)));
  }
  return out;
}

// The x range of the convex polygon along the line at height y; false when it misses it.
bool SpanAt(const std::vector<Vec2>& poly, float y, float& left, float& right) {
  left = 1e30f, right = -1e30f;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 &p = poly[i], &q = poly[(i + 1) % poly.size()];
    if ((p.y > y && q.y > y) || (p.y < y && q.y < y)) continue;
    if (p.y == q.y) {
      left = std::min({left, p.x, q.x}), right = std::max({right, p.x, q.x});
      continue;
    }
    const float x = p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y));
    left = std::min(left, x), right = std::max(right, x);
  }
  return left <= right;
}

Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.f};
}

}  // namespace

bool ConvexSolidOf(const Mesh& mesh, ConvexSolid& out) {
  out = {};
  const size_t n = mesh.positions.size();
  if (mesh.indices.size() < 12 || mesh.indices.size() % 3 != 0) return false;
  // Each position once: the triangles of a flat-shaded solid have corners of their own.
  std::vector<uint32_t> order(n);
  for (uint32_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return Less(mesh.positions[a], mesh.positions[b]); });
  std::vector<uint32_t> corner(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = mesh.positions[order[i]];
    if (out.corners.empty() || out.corners.back() != p) {
      if (out.corners.size() == ConvexSolid::kMaxCorners) return false;
      out.corners.push_back(p);
    }
    corner[order[i]] = uint32_t(out.corners.size() - 1);
  }
  const size_t faces = mesh.indices.size() / 3;
  if (faces * out.corners.size() > ConvexSolid::kMaxWork) return false;
  std::vector<uint32_t> tri(mesh.indices.size());
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    for (size_t k = 0; k < 3; ++k) {
      if (mesh.indices[t + k] >= n) return false;
      tri[t + k] = corner[mesh.indices[t + k]];
    }
    if (tri[t] == tri[t + 1] || tri[t + 1] == tri[t + 2] || tri[t] == tri[t + 2]) return false;
  }
  // Convex: every corner on or behind each triangle's plane.
  const Vec3 extent = mesh.boundsMax - mesh.boundsMin;
  const float tolerance = 1e-4f * std::max({extent.x, extent.y, extent.z, 1e-6f});
  for (size_t t = 0; t < tri.size(); t += 3) {
    const Vec3 &a = out.corners[tri[t]], &b = out.corners[tri[t + 1]], &d = out.corners[tri[t + 2]];
    const Vec3 normal = glm::cross(b - a, d - a);
    const float length = glm::length(normal);
    if (!(length > 0.f)) return false;
    const Vec3 unit = normal / length;
    bool above = false, below = false;
    for (const Vec3& p : out.corners) {
      const float s = glm::dot(unit, p - a);
      above |= s > tolerance, below |= s < -tolerance;
    }
    if (above && below) return false;
  }
  // Closed and of one winding: each directed edge met once, and its reverse once.
  std::vector<std::array<uint32_t, 2>> directed;
  directed.reserve(tri.size());
  for (size_t t = 0; t < tri.size(); t += 3)
    for (size_t k = 0; k < 3; ++k) directed.push_back({tri[t + k], tri[t + (k + 1) % 3]});
  std::sort(directed.begin(), directed.end());
  for (size_t i = 0; i < directed.size(); ++i) {
    if (i > 0 && directed[i] == directed[i - 1]) return false;  // met twice the same way
    const std::array<uint32_t, 2> reverse{directed[i][1], directed[i][0]};
    if (!std::binary_search(directed.begin(), directed.end(), reverse)) return false;
  }
  for (const auto& e : directed)
    if (e[0] < e[1]) out.edges.push_back({uint16_t(e[0]), uint16_t(e[1])});
  return true;
}

bool OutlineOf(const ConvexSolid& solid, const Mat4& toClip, std::vector<Vec2>& outline) {
  outline.clear();
  std::vector<Vec4> clip(solid.corners.size());
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = toClip * Vec4(solid.corners[i], 1.f);
  // Inside the depth range: near (z >= -w) and far (z <= w).
  auto nearSide = [](const Vec4& c) { return c.z + c.w; };
  auto farSide = [](const Vec4& c) { return c.w - c.z; };
  std::vector<Vec2> points;
  for (const Vec4& c : clip)
    if (nearSide(c) >= 0.f && farSide(c) >= 0.f && c.w > 0.f) points.push_back(Vec2(c) / c.w);
  // Where the near or far plane cuts the solid, the cut face shows its inside, which is not
  // drawn: the cut must lie wholly beside the view.
  for (int plane = 0; plane < 2; ++plane) {
    std::vector<Vec2> cut;
    for (const auto& e : solid.edges) {
      const Vec4 &a = clip[e[0]], &b = clip[e[1]];
      const float da = plane ? farSide(a) : nearSide(a), db = plane ? farSide(b) : nearSide(b);
      if ((da < 0.f) == (db < 0.f)) continue;
      const Vec4 c = a + (b - a) * (da / (da - db));
      if (!(c.w > 0.f)) return false;
      const Vec2 p = Vec2(c) / c.w;
      cut.push_back(p);
      if ((plane ? nearSide(c) : farSide(c)) >= 0.f) points.push_back(p);
    }
    if (cut.empty()) continue;
    auto beside = [&](auto outside) { return std::all_of(cut.begin(), cut.end(), outside); };
    if (!beside([](const Vec2& p) { return p.x < -1.f; }) &&
        !beside([](const Vec2& p) { return p.x > 1.f; }) &&
        !beside([](const Vec2& p) { return p.y < -1.f; }) &&
        !beside([](const Vec2& p) { return p.y > 1.f; }))
      return false;
  }
  outline = Hull(std::move(points));
  return !outline.empty();
}

void GradientBands(const Color& bottom, const Color& mid, const Color& top,
                   const std::vector<Vec2>& hole, int width, int height,
                   std::vector<UiVertex>& out) {
  // The hole in pixels, shrunk by one: what lies within a pixel of its edge is drawn, so the
  // solid's own edge pixels (and their samples) always find the background behind them.
  const float sx = 0.5f * float(std::max(width, 1)), sy = 0.5f * float(std::max(height, 1));
  std::vector<Vec2> inner;
  for (const Vec2& p : hole) inner.push_back({(p.x + 1.f) * sx, (p.y + 1.f) * sy});
  const std::vector<Vec2> edges = inner;
  for (size_t i = 0; i < edges.size() && inner.size() >= 3; ++i)
    inner = ClipInside(inner, edges[i], edges[(i + 1) % edges.size()], 1.f);
  // Only what lies in the view: the hole's sides then never leave it inside a band.
  const Vec2 view[4] = {{0.f, 0.f}, {2.f * sx, 0.f}, {2.f * sx, 2.f * sy}, {0.f, 2.f * sy}};
  for (int i = 0; i < 4 && inner.size() >= 3; ++i)
    inner = ClipInside(inner, view[i], view[(i + 1) % 4], 0.f);
  if (inner.size() < 3) inner.clear();
  for (Vec2& p : inner) p = {p.x / sx - 1.f, p.y / sy - 1.f};
  // Bands between the gradient's stops and the hole's corners: inside each, the hole's sides
  // are straight.
  std::vector<float> levels{-1.f, 0.f, 1.f};
  for (const Vec2& p : inner)
    if (p.y > -1.f && p.y < 1.f) levels.push_back(p.y);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  auto colourAt = [&](float y) {
    if (y == -1.f) return bottom;
    if (y == 0.f) return mid;
    if (y == 1.f) return top;
    return y < 0.f ? Mix(bottom, mid, y + 1.f) : Mix(mid, top, y);
  };
  auto vertex = [&](float x, float y, const Color& c) {
    out.push_back(UiVertex{x, y, 1.f, 0.5f, 0.5f, c.r, c.g, c.b, 1.f});
  };
  // A band's piece from x0 to x1 at its foot (y0) and from x2 to x3 at its head (y1).
  auto piece = [&](float y0, float y1, float x0, float x1, float x2, float x3) {
    if (x1 <= x0 && x3 <= x2) return;
    const Color c0 = colourAt(y0), c1 = colourAt(y1);
    vertex(x0, y0, c0), vertex(x1, y0, c0), vertex(x3, y1, c1);
    vertex(x0, y0, c0), vertex(x3, y1, c1), vertex(x2, y1, c1);
  };
  for (size_t i = 0; i + 1 < levels.size(); ++i) {
    const float y0 = levels[i], y1 = levels[i + 1];
    float l0, r0, l1, r1;
    if (inner.empty() || !SpanAt(inner, y0, l0, r0) || !SpanAt(inner, y1, l1, r1)) {
      piece(y0, y1, -1.f, 1.f, -1.f, 1.f);
      continue;
    }
    piece(y0, y1, -1.f, l0, -1.f, l1);
    piece(y0, y1, r0, 1.f, r1, 1.f);
  }
}

}  // namespace engine
