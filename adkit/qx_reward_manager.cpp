// The reward receiver: single instance, kept across scene loads, runs the pending callback once
// per host reply.
#include "adkit/qx_reward_manager.h"

#include "adkit/qx_kuo_zhan.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace adkit {

void QXRewardManager::Awake() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    engine::Destroy(&gameObject());
  }
  engine::DontDestroyOnLoad(&gameObject());
}

void QXRewardManager::RewardCallBack() {
  // Run a copy, so a callback that writes the slot while it runs does not destroy itself; the
  // slot is cleared after the callback has run.
  if (rewardAction) {
    std::function<void()> action = rewardAction;
    action();
  }
  rewardAction = nullptr;
}

void QXRewardManager::Reset() {
  if (gameObject().name() != "QX_RewardManager") gameObject().SetName("QX_RewardManager");
  QX_KuoZhan::Zero(transform());
  engine::Log::Info("激励管理器已就绪");
}

const engine::ReceiverTable& QXRewardManager::hostReplies() const {
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<QXRewardManager>(
      {{"RewardCallBack", &QXRewardManager::RewardCallBack}});
  return table;
}

}  // namespace adkit
