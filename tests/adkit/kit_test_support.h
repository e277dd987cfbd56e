// A small world for the kit's tests: an engine whose resource folder is a temporary one holding a
// "btnManager" asset written by the test, a test host that implements every advertisement method,
// and builders for the kit object and for controls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adkit/qx_ad_manager.h"
#include "adkit/show_ad_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_host.h"
#include "engine/ui/selectable.h"
#include "tests/support/test_folder.h"

namespace kittest {

namespace fs = std::filesystem;

/// Nine empty lists, the asset's default.
inline const char* kEmptyAsset = R"({"关闭Log": false, "打印按钮名字": true, "接口Log": false,
  "按钮列表": [{"name": "OV都弹广告按钮", "按钮列表": []}, {"name": "OPPO广告的按钮", "按钮列表": []},
  {"name": "VIVO广告的按钮", "按钮列表": []}, {"name": "测试原生的按钮", "按钮列表": []},
  {"name": "测试插屏的按钮", "按钮列表": []}, {"name": "游戏操作的按钮", "按钮列表": []},
  {"name": "激励广告的按钮", "按钮列表": []}, {"name": "不接广告的按钮", "按钮列表": []},
  {"name": "更新列表的按钮", "按钮列表": []}]})";

/// A temporary resource folder, removed with the object.
class ResourceFolder {
 public:
  ResourceFolder() { path_ = test_support::FreshTestFolder("ringfall-kit-"); }
  ~ResourceFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  fs::path asset() const { return path_ / "btnManager.json"; }
  void WriteAsset(const std::string& text) const {
    std::ofstream(asset(), std::ios::binary) << text;
  }
  std::string ReadAsset() const {
    std::ifstream in(asset(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  fs::path path_;
};

/// The advertisement methods a complete host implements, all without arguments.
inline const std::vector<std::string> kAdMethods = {
    "ShowTestNative",   "ShowTestChaPing", "ShowADOnPlay",
    "ShowADOnAnyWhere", "ShowADOnFinish",  "ShowOPPO",
    "ShowVIVO",         "ShowTestTable",   "ShowOV"};

/// A fixture whose launcher scene (index 0) is built by `launcher` and game scene (index 1) by
/// `game`. The asset is written before the engine starts.
class KitTest : public ::testing::Test {
 protected:
  KitTest() { folder_.WriteAsset(kEmptyAsset); }
  ~KitTest() override { engine_.reset(); }

  /// Starts the engine on the launcher scene.
  void Start() {
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    config.resourceDir = folder_.path();
    engine_ = std::make_unique<engine::Engine>(config);
    // The engine owns its bridge: the test host goes in once the engine exists.
    auto host = std::make_unique<engine::TestHost>();
    host_ = host.get();
    for (auto& m : kAdMethods) host_->Implement(m, 0);
    engine::SetBridge(std::move(host));
    engine_->scenes().SetBuildList({{"launcher",
                                     [this] {
                                       if (launcher) launcher();
                                     }},
                                    {"game", [this] {
                                       if (game) game();
                                     }}});
    engine_->scenes().LoadNow(0);
  }
  void Frames(int n, float dt = 0.1f) { engine_->Run(n, dt); }
  void Hold(engine::Key key) {
    engine_->QueueInput({engine::InputEvent::Kind::KeyDown, {0, 0}, key});
  }
  void Release(engine::Key key) {
    engine_->QueueInput({engine::InputEvent::Kind::KeyUp, {0, 0}, key});
  }

  /// The host methods called since the last TakeCalls, in order.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> out;
    for (auto& c : host_->calls) out.push_back(c.method);
    host_->calls.clear();
    return out;
  }

  std::function<void()> launcher, game;
  ResourceFolder folder_;
  engine::TestHost* host_ = nullptr;
  std::unique_ptr<engine::Engine> engine_;
};

/// The kit object as the scene data holds it: "QX_ADManager" with the bridge and the router.
inline engine::GameObject* MakeKitObject() {
  engine::GameObject* o = engine::GameObject::Create("QX_ADManager");
  o->AddComponent<adkit::QXADManager>()->Reset();
  return o;
}

/// A button on an object of that name.
inline engine::ui::Button* MakeButton(const std::string& name) {
  return engine::GameObject::Create(name)->AddComponent<engine::ui::Button>();
}

/// Makes its object survive scene loads, as the overlay canvas does with its controls.
class KeepAcrossLoads : public engine::Component {
 public:
  void Awake() override { engine::DontDestroyOnLoad(&gameObject()); }
};

}  // namespace kittest
