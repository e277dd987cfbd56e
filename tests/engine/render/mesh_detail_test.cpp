// Which of a mesh's coarser copies a camera draws: the coarsest whose error stays within half a
// pixel where the copy comes nearest the camera, else the mesh itself.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/render_model.h"
#include "render_test_support.h"

using namespace engine;

namespace {

std::shared_ptr<Mesh> Cube(const char* name) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->positions = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  m->indices = {0, 1, 2};
  m->boundsMin = Vec3(-0.5f);
  m->boundsMax = Vec3(0.5f);
  return m;
}

struct DetailCase {
  const char* label;
  float z;       // the copy's place ahead of the camera
  float scale;   // the copy's scale on every axis (0: 1, 1, 10)
  float height;  // the camera's rect height (of a 1000 x 1000 screen)
  bool orthographic;
  const char* drawn;
};

// A 90 degree camera on a 1000 x 1000 screen draws 500 pixels per unit at depth 1; the nearest
// corner of the cube's bounds decides (half its scale nearer than its centre as placed, up to
// 0.866 of it turned). "fine" is off by 0.001 units, "coarse" by 0.01: coarse keeps within half
// a pixel from 10 units away, fine from 1.
const DetailCase kCases[] = {
    {"far away: the coarsest", 1000.f, 1.f, 1.f, false, "coarse"},
    {"coarse just within half a pixel", 12.f, 1.f, 1.f, false, "coarse"},
    {"coarse just over half a pixel", 10.f, 1.f, 1.f, false, "fine"},
    {"near: neither is close enough", 1.3f, 1.f, 1.f, false, "mesh"},
    {"bounds through the near plane", 0.6f, 1.f, 1.f, false, "mesh"},
    {"behind the camera", -50.f, 1.f, 1.f, false, "mesh"},
    {"ten times larger, far enough", 120.f, 10.f, 1.f, false, "coarse"},
    {"ten times larger, too near for coarse", 100.f, 10.f, 1.f, false, "fine"},
    {"stretched along one axis only", 100.f, 0.f, 1.f, false, "fine"},
    {"a view half as tall has larger pixels", 10.f, 1.f, 0.5f, false, "coarse"},
    // 100 pixels per unit at any distance: coarse is a pixel off, fine a tenth.
    {"orthographic, near", 2.f, 1.f, 1.f, true, "fine"},
    {"orthographic, far", 500.f, 1.f, 1.f, true, "fine"},
};

class MeshDetailTest : public rendertest::RenderTest,
                       public ::testing::WithParamInterface<DetailCase> {};
class MeshDetailPlainTest : public rendertest::RenderTest {};

}  // namespace

TEST_P(MeshDetailTest, TheCoarsestCopyWithinHalfAPixelIsDrawn) {
  const DetailCase& c = GetParam();
  std::shared_ptr<Mesh> mesh = Cube("mesh");
  mesh->coarser = {{0.001f, Cube("fine")}, {0.01f, Cube("coarse")}};
  const MeshPtr shared = mesh;
  auto* cam = GameObject::Create("cam")->AddComponent<Camera>([&](Camera& k) {
    k.fieldOfView = 90.f;
    k.orthographic = c.orthographic;
    k.orthographicSize = 5.f;
    k.rect = {0.f, 0.f, 1.f, c.height};
  });
  Mat4 place = glm::translate(Mat4(1.f), Vec3(0.3f, -0.2f, c.z));
  place = glm::scale(place, c.scale > 0.f ? Vec3(c.scale) : Vec3(1.f, 1.f, 10.f));
  const DetailChoice choice(*cam);
  EXPECT_EQ(choice.For(shared, place)->name, c.drawn);
  // Turned, the copy comes a little nearer, not enough to change the choice.
  const Mat4 turned = place * glm::rotate(Mat4(1.f), 2.f, glm::normalize(Vec3(1.f, 2.f, 3.f)));
  EXPECT_EQ(choice.For(shared, turned)->name, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshDetailTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string s = info.param.label;
  for (char& ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return s;
});

TEST_F(MeshDetailPlainTest, AMeshWithoutCoarserCopiesOrWithEmptyOnesIsDrawnItself) {
  auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
  const DetailChoice choice(*cam);
  const Mat4 far = glm::translate(Mat4(1.f), Vec3(0.f, 0.f, 500.f));
  std::shared_ptr<Mesh> plain = Cube("plain");
  const MeshPtr plainShared = plain;
  EXPECT_EQ(choice.For(plainShared, far), plainShared);
  // Copies that have no mesh or no triangles are passed over for the next finer one.
  std::shared_ptr<Mesh> empty = Cube("empty");
  empty->indices.clear();
  plain->coarser = {{0.001f, Cube("fine")}, {0.01f, empty}, {0.1f, nullptr}};
  EXPECT_EQ(choice.For(plainShared, far)->name, "fine");
  EXPECT_EQ(choice.For(nullptr, far), nullptr);
}
