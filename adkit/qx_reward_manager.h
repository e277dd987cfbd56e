// The rewarded-video receiver: a persistent component on the object "QX_RewardManager" that takes
// the host's "RewardCallBack" message and settles the pending rewarded-video request: the reward
// runs once for the request the reply names, a failure reply ends it without a reward, and a
// reply for any other request is refused with one warning line.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace adkit {

/// How the reward replies so far were taken (shown in the headless driver's state).
struct RewardTally {
  int paid = 0, failed = 0, refused = 0;
};

/// Receives the host's reward reply. The first one created takes the role and survives scene
/// loads; a later duplicate destroys its own object.
///
/// Each rewarded-video request gets an id (1, 2, ...), sent to the host as the request's value;
/// the host echoes it in its reply. The reply's value is read as:
/// - "<id>": the video of request <id> played to its reward;
/// - "<id>:<reason>": request <id> ends without a reward (the host's reasons: "nofill",
///   "closed" for a video closed early, "failed" for one that could not be shown);
/// - "" (a host that does not echo ids): the reward of the newest pending request, and
///   ":<reason>" its failure.
/// Only the newest request can be settled: a reply naming an earlier request (stale), one
/// already settled (duplicate) or one never made (unknown) pays nothing and writes one warning.
class QXRewardManager : public engine::Component {
 public:
  /// The live receiver; reads empty when there is none or its object was destroyed.
  static inline engine::Ref<QXRewardManager> instance;
  /// The pending reward callback; at most one, replaced by each rewarded-video request.
  static inline std::function<void()> rewardAction;
  /// Runs instead of the reward when the host reports that the pending request will not pay,
  /// with the host's reason; may be empty. Replaced with `rewardAction`.
  static inline std::function<void(const std::string& reason)> failureAction;
  /// The id of the request awaiting its reply (0: none), and the last id given out.
  static inline int pendingId = 0;
  static inline int lastId = 0;
  static inline RewardTally tally;

  /// Makes a new request pending with these callbacks (replacing one that is still pending) and
  /// returns its id, the value the host must echo.
  static int BeginRequest(std::function<void()> onReward,
                          std::function<void(const std::string&)> onFailure);
  /// Withdraws request `id` while it is pending (the scene that asked is gone): a later reply
  /// for it pays nothing and says so in one warning line. Any other id does nothing.
  static void Cancel(int id);
  /// Forgets every request, pending and settled (a fresh program).
  static void ResetRequests();

  /// The host's reply (see the class comment): runs the reward or the failure callback of the
  /// request it names, then clears the slot; refuses a reply for any other request.
  void RewardCallBack(const std::string& value);
  /// The receiver set-up: names the object "QX_RewardManager", zeroes its placement and
  /// announces itself.
  void Reset() override;
  void Awake() override;
  const engine::ReceiverTable& hostReplies() const override;

 private:
  static void Settle(int id);
  /// Recently settled and withdrawn ids, to tell a duplicate or a withdrawn request's reply from
  /// a stale one.
  static inline std::deque<int> settled_, cancelled_;
};

}  // namespace adkit
