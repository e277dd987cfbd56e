// What the player met of the kit's notices over a whole process: how many opened, how many of
// them in the middle of a run, and the most shown at one time. The headless driver looks after
// every frame and reports the figures in `--state`.
#pragma once

#include <array>
#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "content/notices.h"

namespace engine {
class GameObject;
}

namespace app {

class NoticeWatch {
 public:
  /// Looks at the notices shown at the end of a frame: each that was not shown at the last look
  /// counts as opened (during a run when one is in progress now). Allocates nothing.
  void Observe();

  /// {"shown": N, "shownDuringRun": N, "mostAtOnce": N}.
  nlohmann::json Json() const;

  int shown = 0;
  int shownDuringRun = 0;
  int mostAtOnce = 0;

 private:
  // The panels shown at the last look. Compared by address only while each is alive (a destroyed
  // panel reads as absent), so a new panel at a freed address still counts as opened.
  std::array<engine::Ref<engine::GameObject>, content::ShownNoticeList::kMost> open_;
  std::size_t openCount_ = 0;
};

}  // namespace app
