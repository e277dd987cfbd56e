// The host ad bridge: class-wide entry points that ask the Android host activity for its
// advertisements by method name, the host call itself (`ShowAD`, zero to three text arguments,
// failures caught and logged) and the rewarded-video request `ShowVideo`.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace adkit {

/// The kit's ad bridge component, on the kit object "QX_ADManager". Every request operation is
/// class-wide and uses only the Android bridge, so it works whether or not a component exists.
class QXADManager : public engine::Component {
 public:
  /// The configuration asset "btnManager" as loaded when a component took the instance role
  /// (nine button lists in category order); empty until then or when the asset is missing.
  static inline std::optional<nlohmann::json> _ADList;

  /// The component that holds the single-instance role, or none.
  static QXADManager* instance() { return _instance.get(); }

  // ----- Host call convention -----
  /// Calls the host activity's method `ADName` with no argument. A failure logs
  /// "接口：<ADName>()没有实现" at information level and returns normally.
  static void ShowAD(const std::string& ADName);
  /// Same with one text argument; suffix "(String SceneNodeName)没有实现".
  static void ShowAD(const std::string& ADName, const std::string& SceneNodeName);
  /// Same with two; suffix "(String SceneNodeName,String Method)没有实现".
  static void ShowAD(const std::string& ADName, const std::string& SceneNodeName,
                     const std::string& Method);
  /// Same with three; suffix "(String SceneNodeName,String Method,String CallbackValue)没有实现".
  static void ShowAD(const std::string& ADName, const std::string& SceneNodeName,
                     const std::string& Method, const std::string& Value);

  // ----- Entry points, one per placement or channel -----
  static void ShowTestNative();
  /// Asks the host for "ShowTestChaPing".
  static void ShowTestTable();
  static void ShowADOnPlay();
  static void ShowADOnAnyWhere();
  static void ShowADOnStart();
  static void ShowADOnSetting();
  static void ShowADOnFinish();
  static void ShowADOnPause();
  static void ShowADOnBack();
  static void HostappExit();
  static void ShowOPPO();
  static void ShowVIVO();
  static void Show233();
  static void ShowSanXing();
  /// "ShowOPPO" then "ShowVIVO", as two separate calls.
  static void ShowOV();
  /// Counts calls in the preference `Key`; the call that brings the count above `clickNum`
  /// resets it to 0 and requests "ShowOPPO" then "ShowVIVO".
  static void ShowOV(const std::string& Key, int clickNum);

  /// The write-only `ShowVideo` property: makes `callback` the pending reward callback
  /// (replacing one that has not run), makes sure a reward receiver exists and asks the host for
  /// "ShowVideo" with ("QX_RewardManager", "RewardCallBack", ""). The callback runs once, when
  /// the host's reward reply arrives, and never otherwise.
  static void SetShowVideo(std::function<void()> callback);

  // ----- Hooks -----
  /// Takes the instance role and loads "btnManager"; a later duplicate destroys its object.
  void Awake() override;
  /// The editor step: announces the manager.
  void Reset() override;

 private:
  static void ShowVideoAD(const std::string& SceneNodeName, const std::string& Method,
                          const std::string& Value);
  static inline engine::Ref<QXADManager> _instance;
};

}  // namespace adkit
