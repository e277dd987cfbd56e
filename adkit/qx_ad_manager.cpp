// The host call convention over the engine's Android bridge, the entry points and the
// rewarded-video request.
#include "adkit/qx_ad_manager.h"

#include <vector>

#include "adkit/analytics_events.h"
#include "adkit/host_call.h"
#include "adkit/qx_reward_manager.h"
#include "adkit/show_ad_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/store.h"

namespace adkit {
namespace {

// One host call; a failure is written as one line with the overload's suffix.
void CallHost(const std::string& method, const std::vector<std::string>& args, const char* suffix) {
  // The event is sent before the call is tried, so a call that fails still counts as a request,
  // and so does HostappExit, which comes through here too.
  AnalyticsEvents::Send(AnalyticsEvents::kAdRequest, {method});
  // The suffix starts with the overload's parameter list, so the log shows the signature the host
  // would need: a failed ShowOPPO is written as 接口：ShowOPPO()没有实现. The caller gets no result back.
  if (!CallHostMethod(method, args)) engine::Log::Info("接口：" + method + suffix);
}

}  // namespace

void QXADManager::ShowAD(const std::string& ADName) { CallHost(ADName, {}, "()没有实现"); }

void QXADManager::ShowAD(const std::string& ADName, const std::string& SceneNodeName) {
  CallHost(ADName, {SceneNodeName}, "(String SceneNodeName)没有实现");
}

void QXADManager::ShowAD(const std::string& ADName, const std::string& SceneNodeName,
                         const std::string& Method) {
  CallHost(ADName, {SceneNodeName, Method}, "(String SceneNodeName,String Method)没有实现");
}

void QXADManager::ShowAD(const std::string& ADName, const std::string& SceneNodeName,
                         const std::string& Method, const std::string& Value) {
  CallHost(ADName, {SceneNodeName, Method, Value},
           "(String SceneNodeName,String Method,String CallbackValue)没有实现");
}

void QXADManager::ShowTestNative() { ShowAD("ShowTestNative"); }
void QXADManager::ShowTestTable() { ShowAD("ShowTestChaPing"); }
void QXADManager::ShowADOnPlay() { ShowAD("ShowADOnPlay"); }
void QXADManager::ShowADOnAnyWhere() { ShowAD("ShowADOnAnyWhere"); }
void QXADManager::ShowADOnStart() { ShowAD("ShowADOnStart"); }
void QXADManager::ShowADOnSetting() { ShowAD("ShowADOnSetting"); }
void QXADManager::ShowADOnFinish() { ShowAD("ShowADOnFinish"); }
void QXADManager::ShowADOnPause() { ShowAD("ShowADOnPause"); }
void QXADManager::ShowADOnBack() { ShowAD("ShowADOnBack"); }
void QXADManager::HostappExit() { ShowAD("HostappExit"); }
void QXADManager::ShowOPPO() { ShowAD("ShowOPPO"); }
void QXADManager::ShowVIVO() { ShowAD("ShowVIVO"); }
void QXADManager::Show233() { ShowAD("Show233"); }
void QXADManager::ShowSanXing() { ShowAD("ShowSanXing"); }

void QXADManager::ShowOV() {
  ShowOPPO();
  ShowVIVO();
}

void QXADManager::ShowOV(const std::string& Key, int clickNum) {
  // The new count is stored first and then compared. With clickNum 2 the calls store 1, 2 and 3;
  // only 3 is above 2, so every third call asks for the advertisements. Callers that pass the same
  // Key share one count.
  engine::Prefs::SetInt(Key, engine::Prefs::GetInt(Key, 0) + 1);
  if (engine::Prefs::GetInt(Key, 0) > clickNum) {
    engine::Prefs::SetInt(Key, 0);
    ShowOPPO();
    ShowVIVO();
  }
}

void QXADManager::ShowVideoAD(const std::string& SceneNodeName, const std::string& Method,
                              const std::string& Value) {
  ShowAD("ShowVideo", SceneNodeName, Method, Value);
}

QXADManager::ShowVideoProperty& QXADManager::ShowVideoProperty::operator=(
    std::function<void()> callback) {
  // The returned id is dropped and no failure callback is set; a caller that needs either must use
  // RequestRewardedVideo.
  RequestRewardedVideo(std::move(callback), {});
  return *this;
}

int QXADManager::RequestRewardedVideo(std::function<void()> onReward,
                                      std::function<void(const std::string&)> onFailure) {
  // Registering comes before the host is asked: the id has to exist to be sent, and a quick reply
  // must already find its request pending.
  const int id = QXRewardManager::BeginRequest(std::move(onReward), std::move(onFailure));
  if (!QXRewardManager::instance) {
    // The name given here is provisional; the one sent to the host is read from the instance after
    // Reset has run.
    engine::GameObject* holder = engine::GameObject::Create("GameObject");
    QXRewardManager* receiver = holder->AddComponent<QXRewardManager>();
    receiver->Reset();
  }
  // The receiver may have been refused (a duplicate) only if another live one exists, so
  // `instance` names the object the host must address.
  const std::string receiverName = QXRewardManager::instance
                                       ? QXRewardManager::instance->gameObject().name()
                                       : std::string("QX_RewardManager");
  ShowVideoAD(receiverName, "RewardCallBack", std::to_string(id));
  return id;
}

void QXADManager::Awake() {
  // Returning here keeps a duplicate from taking the role or reloading the shared list.
  if (_instance && _instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  _instance = this;
  _ADList = ADList::LoadShared();
}

void QXADManager::OnDestroy() {
  // A refused duplicate is destroyed as well, and without this test it would drop the
  // configuration the surviving manager still uses.
  if (_instance.get() == this) _ADList.reset();
}

void QXADManager::Reset() {
  engine::Log::Info("广告管理器已就绪");
  // Running the step again adds no second router. A new one gets its Reset called by hand, as the
  // reward receiver does above.
  if (!gameObject().GetComponent<ShowADManager>())
    gameObject().AddComponent<ShowADManager>()->Reset();
}

}  // namespace adkit
