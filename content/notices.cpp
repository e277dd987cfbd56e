// The notices as the scenes place them, and the health-play reminder's schedule.
#include "content/notices.h"

#include "adkit/qx_canvas_controller.h"
#include "adkit/qx_pause_panel_manager.h"
#include "adkit/tip_timer.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/ball.h"
#include "game/menu.h"

namespace content {
namespace {
bool Shown(const engine::Ref<engine::GameObject>& panel) {
  return panel && panel->activeInHierarchy();
}
}  // namespace

bool RunActive() {
  const game::mc* ball = game::mc::Instance();
  return ball && ball->isGameStarted && ball->isActive;
}

ShownNoticeList ShownNotices() {
  ShownNoticeList shown;
  auto add = [&](const engine::Ref<engine::GameObject>& panel) {
    if (Shown(panel)) shown.panels[shown.count++] = panel.get();
  };
  if (const adkit::QX_CanvasController* canvas = adkit::QX_CanvasController::instance.get())
    add(canvas->PausePanel);
  if (const adkit::QX_PausePanelManager* notices = adkit::QX_PausePanelManager::instance.get()) {
    add(notices->TipPanel);
    add(notices->PausePanel);
  }
  if (const adkit::TipTimer* tip = adkit::TipTimer::instance.get()) add(tip->TipPanel);
  return shown;
}

bool ReviveOffered() {
  const game::UI* menu = game::UI::Instance();
  return menu && Shown(menu->reviveBlock);
}

void HealthNoticeTimer::Update() {
  // Play is time in the game scene; the launcher's panels are not play.
  if (!game::mc::Instance()) return;
  played_ += engine::Time::deltaTime();
  // The revive offer counts down in game time; a reminder over it would cost the player the offer.
  if (played_ < period || RunActive() || ReviveOffered() || !ShownNotices().empty()) return;
  adkit::QX_PausePanelManager* notices = adkit::QX_PausePanelManager::instance.get();
  if (!notices) return;
  played_ = 0.f;
  // The manager keeps its panel for a pending call-back tip and shows nothing then; the
  // reminder is not repeated for that.
  notices->ShowTip(notices->健康提示);
}

}  // namespace content
