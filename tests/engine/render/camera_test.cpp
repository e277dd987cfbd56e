// Cameras: conversions between screen, viewport and world, rays, pixel rectangles, the camera
// list and its main camera, and render requests.
#include "engine/render/camera.h"

#include <gmock/gmock.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/render_model.h"
#include "render_test_support.h"

using namespace engine;
using rendertest::ExpectNear;

namespace {
// Checks a camera's mapping between pixels and world points, its rays, pixel rectangle and
// matrices, the engine's camera list with its main camera, and how render requests are served.
// MakeCamera places an object, then adds a camera with a 90 degree lens, whose half angle has a
// tangent of 1, so expected positions follow from the depth alone. The list, the main camera and
// the backend are reached through static calls, so tests work on shared engine state. Destruction
// and the per-frame drawing take effect only when Frames advances the engine.
class CameraTest : public rendertest::RenderTest {
 protected:
  Camera* MakeCamera(const char* name, Vec3 position = Vec3(0.f), Vec3 euler = Vec3(0.f)) {
    auto* o = GameObject::Create(name);
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    return o->AddComponent<Camera>([](Camera& c) { c.fieldOfView = 90.f; });
  }
};

// One pair of matching points, checked in both directions. Depth is measured along the camera's
// forward axis, not as distance to the point. For "moved camera", pixel 750 is half way from the
// centre to the right edge, so at depth 2 it lies 1 unit right: x = 3 + 1, y = 2 - 1, z = -50 + 2.
struct ScreenCase {
  const char* label;
  Vec3 position, euler;
  Vec3 screen;  // pixels and depth
  Vec3 world;
};

// A 90 degree camera on a 1000 x 1000 screen: at depth d the view spans -d..d on both axes.
const ScreenCase kScreenCases[] = {
    {"centre", {0, 0, 0}, {0, 0, 0}, {500, 500, 10}, {0, 0, 10}},
    {"right edge", {0, 0, 0}, {0, 0, 0}, {1000, 500, 10}, {10, 0, 10}},
    {"bottom left corner", {0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {-4, -4, 4}},
    {"moved camera", {3, 2, -50}, {0, 0, 0}, {750, 250, 2}, {4, 1, -48}},
    // Turned +90 about y the camera looks along +x and its right is -z.
    {"turned about y", {5, 0, 0}, {0, 90, 0}, {1000, 500, 10}, {15, 0, -10}},
    // Looking straight down (+90 about x): forward is -y, up is +z.
    {"looking down", {0, 20, 0}, {90, 0, 0}, {500, 1000, 5}, {0, 15, 5}},
};

class CameraScreenTest : public CameraTest, public ::testing::WithParamInterface<ScreenCase> {};
}  // namespace

TEST_P(CameraScreenTest, ScreenToWorldAndBack) {
  const ScreenCase& c = GetParam();
  Camera* cam = MakeCamera("cam", c.position, c.euler);
  ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
  ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
  // The snapshot of the mapping gives the very same numbers, also for an orthographic lens.
  const Vec3 w = c.world + Vec3(0.3f, -0.2f, 0.1f);
  EXPECT_EQ(cam->screenProjection()(w), cam->WorldToScreenPoint(w));
  cam->orthographic = true;
  cam->orthographicSize = 7.f;
  // The snapshot is taken anew after the lens changes; the comparison is exact because both paths
  // must do the same arithmetic.
  EXPECT_EQ(cam->screenProjection()(w), cam->WorldToScreenPoint(w));
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraScreenTest, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique. A label with other punctuation would
                           // need more replacing than the spaces handled here.
                           std::string s = info.param.label;
                           for (char& ch : s)
                             if (ch == ' ') ch = '_';
                           return s;
                         });

TEST_F(CameraTest, RayStartsOnTheNearPlaneAndPointsThroughThePixel) {
  Camera* cam = MakeCamera("cam", {0, 0, -10});
  cam->nearClipPlane = 0.5f;
  Ray centre = cam->ScreenPointToRay(Vec2(500, 500));
  ExpectNear(centre.origin, {0, 0, -9.5f});
  ExpectNear(centre.direction, {0, 0, 1});
  Ray corner = cam->ScreenPointToRay(Vec3(1000, 1000, 123));  // z is ignored
  ExpectNear(corner.direction, glm::normalize(Vec3(1, 1, 1)));
  // The near plane is 0.5 ahead of the camera, where the view reaches 0.5 to each side, so the
  // corner ray starts off the axis instead of at the camera's position.
  ExpectNear(corner.origin, {0.5f, 0.5f, -9.5f});
  // Every point of the ray maps back to the same pixel.
  ExpectNear(cam->WorldToScreenPoint(corner.GetPoint(20.f)) * Vec3(1, 1, 0), {1000, 1000, 0});
}

