// The controls of a music settings panel: an on/off toggle, a volume slider (0 to 10) and an
// optional label showing the volume. The panel connects itself once, on its first frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {
class Toggle;
class Slider;
class Text;
}  // namespace engine::ui

namespace adkit {

/// A settings panel's music controls. A panel that starts before any music manager exists stays
/// unconnected for its whole life.
class QX_MusicSetting : public engine::Component {
 public:
  /// The on/off toggle.
  engine::Ref<engine::ui::Toggle> _BGMController;
  /// The label that shows the volume ("音量：6"); may be empty.
  engine::Ref<engine::ui::Text> _volumeValue;
  /// The volume slider.
  engine::Ref<engine::ui::Slider> _volumeSlider;

  /// Shows the stored choices, then connects the controls and applies the volume once.
  void Start() override;

 private:
  /// Stores the slider's value as a whole number, shows it and sets the music's volume.
  void BGM_Volume_Setting();
};

}  // namespace adkit
