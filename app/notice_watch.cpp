// Counting the notices a process showed.
#include "app/notice_watch.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "content/notices.h"
#include "engine/core/game_object.h"

namespace app {

void NoticeWatch::Observe() {
  const std::vector<engine::GameObject*> now = content::ShownNotices();
  const bool running = content::RunActive();
  for (engine::GameObject* notice : now) {
    const bool wasOpen = std::any_of(open_.begin(), open_.end(), [&](const auto& seen) {
      return seen.get() == notice;
    });
    if (wasOpen) continue;
    ++shown;
    if (running) ++shownDuringRun;
  }
  mostAtOnce = std::max(mostAtOnce, static_cast<int>(now.size()));
  open_.assign(now.begin(), now.end());
}

nlohmann::json NoticeWatch::Json() const {
  return {{"shown", shown}, {"shownDuringRun", shownDuringRun}, {"mostAtOnce", mostAtOnce}};
}

}  // namespace app
