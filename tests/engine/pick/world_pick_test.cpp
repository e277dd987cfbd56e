// Presses outside the UI reach scene objects through a physics ray from the main camera.
#include "engine/pick/world_pick.h"

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "ui_test_util.h"

namespace uitest {
namespace {

class PressCounter : public Component {
 public:
  int downs = 0, clicks = 0;
  bool TakesPointer() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override {
    ++downs;
    point = e.worldPosition;
  }
  void OnPointerClick(const PointerEventData&) override { ++clicks; }
  Vec3 point{0.f};
};

class WorldPickTest : public UiTest {
 protected:
  // A main camera at the origin looking down +z at a 2 m box 10 m away.
  PressCounter* CameraAndBox() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    GameObject* box = GameObject::Create("Box");
    box->transform().SetPosition({0, 0, 10});
    box->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    auto* counter = box->AddComponent<PressCounter>();
    engine_.Frame(1.f / 60.f);
    return counter;
  }
};

TEST_F(WorldPickTest, ARayFromTheMainCameraFindsTheObjectUnderThePointer) {
  PressCounter* counter = CameraAndBox();
  UseCameraRayPicking(engine_);
  Tap({270, 480});  // the screen centre looks straight at the box
  EXPECT_EQ(counter->downs, 1);
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_NEAR(counter->point.z, 9.f, 1e-3f);

  Tap({20, 20});  // a corner misses it
  EXPECT_EQ(counter->downs, 1);

  // A UI graphic over the box takes the press instead.
  GameObject* canvas = MakeCanvas("Canvas");
  MakeRect("Cover", canvas, {0, 0}, {100, 100})->AddComponent<Image>();
  Tap({270, 480});
  EXPECT_EQ(counter->downs, 1);
}

TEST_F(WorldPickTest, WithoutPickingPressesOutsideTheUIReachNoSceneObject) {
  PressCounter* counter = CameraAndBox();
  UISystem::Get();
  Tap({270, 480});
  EXPECT_EQ(counter->downs, 0);
}

}  // namespace
}  // namespace uitest
