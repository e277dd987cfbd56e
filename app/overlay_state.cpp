// The kit's part of the headless state report: the overlay canvas's panels, information label and
// loading bar, and the background music's switch, volume and playback.
#include <nlohmann/json.hpp>

#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_canvas_controller.h"
#include "app/state_report.h"
#include "engine/core/store.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace app {

void OverlayState(nlohmann::json& state) {
  nlohmann::json overlay = {
      {"home", false}, {"loading", false}, {"pause", false}, {"info", ""}, {"progress", 0.0}};
  if (const adkit::QX_CanvasController* canvas = adkit::QX_CanvasController::instance.get()) {
    auto shown = [](const engine::Ref<engine::GameObject>& panel) {
      return panel && panel->activeInHierarchy();
    };
    overlay["home"] = shown(canvas->HomePanel);
    overlay["loading"] = shown(canvas->LoadingPanel);
    overlay["pause"] = shown(canvas->PausePanel);
    overlay["info"] = canvas->_infoText ? canvas->_infoText->text : std::string();
    overlay["progress"] = canvas->LoadingSlider ? canvas->LoadingSlider->value() : 0.f;
  }
  state["overlay"] = overlay;

  nlohmann::json music = {{"on", engine::Prefs::GetInt(adkit::QX_BgmManager::BGM_TYPE, 1) == 1},
                          {"volume", 0.0},
                          {"playing", false}};
  if (const adkit::QX_BgmManager* manager = adkit::QX_BgmManager::instance.get())
    if (const engine::AudioSource* source = manager->_aud.get()) {
      music["volume"] = source->volume;
      // Playing means heard now: a source held by a cover or the listener pause is not.
      music["playing"] = source->isAdvancing();
    }
  state["music"] = music;
}

}  // namespace app
