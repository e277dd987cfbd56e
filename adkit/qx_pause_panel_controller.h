// The behaviour of the pause panel "QX_PausePanel": while it is shown the game stands still, and
// its button takes presses only after 2 seconds of real time.
#pragma once

#include "engine/core/component.h"
#include "engine/core/task.h"

namespace adkit {

/// On the pause panel object of the pause-panel manager.
class QX_PausePanelController : public engine::Component {
 public:
  /// The pause panel object's name.
  static constexpr const char* PanelName = "QX_PausePanel";
  /// The global time scale found when the panel opened; restored when it closes.
  float PauseTimeScale = 1.f;

  /// The editor step: names the object "QX_PausePanel".
  void Reset() override;
  /// The panel opens: saves the time scale, freezes the game and switches its button off for 2 s.
  void OnEnable() override;
  /// The panel closes: restores the saved time scale.
  void OnDisable() override;

 private:
  engine::Task ButtonCanClick(float time);
};

}  // namespace adkit
