// The button ad router: a persistent component on "QX_ADManager" that puts a listener on every
// button and toggle of each newly loaded scene and turns each press into advertisement requests by
// classifying the control's object name against the "btnManager" lists. Letter-key pairs held
// during a press edit the lists in memory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adkit/ad_list.h"
#include "adkit/ad_type.h"
#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"

namespace engine::ui {
class Button;
class Toggle;
}  // namespace engine::ui

namespace adkit {

/// The button ad router. The first one created takes the instance role and survives scene
/// loads; a later duplicate destroys its whole object (the bridge on it included).
class ShowADManager : public engine::Component {
 public:
  /// The router that holds the single-instance role, or none.
  static inline engine::Ref<ShowADManager> _instance;
  /// The same as `_instance`.
  static ShowADManager* ShowADOnAnyWhereInstance() { return _instance.get(); }

  /// Applies the key-pair shortcuts, then classifies `btn_name` and requests what its lists say:
  /// categories 0 to 4 and 8 each act and classification goes on; 5 requests the play placement
  /// and stops; 6 and 7 stop; a name no stopping list holds requests the anywhere placement.
  static void ClickEvent(const std::string& btn_name);
  /// Whether the list of `ad_type` holds `btn_name`; if so, hands a tip to `ShowClickTipe` and
  /// calls `ADMethpd` when one is given.
  static bool checkButton(ADType ad_type, const std::string& btn_name);
  static bool checkButton(ADType ad_type, const std::string& btn_name, void (*ADMethpd)());
  /// Writes "更新列表" and has the instance pick up controls it does not know yet, after one
  /// second of scaled game time.
  static void RefreshBtnList();
  /// Puts the router's listener on every button and toggle of the loaded scenes that lacks it.
  void RefreshBtnList_Con();
  /// The tip display for the shortcut and classification texts: shows nothing.
  static void ShowClickTipe(const std::string& info);
  static void doNothing();

  /// The lists the router classifies against (shared with the bridge's `_ADList`); none until a
  /// router took the instance role.
  static ADList* lists() { return _ADList.get(); }
  /// The controls that carry the router's listener since the last scene change, in discovery
  /// order (destroyed ones read empty).
  const std::vector<engine::Ref<engine::ui::Button>>& allButtons() const { return _allButton; }
  const std::vector<engine::Ref<engine::ui::Toggle>>& allToggles() const { return _allToggle; }

  // ----- Hooks -----
  /// Takes the instance role, loads the asset, survives scene loads and checks for a new scene.
  void Awake() override;
  void OnDestroy() override;
  /// The editor step: zeroes the placement, announces the router, attaches the bridge when it is
  /// missing and names the object "QX_ADManager".
  void Reset() override;
  const engine::ReceiverTable& receivers() const override;

 private:
  static void AdAddBtn(engine::Key key_1, engine::Key key_2, ADType adType,
                       const std::string& btn_name);
  static void AdRemoveBtn(engine::Key key_1, engine::Key key_2, const std::string& btn_name);
  void isNewScene();
  void CreateListener();
  /// Puts the router's listener on every button and toggle of the loaded scenes it has not
  /// recorded since the last scene change, and records them in discovery order.
  void PickUpControls();

  static inline std::shared_ptr<ADList> _ADList;
  engine::SceneId _thisScene = 0;  // the scene whose controls got listeners last; 0 none
  std::vector<engine::Ref<engine::ui::Button>> _allButton;
  std::vector<engine::Ref<engine::ui::Toggle>> _allToggle;
  int loadedListener_ = 0;
};

}  // namespace adkit