TEST_F(CameraTest, OrthographicCameraSpansItsSizeAndCastsParallelRays) {
  Screen::SetSize(2000, 1000);
  Camera* cam = MakeCamera("cam", {1, 0, 0});
  cam->orthographic = true;
  cam->orthographicSize = 5.f;
  EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
  // The size is half the view height, and the aspect of 2 makes the half width 10. The right edge
  // is therefore 1 + 10 = 11 and the left edge 1 - 10 = -9; depth changes only z.
  ExpectNear(cam->ScreenToWorldPoint({2000, 1000, 3}), {11, 5, 3});
  ExpectNear(cam->ScreenToWorldPoint({0, 500, 7}), {-9, 0, 7});
  Ray r = cam->ScreenPointToRay(Vec2(0, 0));
  ExpectNear(r.direction, {0, 0, 1});
  ExpectNear(r.origin, {-9, -5, cam->nearClipPlane});
}

TEST_F(CameraTest, PixelRectComesFromTheViewportRectAndTheTarget) {
  Camera* cam = MakeCamera("cam");
  cam->rect = {0.5f, 0.f, 0.5f, 1.f};
  EXPECT_EQ(cam->pixelRect(), (Rect{500, 0, 500, 1000}));
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
  // The centre of the camera's half of the screen is on its axis.
  ExpectNear(cam->ScreenToWorldPoint({750, 500, 1}), {0, 0, 1});
  // A viewport reaching past the target is clipped to it.
  cam->rect = {0.75f, -0.5f, 1.f, 1.f};
  // Unclipped, the rectangle would run from 750 to 1750 across and from -500 to 500 up. Cutting it
  // to 0..1000 leaves 250 by 500 pixels.
  EXPECT_EQ(cam->pixelRect(), (Rect{750, 0, 250, 500}));

  cam->rect = {0, 0, 1, 1};
  cam->targetTexture = std::make_shared<RenderTexture>(300, 200);
  EXPECT_EQ(cam->pixelRect(), (Rect{0, 0, 300, 200}));
  EXPECT_EQ(cam->pixelWidth(), 300);
  // With a target set, its size replaces the screen's. The aspect is 300 / 200 = 1.5, so at depth
  // 1 the right edge is at x = 1.5, and y = 100 is the middle row.
  ExpectNear(cam->ScreenToWorldPoint({300, 100, 1}), {1.5f, 0, 1});
}

TEST_F(CameraTest, ProjectionMatrixMapsTheFrustumToClipSpace) {
  Camera* cam = MakeCamera("cam", {0, 0, -5});
  cam->nearClipPlane = 1.f;
  cam->farClipPlane = 100.f;
  Mat4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
  auto ndc = [&](Vec3 w) {
    Vec4 c = vp * Vec4(w, 1.f);
    // The division by w turns clip coordinates into the -1..1 cube, with depth running from -1 at
    // the near plane to 1 at the far plane.
    return Vec3(c) / c.w;
  };
  ExpectNear(ndc({0, 0, -4}), {0, 0, -1});                   // near plane centre
  ExpectNear(ndc({0, 0, 95}), {0, 0, 1});                    // far plane centre
  // Depth is not linear after the perspective division, so the expected z is taken from the axis
  // point at the same depth.
  ExpectNear(ndc({10, -10, 5}), {1, -1, ndc({0, 0, 5}).z});  // frustum corner at depth 10
}

TEST_F(CameraTest, AllCamerasAreTheEnabledOnesInDepthOrder) {
  Camera* a = MakeCamera("a");
  Camera* b = MakeCamera("b");
  Camera* c = MakeCamera("c");
  // Depths are set when the cameras are already listed, so the order has to follow later changes.
  // Cameras a and c tie at 1 and stay in the order they were made, which is also the order they
  // are enabled again below.
  a->depth = 1;
  b->depth = -1;
  c->depth = 1;
  EXPECT_THAT(Camera::allCameras(), ::testing::ElementsAre(b, a, c));
  a->SetEnabled(false);
  c->gameObject().SetActive(false);
  EXPECT_THAT(Camera::allCameras(), ::testing::ElementsAre(b));
  a->SetEnabled(true);
  c->gameObject().SetActive(true);
  EXPECT_THAT(Camera::allCameras(), ::testing::ElementsAre(b, a, c));
  Destroy(&b->gameObject());
  EXPECT_EQ(Camera::allCamerasCount(), 3);  // destroying waits for the end of the frame
  Frames(1);
  EXPECT_THAT(Camera::allCameras(), ::testing::ElementsAre(a, c));
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* ui = MakeCamera("ui");
  EXPECT_EQ(Camera::main(), nullptr);  // untagged
  Camera* game = MakeCamera("game");
  game->gameObject().SetTag("MainCamera");
  Camera* spare = MakeCamera("spare");
  spare->gameObject().SetTag("MainCamera");
  spare->depth = -5;
  // The spare was made after the game camera but has the lower depth, so "first" means depth
  // order, not creation order.
  EXPECT_EQ(Camera::main(), spare);
  spare->SetEnabled(false);
  EXPECT_EQ(Camera::main(), game);
  game->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  (void)ui;
}

