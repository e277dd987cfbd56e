// The privacy-policy button's names and host protocol.
#include "adkit/policy_manager.h"

#include "engine/core/game_object.h"

namespace adkit {

// Supplies the privacy button's texts to ServiceButton and carries its host traffic. Each enable
// sends a question with the object's name and a reply method; the host's answer reaches setPolicy,
// which leaves the decision to Answer. Presses and the receivers table both lead to Policy.
const ServiceButton::Names& PolicyManager::names() const {
  static const Names n{"QX_PolicyManager", "隐私政策检测器已就绪", "隐私政策管理器名字已重置",
                       "隐私政策", "隐私政策按钮文案已重置为“隐私政策”"};
  return n;
}

void PolicyManager::Policy() { ShowAD("Policy"); }

void PolicyManager::SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod,
                              const std::string& testValue) {
  ShowAD("SetPolicy", PolicyManagerName, SetMethod, testValue);
}

void PolicyManager::setPolicy(const std::string& value) { Answer(value); }

void PolicyManager::OnEnable() { SetPolicy(gameObject().name(), "setPolicy", TestValue); }

const engine::ReceiverTable& PolicyManager::receivers() const {
  static const engine::ReceiverTable table =
      engine::ReceiverTable::Of<PolicyManager>({{"Policy", &PolicyManager::Policy}});
  return table;
}

const engine::ReceiverTable& PolicyManager::hostReplies() const {
  // Built once, on the first call, and shared by every instance, so the entry names a member
  // function and not an object.
  static const engine::ReceiverTable table =
      engine::ReceiverTable::Of<PolicyManager>({{"setPolicy", &PolicyManager::setPolicy}});
  return table;
}

}  // namespace adkit
