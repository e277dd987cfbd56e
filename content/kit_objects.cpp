// The kit's persistent objects. Every kit object that keeps one instance for the whole program is
// created here, so the launcher scene and a direct start of the game scene set up the same kit.
// The overlay canvas, background music and pause-panel managers, and the analytics manager, touch
// diagnostics and word filter, are added here too, each as one more block below. The test
// objects come only with the kit's test switch.
#include "content/kit_objects.h"

#include "adkit/qx_ad_manager.h"
#include "adkit/show_ad_manager.h"
#include "adkit/touch_detection.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/store.h"
#include "game/analytics_manager_impl.h"

namespace content {

void CreateKitObjects() {
  // "QX_ADManager": the host ad bridge and the button router. The scene-building code stands in
  // for the editor and runs the editor step right after attaching: the bridge's step attaches the
  // router and runs its step in turn.
  engine::GameObject* adManager = engine::GameObject::Create("QX_ADManager");
  adManager->AddComponent<adkit::QXADManager>()->Reset();

  // "AnalyticsManager": sets up the analytics facade on the console, and the event file when the
  // stored setting "analyticsFile" is on.
  engine::GameObject* analytics = engine::GameObject::Create("AnalyticsManager");
  analytics->AddComponent<Brindlewood::Analytics::AnalyticsManagerImpl>();

  // The overlay's managers: background music and the notice panels.
  CreateOverlayKitObjects();

  CreateKitTestObjects();
}

namespace {
bool kitTestSwitch = false;
}  // namespace

void SetKitTestSwitch(bool on) { kitTestSwitch = on; }

bool KitTestOn() { return kitTestSwitch || engine::Prefs::GetInt(kKitTestKey) == 1; }

void CreateKitTestObjects() {
  if (!KitTestOn() || adkit::TouchDetection::instance) return;
  // "TouchDetection": touch diagnostics (every new touch lists what it hit in the simulated
  // native-ad panel; P lists the cameras, L closes the panel). A tool for integrators: over a
  // player's game its card would cover the bottom of the screen after the first press.
  engine::GameObject* touches = engine::GameObject::Create("TouchDetection");
  touches->AddComponent<adkit::TouchDetection>();
}

bool KitObjectsRunning() { return adkit::QXADManager::instance() != nullptr; }

bool SaveBtnLists() {
  const adkit::ADList* lists = adkit::ShowADManager::lists();
  if (!lists) {
    engine::Log::Error("btnManager: no button router runs; nothing to save");
    return false;
  }
  const auto file = engine::Resources::DataPath(adkit::ADList::kResourceName);
  if (!lists->Save(file)) return false;
  engine::Log::Info("btnManager: the button lists were saved to " + file.string());
  return true;
}

}  // namespace content
