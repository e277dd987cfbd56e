// The kit's overlay canvas "QX_Canvas": the topmost screen layer with the home, loading and pause
// panels. One canvas lives at a time and survives scene loads; its start button loads the game
// behind the loading panel and then opens the pause panel with "进入游戏".
#pragma once

#include <memory>
#include <string>

#include "adkit/qx_event.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/task.h"

namespace engine::ui {
class Button;
class Slider;
class Text;
}  // namespace engine::ui

namespace adkit {

/// The overlay canvas component, on the canvas object "QX_Canvas".
class QX_CanvasController : public engine::Component {
 public:
  /// The canvas that holds the single-instance role; the role is never given back.
  static inline engine::Ref<QX_CanvasController> instance;
  /// Raising it hides the panels of every live canvas.
  static inline QX_Event ALL_QX_Panel_Close;
  /// Raising it with a text opens every live canvas's pause panel with that text (and asks the
  /// host for the OPPO and VIVO advertisements).
  static inline PauseEvent ShowPausePanel;

  // ==========配置列表==========
  /// Seconds the loading panel stays up at least, counted from the start of the load.
  float MINI_LOADING_TIME = 2.f;
  /// The running load of the game scene; set by the loading task.
  std::shared_ptr<engine::AsyncOperation> async;
  // ==========界面列表==========
  engine::Ref<engine::GameObject> HomePanel;
  engine::Ref<engine::GameObject> LoadingPanel;
  engine::Ref<engine::GameObject> PausePanel;
  // ==========按钮列表==========
  engine::Ref<engine::ui::Button> StartButton;
  // ==========控件列表==========
  /// The progress bar inside the loading panel; the player cannot drag it.
  engine::Ref<engine::ui::Slider> LoadingSlider;
  /// The information label inside the pause panel.
  engine::Ref<engine::ui::Text> _infoText;
  /// The value last shown on the bar (set by the loading task).
  float progressValue = 0.f;

  /// Asks the host for the OPPO, then the VIVO advertisement, then shows the pause panel with
  /// `str` as its information.
  void ShowPauseInfo(const std::string& str);
  /// Hides every canvas's panels, shows the loading panel and starts loading the game scene.
  void StartGame();
  /// Hides the home, loading and pause panels, in that order.
  void closeallPanel();

  /// The editor step: names the object "QX_Canvas" and puts its canvas on top (order 32767).
  void Reset() override;
  /// Subscribes, takes the single-instance role (a later duplicate destroys its object), wires
  /// the start button and shows the home panel.
  void Start() override;
  /// Unsubscribes from both events.
  void OnDestroy() override;

  const engine::ReceiverTable& receivers() const override;

 private:
  engine::Task LoadFirstScene();
};

}  // namespace adkit