TEST_F(CameraTest, InstantiatedCameraIsListedOnItsOwn) {
  Camera* original = MakeCamera("original");
  original->fieldOfView = 35.f;
  GameObject* copy = Instantiate(&original->gameObject());
  ASSERT_EQ(Camera::allCamerasCount(), 2);
  Camera* c = copy->GetComponent<Camera>();
  // 35 differs from the 90 set by MakeCamera, which shows that the current value was copied.
  EXPECT_FLOAT_EQ(c->fieldOfView, 35.f);
  Destroy(&original->gameObject());
  Frames(1);
  EXPECT_THAT(Camera::allCameras(), ::testing::ElementsAre(c));
}

namespace {
// Notes each camera's name in call order and paints its target red. It calls MarkRendered itself,
// which is what raises the target's render count; a camera without a target is only noted.
class FakeBackend : public RenderBackend {
 public:
  std::vector<std::string> rendered;
  void RenderCamera(Camera& camera) override {
    rendered.push_back(camera.name());
    if (camera.targetTexture) {
      camera.targetTexture->Fill({1, 0, 0, 1});
      camera.targetTexture->MarkRendered();
    }
  }
};
}  // namespace

TEST_F(CameraTest, RenderGoesToTheBackendWhenOneIsInstalled) {
  Camera* cam = MakeCamera("shot");
  cam->targetTexture = std::make_shared<RenderTexture>(4, 2);
  FakeBackend backend;
  RenderModel::SetBackend(&backend);
  cam->Render();
  // The engine holds a plain pointer to a local object, so it must be taken out before the test
  // returns, or later rendering would call into a dead backend.
  RenderModel::SetBackend(nullptr);
  EXPECT_THAT(backend.rendered, ::testing::ElementsAre("shot"));
  EXPECT_EQ(cam->renderRequests(), 1);
  EXPECT_EQ(cam->targetTexture->renderCount(), 1);
  EXPECT_EQ(cam->targetTexture->pixels()[0], 255);
  EXPECT_EQ(cam->targetTexture->pixels()[1], 0);
}

TEST_F(CameraTest, WithoutBackendTargetsAreClearedToTheBackgroundEveryFrame) {
  Camera* cam = MakeCamera("shot");
  cam->backgroundColor = {0, 0, 1, 1};
  auto target = std::make_shared<RenderTexture>(3, 3);
  cam->Render();  // no target: nothing to fill, still counted
  EXPECT_EQ(cam->renderRequests(), 1);
  cam->targetTexture = target;
  cam->Render();
  EXPECT_EQ(target->renderCount(), 1);
  const auto& px = target->pixels();
  EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 4)),
            (std::vector<uint8_t>{0, 0, 255, 255}));
  Frames(2);
  // One explicit Render plus one for each of the two frames makes three.
  EXPECT_EQ(target->renderCount(), 3);
  cam->targetTexture = nullptr;
  Frames(1);
  // The local pointer keeps the texture alive after the camera lets go of it, so its unchanged
  // count can still be read.
  EXPECT_EQ(target->renderCount(), 3);
  EXPECT_THAT(RenderModel::ScreenCameras(), ::testing::ElementsAre(cam));
}

TEST_F(CameraTest, CameraListIsACopySafeToWalkWhileCamerasChange) {
  MakeCamera("a");
  MakeCamera("b")->gameObject().SetTag("MainCamera");
  MakeCamera("c");
  int seen = 0;
  for (Camera* c : Camera::allCameras()) {
    ++seen;
    c->SetEnabled(false);  // changes the engine's list, not the copy
    // Only b is tagged. After a is disabled b is still main, and from the second step on there is
    // no main camera, although c is still enabled.
    EXPECT_EQ(Camera::main() == nullptr, seen >= 2);
  }
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(Camera::allCamerasCount(), 0);
}

TEST_F(CameraTest, DegenerateSettingsStillGiveFiniteResults) {
  Camera* cam = MakeCamera("cam");
  cam->nearClipPlane = 5.f;
  cam->farClipPlane = 1.f;
  // At 180 degrees the tangent of the half angle has no finite value, and the clip planes above
  // are in reversed order; neither may put infinity or NaN in the matrix.
  cam->fieldOfView = 180.f;
  Mat4 p = cam->projectionMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
  EXPECT_TRUE(std::isfinite(cam->ScreenToWorldPoint({0, 0, 1}).x));
  EXPECT_TRUE(
      std::isfinite(cam->WorldToScreenPoint({1, 1, 0}).x));  // a point in the camera's plane
  cam->orthographic = true;
  // A zero size would mean dividing by a zero view height.
  cam->orthographicSize = 0.f;
  EXPECT_TRUE(std::isfinite(cam->WorldToScreenPoint({1, 1, 1}).x));
}
