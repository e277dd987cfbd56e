// The pause panel: freezes game time while shown and holds its button back for a moment, so a
// tap meant for the game does not dismiss it by accident.
#include "adkit/qx_pause_panel_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/lookup.h"
#include "engine/ui/selectable.h"

namespace adkit {

void QX_PausePanelController::Reset() {
  if (gameObject().name() != PanelName) gameObject().SetName(PanelName);
}

void QX_PausePanelController::OnEnable() {
  PauseTimeScale = engine::Time::timeScale();
  engine::Time::SetTimeScale(0.f);
  if (auto* button = engine::ui::FirstButton(&gameObject())) button->SetEnabled(false);
  StartTask(ButtonCanClick(2.f));
}

void QX_PausePanelController::OnDisable() { engine::Time::SetTimeScale(PauseTimeScale); }

engine::Task QX_PausePanelController::ButtonCanClick(float time) {
  co_await engine::WaitRealSeconds{time};
  if (auto* button = engine::ui::FirstButton(&gameObject())) button->SetEnabled(true);
}

}  // namespace adkit
