// Counting the notices a process showed.
#include "app/notice_watch.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"

namespace app {

void NoticeWatch::Observe() {
  const content::ShownNoticeList now = content::ShownNotices();
  mostAtOnce = std::max(mostAtOnce, static_cast<int>(now.size()));
  // Most frames show what the last one showed (nothing, mostly): then nothing opened.
  bool same = now.size() == openCount_;
  for (std::size_t i = 0; same && i < now.size(); ++i) same = open_[i].get() == now.panels[i];
  if (same) return;
  const bool running = content::RunActive();
  for (engine::GameObject* notice : now) {
    bool wasOpen = false;
    for (std::size_t i = 0; i < openCount_; ++i) wasOpen = wasOpen || open_[i].get() == notice;
    if (wasOpen) continue;
    ++shown;
    if (running) ++shownDuringRun;
  }
  for (std::size_t i = 0; i < open_.size(); ++i)
    open_[i] = i < now.size() ? now.panels[i] : nullptr;
  openCount_ = now.size();
}

nlohmann::json NoticeWatch::Json() const {
  return {{"shown", shown}, {"shownDuringRun", shownDuringRun}, {"mostAtOnce", mostAtOnce}};
}

}  // namespace app
