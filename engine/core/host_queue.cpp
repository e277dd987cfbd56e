// The host message queue.
#include "engine/core/detail/host_queue.h"

#include <algorithm>

namespace engine::detail {

// Holds posted messages under a mutex, each stamped with a due frame at least one past the current
// value of frame_, until TakeDue removes and returns those that have come due.
void HostQueue::Post(std::string objectName, std::string operation, std::string value,
                     int delayFrames) {
  const int64_t frame = frame_.load(std::memory_order_acquire);
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back({{std::move(objectName), std::move(operation), std::move(value)},
                    frame + std::max(1, delayFrames)});
}

std::vector<HostMessage> HostQueue::TakeDue(int64_t frame) {
  std::vector<HostMessage> due;
  std::lock_guard<std::mutex> lock(mutex_);
  // The stable partition keeps both groups in posting order: for frame 7, a message stamped 7 is
  // taken and one stamped 8 stays.
  auto it = std::stable_partition(queue_.begin(), queue_.end(),
                                  [&](const Queued& m) { return m.frame > frame; });
  for (auto m = it; m != queue_.end(); ++m) due.push_back(std::move(m->message));
  queue_.erase(it, queue_.end());
  return due;
}

}  // namespace engine::detail
