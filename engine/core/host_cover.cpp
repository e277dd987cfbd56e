// The cover queue: requests under a lock, one cover shown at a time, countdown and time limit.
#include "engine/core/host_cover.h"

#include <algorithm>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

const char* HostCover::OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ended:
      return "ended";
    case Outcome::Closed:
      return "closed";
    case Outcome::Timeout:
      return "timeout";
  }
  return "ended";
}

int HostCover::Request(std::string title, double seconds, int id) {
  // A length from outside that is not a finite positive number means "no countdown"; anything
  // but 0 (the host's own "none") is said in a line.
  const bool usable = seconds > 0.0 && seconds < kMaxCountdownSeconds;
  // NaN and the infinities fail the range test as well, so they warn like a negative length; only
  // an exact 0 stays silent.
  if (!usable && seconds != 0.0) {
    std::ostringstream given;
    given << seconds;
    Log::Warning("Host cover \"" + title + "\": countdown " + given.str() +
                 " s is not a number of seconds from 0 to 1e9; the cover has no countdown");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  State s;
  s.id = id > 0 ? id : nextId_;
  // With nextId_ at 1, a given id of 7 moves it to 8; a later given 3 leaves it at 8, so generated
  // ids never fall back onto earlier ones.
  nextId_ = std::max(nextId_, s.id + 1);
  s.title = std::move(title);
  s.seconds = usable ? seconds : 0.0;
  const int given = s.id;
  incoming_.push_back(std::move(s));
  return given;
}

void HostCover::RequestClose(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  closeRequests_.push_back(id);
}

HostCover::Arrivals HostCover::TakeArrivals() {
  Arrivals a;
  std::lock_guard<std::mutex> lock(mutex_);
  // Swapping keeps the lock short: BeginFrame and its onClosed callbacks then work on the taken
  // lists without holding mutex_.
  a.requests.swap(incoming_);
  a.closes.swap(closeRequests_);
  return a;
}

bool HostCover::BeginFrame(Arrivals arrivals, float realDeltaTime, double limitSeconds) {
  // Requests join before closes are applied, so a cover requested and closed between two frames is
  // still found and ends unshown.
  for (auto& s : arrivals.requests) waiting_.push_back(std::move(s));
  const std::vector<int>& closes = arrivals.closes;
  if (!closes.empty()) {
    // Only a frame with closes builds this list (most frames have none, and this runs every
    // frame).
    std::vector<State> ended;
    for (int id : closes) {
      auto it = std::find_if(waiting_.begin(), waiting_.end(),
                             [&](const State& s) { return s.id == id; });
      if (it == waiting_.end()) continue;
      ended.push_back(std::move(*it));
      waiting_.erase(it);
    }
    // Callbacks wait until the search and erasing in waiting_ are finished. An id that matches
    // neither a waiting nor the shown cover is dropped, not remembered.
    for (auto& s : ended)
      if (onClosed) onClosed(s, Outcome::Ended);
  }
  if (current_ && std::find(closes.begin(), closes.end(), current_->id) != closes.end())
    Close(Outcome::Ended);

  if (current_) {
    current_->shown += std::max(0.f, realDeltaTime);
    // The countdown is tested first, so reaching both bounds in one frame gives Ended. With a 30 s
    // countdown and a 20 s limit, the cover times out at 20.
    if (current_->seconds > 0.0 && current_->shown >= current_->seconds) {
      Close(Outcome::Ended);
    } else if (current_->shown >= limitSeconds) {
      Log::Warning("Host cover \"" + current_->title + "\" was still up after " +
                   std::to_string(static_cast<int>(limitSeconds)) + " s; the engine closed it");
      Close(Outcome::Timeout);
    }
  }
  // Runs after the closing steps, so the next cover follows in the same call without an uncovered
  // frame between; its shown time starts counting on the next call.
  if (!current_ && !waiting_.empty()) {
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    pressed_ = false;
  }
  return current_.has_value();
}

void HostCover::TakeInput(const std::vector<InputEvent>& events, int screenWidth,
                          int screenHeight) {
  if (!current_) return;
  const Rect button = CloseButton(screenWidth, screenHeight);
  for (auto& e : events) {
    if (e.kind == InputEvent::Kind::PointerDown) {
      pressed_ = button.Contains(e.position);
    } else if (e.kind == InputEvent::Kind::PointerUp) {
      // pressed_ outlives the call, so a press in one frame and a release in a later one still
      // count as a click.
      const bool click = pressed_ && button.Contains(e.position);
      pressed_ = false;
      if (click) {
        Close(Outcome::Closed);
        return;
      }
    }
  }
}

void HostCover::CloseByPlayer() {
  if (current_) Close(Outcome::Closed);
}

// On a 1920x1080 screen the side is 0.12 * 1080 = 129.6 and the margin 43.2, which puts the corner
// at (1747.2, 907.2).
HostCover::Rect HostCover::CloseButton(int screenWidth, int screenHeight) {
  const float side =
      std::max(32.f, 0.12f * static_cast<float>(std::min(screenWidth, screenHeight)));
  const float margin = side / 3.f;
  return {static_cast<float>(screenWidth) - margin - side,
          static_cast<float>(screenHeight) - margin - side, side};
}

// Needs a shown cover. current_ is emptied before the callback, so onClosed already sees up() as
// false and a nested CloseByPlayer does nothing.
void HostCover::Close(Outcome outcome) {
  State s = std::move(*current_);
  current_.reset();
  pressed_ = false;
  if (onClosed) onClosed(s, outcome);
}

}  // namespace engine
