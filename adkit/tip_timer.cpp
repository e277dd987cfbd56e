// The timed notice: schedule in scaled game time, countdown on the confirm button, and the
// confirm action that opens the overlay canvas's pause panel.
#include "adkit/tip_timer.h"

#include <string>

#include "adkit/qx_canvas_controller.h"
#include "engine/ui/lookup.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace adkit {

// Shows a panel again and again on a timer and keeps its confirm button disabled until a countdown
// ends. Start finds the panel and label before it wires the button and schedules the first
// showing. From then on each ShowTip starts a Countdown and books the next showing itself, while
// Confirm leaves the schedule alone.
void TipTimer::Start() {
  instance = this;
  engine::Transform& t = transform();
  TipPanel = t.childCount() > 0 ? &t.GetChild(0)->gameObject() : nullptr;
  Confirm_Text = engine::ui::FirstText(Confirm_btn ? &Confirm_btn->gameObject() : nullptr);
  if (auto* panel = TipPanel.get()) panel->SetActive(false);
  if (auto* button = Confirm_btn.get()) button->onClick.AddListener(this, &TipTimer::Confirm);
  Invoke("ShowTip", 60.f);
}

void TipTimer::ShowTip() {
  if (auto* panel = TipPanel.get()) panel->SetActive(true);
  if (auto* button = Confirm_btn.get()) button->SetEnabled(false);
  StartTask(Countdown());
  // Counted from this showing, not from the confirm press, so showings fall at 60, 108 and 156
  // seconds.
  Invoke("ShowTip", 48.f);
}

engine::Task TipTimer::Countdown() {
  for (int i = 3; i >= 1; --i) {
    // Looked up anew in each round, as the label may be gone after a wait.
    if (auto* label = Confirm_Text.get()) label->text = std::to_string(i);
    co_await engine::WaitSeconds{1.0};
  }
  if (auto* label = Confirm_Text.get()) label->text = "确认";
  if (auto* button = Confirm_btn.get()) button->SetEnabled(true);
}

void TipTimer::Confirm() {
  QX_CanvasController::ShowPausePanel.Raise("继续游戏");
  if (auto* panel = TipPanel.get()) panel->SetActive(false);
}

const engine::ReceiverTable& TipTimer::receivers() const {
  static const engine::ReceiverTable table =
      engine::ReceiverTable::Of<TipTimer>({{"ShowTip", &TipTimer::ShowTip}});
  return table;
}

}  // namespace adkit
