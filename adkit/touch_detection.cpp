// Touch diagnostics: camera rays through each new touch, the router's classification of every
// object hit, and the report in the simulated native-ad panel.
#include "adkit/touch_detection.h"

#include "adkit/native_test_manager.h"
#include "adkit/show_ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"

namespace adkit {

void TouchDetection::Awake() {
  if (!instance) instance = this;
  if (instance.get() != this)
    engine::Destroy(&gameObject());
  else
    engine::DontDestroyOnLoad(&gameObject());
}

void TouchDetection::Update() {
  if (engine::Input::GetKeyDown(engine::Key::P)) test();
  if (engine::Input::GetKeyDown(engine::Key::L))
    if (NativeTestManager* panel = NativeTestManager::instance.get()) panel->ClosePanel();
  // The count is read again each round: a report may not change it, but nothing here relies on
  // the touches staying put.
  for (int i = 0; i < engine::Input::touchCount(); ++i) {
    const engine::Touch touch = engine::Input::GetTouch(i);
    if (touch.phase == engine::TouchPhase::Began) Report(touch.position);
  }
}

void TouchDetection::Report(const engine::Vec2& screenPosition) {
  std::string list;
  engine::Camera::GetAllCameras(cameras_);
  for (engine::Camera* camera : cameras_) {
    const engine::Ray ray = camera->ScreenPointToRay(engine::Vec3(screenPosition, 0.f));
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray.origin, ray.direction, hit, kRayLength,
                                  engine::Physics::kDefaultRaycastLayers) ||
        !hit.collider)
      continue;
    const std::string name = hit.collider->gameObject().name();
    list += name + ";\n";
    // The router treats the name as a press of the control of that name.
    ShowADManager::ClickEvent(name);
  }
  ++n;
  NativeTestManager::ShowTestNative(std::to_string(n) + "你点击到了这些按钮：\n" + list);
}

void TouchDetection::test() {
  int counter = 0;
  std::string list;
  engine::Camera::GetAllCameras(cameras_);
  for (engine::Camera* camera : cameras_) {
    ++counter;
    const std::string& name = camera->gameObject().name();
    engine::Log::Info("Camera " + std::to_string(counter) + " Name:" + name);
    list += name + ";";
  }
  NativeTestManager::ShowTestNative("正在使用的摄像机们为：\n" + list);
}

}  // namespace adkit
