// The host message queue: replies a host posts from any thread, held until their frame comes and
// then handed to the engine's frame in the order they were posted.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/frame_tap.h"
#include "engine/platform/android_bridge.h"

namespace engine::detail {

class HostQueue final : public HostReplySink {
 public:
  void Post(std::string objectName, std::string operation, std::string value,
            int delayFrames) override;
  /// The engine's frame count, set by the engine's thread as each frame begins; a message posted
  /// is due `delayFrames` after it.
  void SetFrame(int64_t frame) { frame_.store(frame, std::memory_order_release); }
  /// Takes the messages due in `frame`, in the order they were posted; later ones stay.
  std::vector<HostMessage> TakeDue(int64_t frame);

 private:
  // Host threads post while the engine's thread counts frames: they read this copy, never the
  // engine's clock.
  std::atomic<int64_t> frame_{0};
  struct Queued {
    HostMessage message;
    int64_t frame;  // delivered at the start of this frame or a later one
  };
  std::mutex mutex_;
  std::vector<Queued> queue_;
};

}  // namespace engine::detail
