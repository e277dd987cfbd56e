// The rewarded-video receiver: a persistent component on the object "QX_RewardManager" that takes
// the host's "RewardCallBack" message and runs the pending reward callback once.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace adkit {

/// Receives the host's reward reply. The first one created takes the role and survives scene
/// loads; a later duplicate destroys its own object.
class QXRewardManager : public engine::Component {
 public:
  /// The live receiver; reads empty when there is none or its object was destroyed.
  static inline engine::Ref<QXRewardManager> instance;
  /// The pending reward callback; at most one, replaced by each rewarded-video request.
  static inline std::function<void()> rewardAction;

  /// The host's reply: runs the pending callback (if any), then clears the slot.
  void RewardCallBack();
  /// The receiver set-up: names the object "QX_RewardManager", zeroes its placement and
  /// announces itself.
  void Reset() override;
  void Awake() override;
  const engine::ReceiverTable& hostReplies() const override;
};

}  // namespace adkit
