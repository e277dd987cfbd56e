// Touch diagnostics: camera rays through new touches (two cameras on one collider, the 10-unit
// reach, a touch that hits nothing, three touches in one frame), the count across scene loads,
// and the P and L keys.
#include "adkit/touch_detection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adkit/native_test_manager.h"
#include "content/test_panels.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/physics/collider.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_host.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"

using adkit::NativeTestManager;
using adkit::TouchDetection;
using engine::GameObject;
using engine::InputEvent;
using ::testing::ElementsAre;

namespace {

// A scene with two cameras at z = -5 looking along +z and, unless told otherwise, a box named
// "Target" at the origin, 5 units in front of them.
class TouchTest : public ::testing::Test {
 protected:
  TouchTest() : engine_(engine::EngineConfig::InMemory()) {
    engine::Screen::SetSize(540, 960);
    content::RegisterTestPanelTemplates(engine_);
    engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine_.scenes().LoadNow(0);
    GameObject* holder = GameObject::Create("TouchDetection");
    detection_ = holder->AddComponent<TouchDetection>();
  }
  GameObject* Camera(const char* name, float depth) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition({0.f, 0.f, -5.f});
    o->AddComponent<engine::Camera>([&](engine::Camera& c) { c.depth = depth; });
    return o;
  }
  GameObject* Box(const char* name, float z) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition({0.f, 0.f, z});
    o->AddComponent<engine::BoxCollider>([](engine::BoxCollider& b) { b.size = {4.f, 4.f, 1.f}; });
    return o;
  }
  void Press(engine::Vec2 at = {270.f, 480.f}) {
    engine_.QueueInput({InputEvent::Kind::PointerDown, at});
    engine_.Run(1);
    engine_.QueueInput({InputEvent::Kind::PointerUp, at});
    engine_.Run(1);
  }
  static std::string PanelText() {
    NativeTestManager* panel = NativeTestManager::instance.get();
    return panel && panel->_infoText ? panel->_infoText->text : std::string("<no panel>");
  }
  engine::Engine engine_;
  TouchDetection* detection_ = nullptr;
};

TEST_F(TouchTest, TwoCamerasHittingOneColliderListItTwiceAndRouteItTwice) {
  // No router lists are loaded here, so each routed name is an unlisted control: the anywhere
  // placement, once per camera that hit it.
  auto host = std::make_unique<engine::TestHost>();
  engine::TestHost* calls = host.get();
  host->Implement("ShowADOnAnyWhere", 0);
  engine::SetBridge(std::move(host));
  Camera("CamA", 0.f);
  Camera("CamB", 1.f);
  Box("Target", 0.f);
  engine_.Run(1);
  Press();
  EXPECT_EQ(detection_->n, 1);
  EXPECT_EQ(PanelText(), "1你点击到了这些按钮：\nTarget;\nTarget;\n");
  std::vector<std::string> methods;
  for (const auto& c : calls->calls) methods.push_back(c.method);
  EXPECT_THAT(methods, ElementsAre("ShowADOnAnyWhere", "ShowADOnAnyWhere"));
}

TEST_F(TouchTest, ACollider12UnitsAwayIsNotHitAndAnEmptyReportStillCounts) {
  Camera("CamA", 0.f);
  Box("Far", 7.f);  // 12 units from the camera
  engine_.Run(1);
  Press();
  EXPECT_EQ(PanelText(), "1你点击到了这些按钮：\n");
  Box("Near", 4.f);  // 9 units away, in front of the far one
  engine_.Run(1);
  Press();
  EXPECT_EQ(PanelText(), "2你点击到了这些按钮：\nNear;\n");
}

TEST_F(TouchTest, ThreeTouchesInOneFrameGiveThreeReportsInOrder) {
  Camera("CamA", 0.f);
  Box("Target", 0.f);
  engine_.Run(1);
  engine_.QueueInput({InputEvent::Kind::PointerDown, {270.f, 480.f}});
  engine_.QueueInput({InputEvent::Kind::TouchDown, {10.f, 10.f}, engine::Key::Unknown, 1});
  engine_.QueueInput({InputEvent::Kind::TouchDown, {270.f, 480.f}, engine::Key::Unknown, 2});
  engine_.Run(1);
  EXPECT_EQ(detection_->n, 3);
  EXPECT_EQ(PanelText(), "3你点击到了这些按钮：\nTarget;\n") << "the panel ends on the last";
  // Held touches are no new touches.
  engine_.Run(2);
  EXPECT_EQ(detection_->n, 3);
}

TEST_F(TouchTest, TheCountGoesOnAcrossLoadsAndALaterDetectorRemovesItself) {
  Camera("CamA", 0.f);
  engine_.Run(1);
  Press();
  engine_.scenes().LoadNow(1);
  GameObject* later = GameObject::Create("LaterDetection");
  later->AddComponent<TouchDetection>();
  Camera("CamB", 0.f);
  engine_.Run(1);
  EXPECT_EQ(GameObject::Find("LaterDetection"), nullptr);
  EXPECT_EQ(TouchDetection::instance.get(), detection_);
  Press();
  EXPECT_EQ(detection_->n, 2);
  EXPECT_EQ(PanelText().substr(0, 1), "2");
}

TEST_F(TouchTest, PListsTheCamerasAndLClosesThePanel) {
  // L before any panel exists closes nothing.
  engine_.QueueInput({InputEvent::Kind::KeyDown, {}, engine::Key::L});
  engine_.QueueInput({InputEvent::Kind::KeyUp, {}, engine::Key::L});
  engine_.Run(1);
  EXPECT_FALSE(NativeTestManager::instance);

  Camera("CamA", 0.f);
  Camera("CamB", 1.f);
  engine_.Run(1);
  engine::LogCapture log;
  engine_.QueueInput({InputEvent::Kind::KeyDown, {}, engine::Key::P});
  engine_.Run(1);
  EXPECT_THAT(log.lines, ElementsAre("I Camera 1 Name:CamA", "I Camera 2 Name:CamB"));
  EXPECT_EQ(PanelText(), "正在使用的摄像机们为：\nCamA;CamB;");
  engine_.Run(60);
  ASSERT_TRUE(NativeTestManager::instance->_openPanel);
  engine_.QueueInput({InputEvent::Kind::KeyDown, {}, engine::Key::L});
  engine_.Run(60);
  EXPECT_FALSE(NativeTestManager::instance->_openPanel);
}

}  // namespace
