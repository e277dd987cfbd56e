// A timed notice built in the scene: its panel shows 60 seconds after start and every 48 seconds
// after each showing, with a 3-second countdown on its confirm button; confirming opens the
// overlay canvas's pause panel with "继续游戏".
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace adkit {

/// The timed notice's component; its object's first child is the notice panel.
class TipTimer : public engine::Component {
 public:
  /// The timed notice that started last (there is one in a scene that has it); absent once it
  /// is destroyed. Lets callers that look every frame reach it without a search by name.
  static inline engine::Ref<TipTimer> instance;

  /// The notice panel; replaced before the first frame by the object's first child.
  engine::Ref<engine::GameObject> TipPanel;
  /// The confirm button.
  engine::Ref<engine::ui::Button> Confirm_btn;
  /// The confirm button's label; replaced before the first frame by the first text on or below
  /// the button.
  engine::Ref<engine::ui::Text> Confirm_Text;

  /// Shows the panel with its countdown and schedules the next showing 48 s of game time later.
  void ShowTip();

  /// Finds the panel and label, hides the panel, wires the button and schedules the first notice.
  void Start() override;

  const engine::ReceiverTable& receivers() const override;

 private:
  engine::Task Countdown();
  void Confirm();
};

}  // namespace adkit
