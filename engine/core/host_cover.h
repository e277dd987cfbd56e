// Covers: the host puts something in front of the game (an advertisement) and the engine pauses
// game time, game sound and game input until it goes away. Requests come from any thread and
// take effect at the start of the next frame; covers show one at a time, in request order.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace engine {

/// The engine's cover queue. The engine owns one (`Engine::cover`).
class HostCover {
 public:
  /// A cover as it stands.
  struct State {
    int id = 0;
    /// What the host shows (the advertisement method's name).
    std::string title;
    /// Countdown length in seconds; 0: none (the cover waits for the host or the player).
    double seconds = 0.0;
    /// Real seconds it has been up.
    double shown = 0.0;
    /// Seconds left on the countdown (0 without one).
    double remaining() const { return seconds > 0.0 && shown < seconds ? seconds - shown : 0.0; }
  };
  /// How a cover ended: its countdown ran out or the host closed it, the player closed it early,
  /// or the engine closed it after the time limit.
  enum class Outcome { Ended, Closed, Timeout };
  static const char* OutcomeName(Outcome outcome);

  /// Countdowns from this length on (and any that is not a finite positive number) are none.
  static constexpr double kMaxCountdownSeconds = 1e9;
  /// Asks for a cover; any thread. Returns its id (from 1). A countdown that is negative, not
  /// finite or `kMaxCountdownSeconds` or more writes a warning line and the cover gets none.
  /// A given `id` (a cover the host asked for before the engine ran, numbered by the bridge) is
  /// kept, and later ids follow it.
  int Request(std::string title, double seconds, int id = 0);
  /// Asks to close cover `id` (shown or still waiting); any thread. Outcome: Ended.
  void RequestClose(int id);

  /// The requests and closes that arrived since they were last taken, each kind in arrival order.
  struct Arrivals {
    std::vector<State> requests;
    std::vector<int> closes;
  };
  /// Takes what arrived since the last call (the frame start does, before `BeginFrame`).
  Arrivals TakeArrivals();
  /// Frame start: applies `arrivals` (requests join the queue, then closes end the covers they
  /// name), advances the shown cover by the real frame time and closes it when its countdown has
  /// run out or it has been up for `limitSeconds`. Returns whether the game is covered for this
  /// frame.
  bool BeginFrame(Arrivals arrivals, float realDeltaTime, double limitSeconds);
  /// The same with what has arrived.
  bool BeginFrame(float realDeltaTime, double limitSeconds) {
    return BeginFrame(TakeArrivals(), realDeltaTime, limitSeconds);
  }
  /// The cover shown now, or null.
  const State* current() const { return current_ ? &*current_ : nullptr; }
  bool up() const { return current_.has_value(); }
  /// Takes this frame's pointer events while covered: a press and release on the close button
  /// closes the cover (Outcome::Closed). Screen size in pixels.
  void TakeInput(const std::vector<InputEvent>& events, int screenWidth, int screenHeight);
  /// Closes the shown cover as the player would.
  void CloseByPlayer();

  /// The close button in screen pixels (origin bottom left): a square in the top right corner.
  struct Rect {
    float x, y, size;
    bool Contains(Vec2 p) const {
      return p.x >= x && p.x <= x + size && p.y >= y && p.y <= y + size;
    }
  };
  static Rect CloseButton(int screenWidth, int screenHeight);

  /// Called on the main thread for every cover that ends, shown or not.
  std::function<void(const State&, Outcome)> onClosed;

 private:
  void Close(Outcome outcome);
  std::mutex mutex_;  // guards `incoming_`, `closeRequests_` and `nextId_`
  std::vector<State> incoming_;
  std::vector<int> closeRequests_;
  std::deque<State> waiting_;
  int nextId_ = 1;
  std::optional<State> current_;
  bool pressed_ = false;
};

}  // namespace engine
