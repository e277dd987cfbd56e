// The notices a player can meet over the game, as the scenes place them: the overlay canvas's
// pause panel, the notice overlay's tip and pause panels, and (with the kit's test switch) the
// timed rest notice. And the health-play reminder of the game, timed the way a shipping game
// times it: rarely, and never in the middle of a run or on top of another notice.
#pragma once

#include <array>
#include <cstddef>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace content {

/// Whether a run is in progress: the ball of the game scene has started (the first press that
/// starts play) and has neither failed nor won since. A revive goes on with the same run.
bool RunActive();

/// Whether the revive offer of a failed run is shown (its countdown runs in game time).
bool ReviveOffered();

/// Notice panels shown at one moment, in a fixed order; a value, so looking every frame costs
/// no allocation.
struct ShownNoticeList {
  /// One of each kind at most.
  static constexpr std::size_t kMost = 4;
  std::array<engine::GameObject*, kMost> panels{};
  std::size_t count = 0;

  bool empty() const { return count == 0; }
  std::size_t size() const { return count; }
  engine::GameObject* const* begin() const { return panels.data(); }
  engine::GameObject* const* end() const { return panels.data() + count; }
};

/// The notice panels shown now, in a fixed order: the overlay's pause panel, the notice
/// overlay's tip panel and pause panel, the timed rest notice's panel.
ShownNoticeList ShownNotices();

/// The game's health-play reminder. It counts play, the game time that passes in the game scene
/// (frozen time, a paused game or a host's advertisement, does not count), and once `period`
/// seconds have been played since the start or since the last reminder, it shows the notice
/// overlay's health text (`健康提示`) on its tip panel at the next moment when no run is in
/// progress, no revive offer counts down and no other notice is shown: a reminder that falls due
/// during a run waits for the run's end. It sits on the notice overlay's persistent object; without that overlay it does
/// nothing.
class HealthNoticeTimer : public engine::Component {
 public:
  /// Seconds of play between reminders (20 minutes).
  float period = 20.f * 60.f;

  void Update() override;

  /// Seconds of play counted towards the next reminder.
  float played() const { return played_; }

 private:
  float played_ = 0.f;
};

}  // namespace content
