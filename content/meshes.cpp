// Mesh generation. Triangles are wound counter-clockwise seen from the side their normal faces
// (in the left-handed world that is a negative cross product against the normal).
#include "content/meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

namespace content {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

class Builder {
 public:
  explicit Builder(std::string name) { mesh_->name = std::move(name); }

  uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
    mesh_->positions.push_back(p);
    mesh_->normals.push_back(n);
    mesh_->uvs.push_back(uv);
    return static_cast<uint32_t>(mesh_->positions.size() - 1);
  }
  // A triangle facing `n`: the winding is fixed up from the positions.
  void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& n) {
    const auto& p = mesh_->positions;
    if (glm::dot(glm::cross(p[b] - p[a], p[c] - p[a]), n) > 0.f) std::swap(b, c);
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
  }
  // A flat quad a-b-c-d (in order around its edge) facing `n`.
  void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n) {
    uint32_t ia = Vertex(a, n, {0, 0}), ib = Vertex(b, n, {1, 0}), ic = Vertex(c, n, {1, 1}),
             id = Vertex(d, n, {0, 1});
    Triangle(ia, ib, ic, n);
    Triangle(ia, ic, id, n);
  }
  std::shared_ptr<engine::Mesh> Done() {
    mesh_->RecalculateBounds();
    return mesh_;
  }

 private:
  std::shared_ptr<engine::Mesh> mesh_ = std::make_shared<engine::Mesh>();
};

// Unit direction in the x-z plane at `degrees` from +z, clockwise seen from above.
Vec3 Direction(float degrees) {
  const float a = degrees * kPi / 180.f;
  return {std::sin(a), 0.f, std::cos(a)};
}

engine::MeshPtr MakeSector(float degrees, float inner, float outer, float height) {
  const bool closed = degrees >= 359.99f;
  const int segments = std::max(2, static_cast<int>(std::ceil(degrees / 7.5f)));
  Builder b("RingSector" + std::to_string(static_cast<int>(degrees)));
  const float start = -degrees * 0.5f, step = degrees / static_cast<float>(segments);
  const Vec3 up(0, 1, 0), down(0, -1, 0);
  // Texture coordinates run on across the segments (across the flat faces as seen from above,
  // along the curved walls by angle), so a corner that segments share is one and the same
  // vertex to the renderer, which then shades it once.
  auto across = [&](const Vec3& p) { return Vec2(p.x, p.z) / (2.f * outer) + Vec2(0.5f); };
  // A flat quad p0-p1-p2-p3 (in order around its edge) facing `n`, as Builder::Quad.
  auto flat = [&](const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& n) {
    const uint32_t i0 = b.Vertex(p0, n, across(p0)), i1 = b.Vertex(p1, n, across(p1)),
                   i2 = b.Vertex(p2, n, across(p2)), i3 = b.Vertex(p3, n, across(p3));
    b.Triangle(i0, i1, i2, n);
    b.Triangle(i0, i2, i3, n);
  };
  for (int i = 0; i < segments; ++i) {
    const float a0 = start + step * static_cast<float>(i), a1 = a0 + step;
    const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
    const Vec3 d0 = Direction(a0), d1 = Direction(a1);
    const Vec3 i0 = d0 * inner, i1 = d1 * inner, o0 = d0 * outer, o1 = d1 * outer;
    const Vec3 h(0, height, 0);
    flat(i0 + h, o0 + h, o1 + h, i1 + h, up);
    flat(i0, o0, o1, i1, down);
    // Side faces get per-vertex radial normals so the curve shades smoothly.
    {
      uint32_t v0 = b.Vertex(o0, d0, {u0, 0}), v1 = b.Vertex(o1, d1, {u1, 0}),
               v2 = b.Vertex(o1 + h, d1, {u1, 1}), v3 = b.Vertex(o0 + h, d0, {u0, 1});
      const Vec3 mid = glm::normalize(d0 + d1);
      b.Triangle(v0, v1, v2, mid);
      b.Triangle(v0, v2, v3, mid);
    }
    {
      uint32_t v0 = b.Vertex(i0, -d0, {u0, 0}), v1 = b.Vertex(i1, -d1, {u1, 0}),
               v2 = b.Vertex(i1 + h, -d1, {u1, 1}), v3 = b.Vertex(i0 + h, -d0, {u0, 1});
      const Vec3 mid = -glm::normalize(d0 + d1);
      b.Triangle(v0, v1, v2, mid);
      b.Triangle(v0, v2, v3, mid);
    }
  }
  if (!closed) {
    const Vec3 h(0, height, 0);
    const Vec3 ds = Direction(start), de = Direction(start + degrees);
    // End caps face away from the sector, along the tangent at each end.
    auto tangent = [](float degrees) {
      const float a = degrees * kPi / 180.f;
      return Vec3(std::cos(a), 0.f, -std::sin(a));  // towards growing angles
    };
    const Vec3 capS = -tangent(start), capE = tangent(start + degrees);
    b.Quad(ds * inner, ds * outer, ds * outer + h, ds * inner + h, capS);
    b.Quad(de * inner, de * outer, de * outer + h, de * inner + h, capE);
  }
  return b.Done();
}

