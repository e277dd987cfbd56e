// The music settings panel: stored on/off choice and volume shown without side effects, then the
// toggle switches the music through its events and the slider stores and applies the volume.
#include "adkit/qx_music_setting.h"

#include <cmath>
#include <string>

#include "adkit/qx_bgm_manager.h"
#include "engine/core/store.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace adkit {

void QX_MusicSetting::Start() {
  if (!QX_BgmManager::instance) return;
  engine::ui::Toggle* toggle = _BGMController.get();
  engine::ui::Slider* slider = _volumeSlider.get();
  // The initial states are shown without notifying anyone: they switch no music and store
  // nothing, and no press-driven listener takes them for a press.
  if (toggle) toggle->SetIsOnWithoutNotify(engine::Prefs::GetInt(QX_BgmManager::BGM_TYPE, 1) == 1);
  if (slider) {
    slider->SetMaxValue(10.f);
    slider->SetValueWithoutNotify(
        static_cast<float>(engine::Prefs::GetInt(QX_BgmManager::BGM_VOLUME_TYPE, 6)));
    slider->onValueChanged.AddListener([self = engine::Ref<QX_MusicSetting>(this)](float) {
      if (auto* s = self.get()) s->BGM_Volume_Setting();
    });
  }
  if (toggle)
    toggle->onValueChanged.AddListener([](bool on) {
      if (!QX_BgmManager::instance) return;
      if (on)
        QX_BgmManager::BGM_ON.Raise();
      else
        QX_BgmManager::BGM_OFF.Raise();
    });
  BGM_Volume_Setting();
}

void QX_MusicSetting::BGM_Volume_Setting() {
  QX_BgmManager* manager = QX_BgmManager::instance.get();
  engine::ui::Slider* slider = _volumeSlider.get();
  if (!manager || !slider) return;
  const float value = slider->value();
  const int whole = static_cast<int>(std::trunc(value));
  engine::Prefs::SetInt(QX_BgmManager::BGM_VOLUME_TYPE, whole);
  if (auto* label = _volumeValue.get()) label->text = "音量：" + std::to_string(whole);
  if (auto* source = manager->_aud.get()) source->volume = value / 10.f;
}

}  // namespace adkit
