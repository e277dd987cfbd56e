// Frame-driven routines: C++20 coroutines owned by a component and resumed by the engine's frame
// loop. A task's first step runs inside the call that starts it; it then waits for the next frame,
// the end of the frame, scaled or real seconds, a predicate, or another task it awaits.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

namespace detail {
struct TaskRecord;
enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Scaled, Real, Until, Child };
/// Records the wait of the task being resumed; called by the awaitables.
void SetCurrentWait(WaitKind kind, double seconds, std::function<bool()> predicate,
                    std::coroutine_handle<> child);
}  // namespace detail

/// The return type of a task body: `engine::Task Fade() { ...; co_await engine::NextFrame(); }`.
/// A Task does nothing until it is given to `Component::StartTask` or awaited by another task.
class Task {
 public:
  struct promise_type {
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
    std::exception_ptr exception;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  /// Gives up ownership of the coroutine (the scheduler takes it).
  Handle Release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Awaiting a task runs it as a child: the parent resumes when the child has finished.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(std::coroutine_handle<>) {
    detail::SetCurrentWait(detail::WaitKind::Child, 0, {}, Release());
  }
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// Wait until the next frame's task step.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const {
    detail::SetCurrentWait(detail::WaitKind::NextFrame, 0, {}, {});
  }
  void await_resume() const noexcept {}
};

/// Wait until the end of the current frame (after drawing).
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const {
    detail::SetCurrentWait(detail::WaitKind::EndOfFrame, 0, {}, {});
  }
  void await_resume() const noexcept {}
};

/// Wait for N seconds of scaled game time; frozen while the time scale is 0.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const {
    detail::SetCurrentWait(detail::WaitKind::Scaled, seconds, {}, {});
  }
  void await_resume() const noexcept {}
};

/// Wait for N seconds of real time, whatever the time scale.
struct WaitRealSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const {
    detail::SetCurrentWait(detail::WaitKind::Real, seconds, {}, {});
  }
  void await_resume() const noexcept {}
};

/// Wait until a predicate holds; checked once per frame in the task step.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate && predicate(); }
  void await_suspend(std::coroutine_handle<>) const {
    detail::SetCurrentWait(detail::WaitKind::Until, 0, predicate, {});
  }
  void await_resume() const noexcept {}
};

/// Identifies a started task for StopTask; 0 is no task.
using TaskId = uint64_t;

}  // namespace engine