engine::MeshPtr MakeCylinder() {
  // 24 slices of 15 degrees: a slice edge lies at a quarter turn, where the column's outline is
  // seen from the game's camera in front of it, so the outline is as with finer slices, and
  // the lighting reads the normals blended across each slice. Every slice edge is a long line
  // down the screen whose partly covered pixel blocks the rasterizer shades twice (once per
  // side), so finer slices cost more than they show.
  const int segments = 24;
  Builder b("Cylinder");
  const Vec3 up(0, 1, 0), down(0, -1, 0);
  const uint32_t top = b.Vertex({0, 1, 0}, up, {0.5f, 0.5f});
  const uint32_t bottom = b.Vertex({0, -1, 0}, down, {0.5f, 0.5f});
  for (int i = 0; i < segments; ++i) {
    // The last slice ends on the first one's edge exactly (the same positions), so the surface
    // is closed without a crack at the seam.
    const float a0 = 360.f * static_cast<float>(i) / segments;
    const float a1 = i + 1 == segments ? 0.f : 360.f * static_cast<float>(i + 1) / segments;
    const Vec3 d0 = Direction(a0), d1 = Direction(a1);
    const Vec3 p0 = d0 * 0.5f, p1 = d1 * 0.5f;
    const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
    uint32_t s0 = b.Vertex(p0 + Vec3(0, -1, 0), d0, {u0, 0}),
             s1 = b.Vertex(p1 + Vec3(0, -1, 0), d1, {u1, 0}),
             s2 = b.Vertex(p1 + Vec3(0, 1, 0), d1, {u1, 1}),
             s3 = b.Vertex(p0 + Vec3(0, 1, 0), d0, {u0, 1});
    const Vec3 mid = glm::normalize(d0 + d1);
    b.Triangle(s0, s1, s2, mid);
    b.Triangle(s0, s2, s3, mid);
    uint32_t t0 = b.Vertex(p0 + Vec3(0, 1, 0), up, {0, 0}),
             t1 = b.Vertex(p1 + Vec3(0, 1, 0), up, {1, 0});
    b.Triangle(top, t0, t1, up);
    uint32_t q0 = b.Vertex(p0 + Vec3(0, -1, 0), down, {0, 0}),
             q1 = b.Vertex(p1 + Vec3(0, -1, 0), down, {1, 0});
    b.Triangle(bottom, q0, q1, down);
  }
  return b.Done();
}

