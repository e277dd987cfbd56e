// Placement triggers: wiring every control to a placement, and the finish request on enable.
#include "adkit/placement_triggers.h"

#include "adkit/qx_ad_manager.h"
#include "adkit/qx_kuo_zhan.h"
#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"

namespace adkit {
namespace {

// These listeners come on top of the controls' own handlers and the router's; they stay on the
// controls after the trigger's object is gone.
void WireEveryControl(void (*request)()) {
  for (engine::GameObject* o : engine::AllSceneObjects()) {
    if (auto* button = o->GetComponent<engine::ui::Button>()) button->onClick.AddListener(request);
    if (auto* toggle = o->GetComponent<engine::ui::Toggle>())
      toggle->onValueChanged.AddListener([request](bool) { request(); });
  }
}

void SetUp(engine::Component& trigger, const char* name) {
  QX_KuoZhan::Zero(trigger.transform());
  trigger.gameObject().SetName(name);
}

}  // namespace

void ShowADOnPlay::Start() { WireEveryControl(&QXADManager::ShowADOnPlay); }
void ShowADOnPlay::Reset() { SetUp(*this, "ShowADOnPlay"); }

void ShowADOnAnyWhere::Start() { WireEveryControl(&QXADManager::ShowADOnAnyWhere); }
void ShowADOnAnyWhere::Reset() { SetUp(*this, "ShowADOnAnyWhere"); }

void ShowADOnFinish::OnEnable() { QXADManager::ShowADOnFinish(); }

}  // namespace adkit
