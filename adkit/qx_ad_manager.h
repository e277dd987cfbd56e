// The host ad bridge: class-wide entry points that ask the Android host activity for its
// advertisements by method name, the host call itself (`ShowAD`, zero to three text arguments,
// failures caught and logged) and the rewarded-video request `ShowVideo`.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "adkit/ad_list.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace adkit {

/// The kit's ad bridge component, on the kit object "QX_ADManager" together with the button
/// router. Every request operation is class-wide and uses only the Android bridge, so it works
/// whether or not a component exists.
class QXADManager : public engine::Component {
 public:
  /// The write-only property type of `ShowVideo`: assigning a callback starts a rewarded video.
  class ShowVideoProperty {
   public:
    ShowVideoProperty() = default;
    ShowVideoProperty(const ShowVideoProperty&) = delete;
    ShowVideoProperty& operator=(const ShowVideoProperty&) = delete;
    /// `QXADManager::ShowVideo = callback;` is `RequestRewardedVideo(callback, {})`.
    ShowVideoProperty& operator=(std::function<void()> callback);
  };

  /// The configuration asset "btnManager", loaded when a component takes the instance role; the
  /// button router holds the same loaded copy. Empty before that.
  static inline std::shared_ptr<ADList> _ADList;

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

  /// Starts a rewarded video: `QXADManager::ShowVideo = callback;` (write-only).
  static inline ShowVideoProperty ShowVideo;
  /// Starts a rewarded video: makes this request the pending one (a request still pending is
  /// replaced and can no longer pay), makes sure a reward receiver exists and asks the host for
  /// "ShowVideo" with ("QX_RewardManager", "RewardCallBack", "<id>"), the request's id as the
  /// value the host echoes. `onReward` runs once, when the host's reward reply for this request
  /// arrives, and never otherwise; `onFailure` (may be empty) runs once with the host's reason
  /// when the host replies that this request will not pay. Returns the id.
  static int RequestRewardedVideo(std::function<void()> onReward,
                                  std::function<void(const std::string& reason)> onFailure);

  // ----- Hooks -----
  /// Takes the instance role and loads "btnManager"; a later duplicate destroys its whole object
  /// (the router on it included).
  void Awake() override;
  /// The instance lets go of the loaded asset.
  void OnDestroy() override;
  /// The editor step: announces the manager and attaches the button router when it is missing.
  void Reset() override;

 private:
  static void ShowVideoAD(const std::string& SceneNodeName, const std::string& Method,
                          const std::string& Value);
  static inline engine::Ref<QXADManager> _instance;
};

}  // namespace adkit
