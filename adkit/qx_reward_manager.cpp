// The reward receiver: single instance, kept across scene loads; settles rewarded-video requests
// by the id the host echoes.
#include "adkit/qx_reward_manager.h"

#include <algorithm>

#include "adkit/qx_kuo_zhan.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace adkit {
namespace {

// How many settled ids are remembered for telling duplicates from stale replies.
constexpr size_t kSettledKept = 64;

// Reads "<digits>" as an id from 1 to 999,999,999; anything else is 0.
int ParseId(const std::string& text) {
  if (text.empty() || text.size() > 9) return 0;
  int id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + (c - '0');
  }
  return id;
}

}  // namespace

void QXRewardManager::Awake() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    engine::Destroy(&gameObject());
  }
  engine::DontDestroyOnLoad(&gameObject());
}

int QXRewardManager::BeginRequest(std::function<void()> onReward,
                                  std::function<void(const std::string&)> onFailure) {
  rewardAction = std::move(onReward);
  failureAction = std::move(onFailure);
  pendingId = ++lastId;
  return pendingId;
}

void QXRewardManager::ResetRequests() {
  rewardAction = nullptr;
  failureAction = nullptr;
  pendingId = 0;
  lastId = 0;
  tally = RewardTally();
  settled_.clear();
  cancelled_.clear();
}

void QXRewardManager::Cancel(int id) {
  if (id <= 0 || id != pendingId) return;
  rewardAction = nullptr;
  failureAction = nullptr;
  pendingId = 0;
  cancelled_.push_back(id);
  if (cancelled_.size() > kSettledKept) cancelled_.pop_front();
}

void QXRewardManager::Settle(int id) {
  if (id <= 0) return;
  settled_.push_back(id);
  if (settled_.size() > kSettledKept) settled_.pop_front();
}

void QXRewardManager::RewardCallBack(const std::string& value) {
  const size_t colon = value.find(':');
  const std::string idText = value.substr(0, colon);
  const bool failure = colon != std::string::npos;
  const std::string reason = failure ? value.substr(colon + 1) : std::string();

  // An empty id is a host that does not echo ids: it answers the newest request.
  int id = pendingId;
  if (!idText.empty()) {
    id = ParseId(idText);
    if (id == 0 || id > lastId) {
      ++tally.refused;
      engine::Log::Warning("激励回调 \"" + value + "\" 无法识别（没有这个请求），不发放奖励");
      return;
    }
    if (id != pendingId) {
      ++tally.refused;
      if (std::find(cancelled_.begin(), cancelled_.end(), id) != cancelled_.end())
        engine::Log::Warning("激励回调 " + idText + " 的请求已取消（发起请求的场景已关闭），不发放奖励");
      else if (std::find(settled_.begin(), settled_.end(), id) != settled_.end())
        engine::Log::Warning("激励回调 " + idText + " 重复（这个请求已经答复过），不发放奖励");
      else
        engine::Log::Warning("激励回调 " + idText + " 已过期（最新的请求是 " +
                             std::to_string(pendingId) + "），不发放奖励");
      return;
    }
  } else if (!rewardAction && !failureAction) {
    ++tally.refused;
    engine::Log::Warning("激励回调没有待发放的请求，忽略");
    return;
  }

  // Take the callbacks out first: the slot is empty by the time they run, and one that starts
  // a new request while it runs keeps that request pending.
  std::function<void()> reward = std::move(rewardAction);
  std::function<void(const std::string&)> onFailure = std::move(failureAction);
  rewardAction = nullptr;
  failureAction = nullptr;
  pendingId = 0;
  Settle(id);
  if (failure) {
    ++tally.failed;
    engine::Log::Info("激励视频 " + std::to_string(id) + " 没有奖励：" + reason);
    if (onFailure) onFailure(reason);
  } else {
    ++tally.paid;
    if (reward) reward();
  }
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
