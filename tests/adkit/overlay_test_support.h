// Shared set-up of the overlay tests: an engine whose launcher scene holds a bare overlay canvas
// (home, loading and pause panels, start button, loading bar, information label) and whose game
// scene holds one marker object, and a reset of the kit's class-wide state between tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_canvas_controller.h"
#include "adkit/qx_pause_panel_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_host.h"
#include "engine/ui/canvas.h"
#include "engine/ui/lookup.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace overlaytest {

/// Forgets every class-wide value of the overlay components (roles, events, call-back record).
inline void ResetKitState() {
  adkit::QX_CanvasController::instance = nullptr;
  adkit::QX_CanvasController::ALL_QX_Panel_Close.Clear();
  adkit::QX_CanvasController::ShowPausePanel.Clear();
  adkit::QX_BgmManager::instance = nullptr;
  adkit::QX_BgmManager::BGM_ON.Clear();
  adkit::QX_BgmManager::BGM_OFF.Clear();
  adkit::QX_PausePanelManager::instance = nullptr;
  adkit::QX_PausePanelManager::SceneNodeName = nullptr;
  adkit::QX_PausePanelManager::preSceneNodeName.clear();
  adkit::QX_PausePanelManager::MethodName.clear();
  adkit::QX_PausePanelManager::CallBackValue.clear();
}

inline engine::GameObject* UiObject(const std::string& name, engine::GameObject* parent) {
  engine::GameObject* o = engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
  engine::ui::EnsureRect(o);
  return o;
}

/// The launcher scene of the tests: a canvas "Overlay" that its editor step renames.
inline void BuildBareLauncher(float miniLoadingTime) {
  engine::GameObject* root = UiObject("Overlay", nullptr);
  root->AddComponent<engine::ui::Canvas>();
  auto* canvas = root->AddComponent<adkit::QX_CanvasController>(
      [&](adkit::QX_CanvasController& c) { c.MINI_LOADING_TIME = miniLoadingTime; });
  canvas->Reset();
  engine::GameObject* home = UiObject("HomePanel", root);
  engine::GameObject* loading = UiObject("LoadingPanel", root);
  engine::GameObject* pause = UiObject("PausePanel", root);
  canvas->HomePanel = home;
  canvas->LoadingPanel = loading;
  canvas->PausePanel = pause;
  canvas->StartButton = UiObject("StartButton", home)->AddComponent<engine::ui::Button>();
  canvas->LoadingSlider = UiObject("LoadingSlider", loading)->AddComponent<engine::ui::Slider>();
  canvas->_infoText = UiObject("InfoText", pause)->AddComponent<engine::ui::Text>();
  loading->SetActive(false);
  pause->SetActive(false);
}

/// A test host that implements the two advertisements the pause panel asks for.
inline engine::TestHost& InstallAdHost() {
  auto host = std::make_unique<engine::TestHost>();
  engine::TestHost& h = *host;
  h.Implement("ShowOPPO", 0);
  h.Implement("ShowVIVO", 0);
  engine::SetBridge(std::move(host));
  return h;
}

inline std::vector<std::string> Methods(const engine::TestHost& h) {
  std::vector<std::string> out;
  for (auto& c : h.calls) out.push_back(c.method);
  return out;
}

}  // namespace overlaytest