// A sphere of radius 0.5 with `segments` slices around and `rings` bands from pole to pole.
std::shared_ptr<engine::Mesh> MakeSphere(int rings, int segments) {
  Builder b("Sphere");
  std::vector<uint32_t> grid;
  grid.reserve(static_cast<size_t>((rings + 1) * (segments + 1)));
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * static_cast<float>(r) / rings;  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2.f * kPi * static_cast<float>(s) / segments;
      const Vec3 n(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
      grid.push_back(b.Vertex(
          n * 0.5f, n, {static_cast<float>(s) / segments, 1.f - static_cast<float>(r) / rings}));
    }
  }
  auto at = [&](int r, int s) { return grid[static_cast<size_t>(r * (segments + 1) + s)]; };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const float phi = kPi * (static_cast<float>(r) + 0.5f) / rings;
      const float theta = 2.f * kPi * (static_cast<float>(s) + 0.5f) / segments;
      const Vec3 n(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
      if (r > 0) b.Triangle(at(r, s), at(r + 1, s), at(r, s + 1), n);
      if (r < rings - 1) b.Triangle(at(r, s + 1), at(r + 1, s), at(r + 1, s + 1), n);
    }
  }
  return b.Done();
}

// The distance from the origin to the nearest point of triangle a-b-c.
float NearestToOrigin(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 n = glm::cross(b - a, c - a);
  const float nn = glm::dot(n, n);
  if (nn > 0.f) {
    const Vec3 foot = n * (glm::dot(a, n) / nn);
    if (glm::dot(glm::cross(b - a, foot - a), n) >= 0.f &&
        glm::dot(glm::cross(c - b, foot - b), n) >= 0.f &&
        glm::dot(glm::cross(a - c, foot - c), n) >= 0.f)
      return glm::length(foot);
  }
  auto onEdge = [](const Vec3& p, const Vec3& q) {
    const Vec3 d = q - p;
    const float dd = glm::dot(d, d);
    const float t = dd > 0.f ? std::clamp(-glm::dot(p, d) / dd, 0.f, 1.f) : 0.f;
    return glm::length(p + d * t);
  };
  return std::min({onEdge(a, b), onEdge(b, c), onEdge(c, a)});
}

// How far the sphere's flat faces sink below its round surface at most.
float SphereError(const engine::Mesh& mesh) {
  float nearest = 0.5f;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    nearest = std::min(nearest, NearestToOrigin(mesh.positions[mesh.indices[t]],
                                                mesh.positions[mesh.indices[t + 1]],
                                                mesh.positions[mesh.indices[t + 2]]));
  return 0.5f - nearest;
}

engine::MeshPtr MakeQuad() {
  Builder b("Quad");
  b.Quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  return b.Done();
}

std::mutex g_mutex;

}  // namespace

engine::MeshPtr RingSectorMesh(float degrees, float innerRadius, float outerRadius, float height) {
  static std::map<std::tuple<float, float, float, float>, engine::MeshPtr> cache;
  std::lock_guard lock(g_mutex);
  auto key = std::make_tuple(degrees, innerRadius, outerRadius, height);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  return cache[key] = MakeSector(degrees, innerRadius, outerRadius, height);
}

engine::MeshPtr CylinderMesh() {
  static const engine::MeshPtr mesh = MakeCylinder();
  return mesh;
}

engine::MeshPtr SphereMesh() {
  static const engine::MeshPtr mesh = [] {
    std::shared_ptr<engine::Mesh> fine = MakeSphere(16, 24);
    // The ball is small on the screen (a radius of about 22 pixels in play at 540 x 960, where
    // 20 slices keep its faces within half a pixel of round; 16 on the launcher's home panel),
    // so its many small triangles would cost the rasterizer's set-up more than they show.
    constexpr std::pair<int, int> kCoarser[] = {{12, 20}, {10, 16}, {8, 12}};  // rings, slices
    for (const auto& [rings, segments] : kCoarser) {
      std::shared_ptr<engine::Mesh> coarse = MakeSphere(rings, segments);
      fine->coarser.push_back({SphereError(*coarse), coarse});
    }
    return fine;
  }();
  return mesh;
}

engine::MeshPtr QuadMesh() {
  static const engine::MeshPtr mesh = MakeQuad();
  return mesh;
}

}  // namespace content
