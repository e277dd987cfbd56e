// The self-building notice overlay "QX_PausePanelManager": a tip panel (a text and a "好的" button)
// and a pause panel (a promotional picture and a "继续游戏" button). It shows a periodic
// health-play notice and tips on request, can hold a tip's button behind a countdown, and can call
// back the scene object that asked for a tip once the player has dismissed the pause panel.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/graphic.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace adkit {

/// The manager component. Its object also carries a UI canvas and a canvas scaler, which the
/// editor step configures. One manager holds the role; its object survives scene loads unless
/// `跨场景展示` is cleared; a later duplicate destroys its own object.
class QX_PausePanelManager : public engine::Component {
 public:
  /// The manager holding the single-instance role (cleared when it is destroyed).
  static inline engine::Ref<QX_PausePanelManager> instance;

  /// The health-play notice shown by the timed notice.
  std::string 健康提示 = "健康游戏提醒：请合理安排游戏时间。";
  /// Promotional pictures; one is put on the pause panel each time it opens.
  std::vector<engine::ui::SpriteRef> 宣传图;
  /// Whether the timed health notice runs.
  bool 定时提示 = false;
  /// Seconds of game time between health notices (the first comes after 1.5 times this).
  int TipDelay = 30;
  /// Whether the manager's object survives scene loads.
  bool 跨场景展示 = true;
  /// Built by the editor step.
  engine::Ref<engine::GameObject> TipPanel;
  engine::Ref<engine::ui::Text> TipPanelText;
  engine::Ref<engine::GameObject> PausePanel;

  /// The pending call-back record: the object that asked for a call-back tip, its name before
  /// tagging (non-empty while a call-back is pending), the operation and the value to send it.
  static inline engine::Ref<engine::GameObject> SceneNodeName;
  static inline std::string preSceneNodeName;
  static inline std::string MethodName;
  static inline std::string CallBackValue;
  /// The tag appended to the name of an object with a pending call-back.
  static constexpr const char* QX_TYPE = "_ZRQX";

  /// The timed health notice (also runs on its own schedule): shown unless a call-back is
  /// pending; schedules itself again `TipDelay` seconds of game time later in every case.
  void ShowTip();
  /// Shows `info` on the tip panel (not while a call-back is pending).
  void ShowTip(const std::string& info);
  /// Shows `info` and holds the tip's button disabled for `Delay` seconds of real time with a
  /// countdown on its label.
  void ShowTip(const std::string& info, int Delay);
  /// Shows `info` and records a call-back: once the player has gone through the tip and the
  /// pause panel, `_method` of `node` is called by message with `_value`. Replaces a pending one.
  void ShowTip(engine::GameObject* node, const std::string& _method, const std::string& _value,
               const std::string& info);
  /// Delivers the pending call-back (normally 0.1 s after the pause panel's button is pressed).
  void CallBack();
  /// One picture of `宣传图` at random, or none.
  engine::ui::SpriteRef RandomImage() const;

  /// The editor step: names the object, puts its canvas on top, scales it from 1280 x 720 and
  /// builds both panels when they are missing.
  void Reset() override;
  /// Takes the single-instance role.
  void Awake() override;
  /// Wires both panels' buttons, hides the panels and starts the timed notice when it is on.
  void Start() override;
  void OnDestroy() override;

  const engine::ReceiverTable& receivers() const override;

 private:
  engine::GameObject* CreatePanel(const std::string& PanelName);
  engine::ui::Text* CreateText(engine::GameObject* Panel);
  void CreateButton(engine::GameObject* Panel, const std::string& BtnText);
  void ShowOV();
  void ShowAD(const std::string& ADName);
  engine::Task TipBtnDelay(int DelayTime, engine::Ref<engine::ui::Button> btn);
  void TipButtonPressed();
  void PauseButtonPressed();

  /// The time scale saved when a tip is shown; restored when the pause panel closes.
  float m_TimeScale = 1.f;
};

}  // namespace adkit
