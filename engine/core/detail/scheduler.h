// The scheduler of one engine: the tasks components start (coroutines resumed in the frame's task
// steps) and the delayed calls they ask for (declared operations called after scaled seconds).
// Only the engine's frame and the core's own objects reach it, through detail::EngineInternals.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine {
class Component;
struct Clock;
}  // namespace engine

namespace engine::detail {

class Scheduler {
 public:
  /// Reads the frame count and the scaled and real time of `clock` (the engine's).
  explicit Scheduler(const Clock& clock);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // ----- Tasks -----
  /// Starts a task owned by `owner` and runs its first step now; 0 (with a warning line) when
  /// the owner's object is not active in the hierarchy.
  TaskId Start(Component* owner, Task task);
  /// Stops one task of `owner`; a finished or unknown id does nothing.
  void Stop(Component* owner, TaskId id);
  /// Stops every task of `owner`.
  void StopAll(Component* owner);
  /// Records the wait of the task being stepped (the awaitables of task.h call it).
  void SetCurrentWait(WaitKind kind, double seconds, std::function<bool()> predicate,
                      std::coroutine_handle<> child);
  /// A task step: resumes, in the order they were started, the tasks whose wait is over. The
  /// frame's step (`endOfFrame` false) resumes the frame, time and predicate waits begun in an
  /// earlier frame; the end-of-frame step only the tasks that wait for it. A task started during
  /// a step is not resumed by that step (its first step ran inside the call that started it).
  void ResumeTasks(bool endOfFrame);
  /// Drops the records of ended tasks.
  void CompactTasks();
  size_t taskCount() const { return tasks_.size(); }
  /// Frees every task without resuming it (the engine's end).
  void DropTasks();

  // ----- Delayed calls -----
  /// Calls `owner`'s declared operation `name` after `seconds` of scaled time, in the first task
  /// step at or after that time and never in the frame that asked; an undeclared name is
  /// refused with a warning line.
  void Invoke(Component* owner, std::string name, float seconds);
  /// Cancels the pending delayed calls of `owner` (those of `name` only, when given).
  void CancelInvoke(Component* owner, const std::string* name);
  bool IsInvoking(const Component* owner, std::string_view name) const;
  /// Makes the delayed calls that are due, in the order they were asked for.
  void RunInvokes();

 private:
  struct TaskRecord {
    TaskId id = 0;
    Ref<Component> owner;  // reads empty once the owner is gone, even mid-step
    std::vector<std::coroutine_handle<>> stack;
    WaitKind wait = WaitKind::None;
    int64_t waitFrame = 0;
    double until = 0.0;
    std::function<bool()> predicate;
    bool stopped = false;
    bool running = false;
  };
  struct Invocation {
    Ref<Component> owner;
    std::string name;
    double due;
    int64_t frame;
  };

  void Step(TaskRecord& record);
  static std::string OwnerName(const TaskRecord& record);
  void EndTask(TaskRecord& record);

  const Clock& clock_;
  std::vector<std::unique_ptr<TaskRecord>> tasks_;
  TaskRecord* currentTask_ = nullptr;
  TaskId nextTaskId_ = 1;
  bool tasksHaveEnded_ = false;
  std::vector<Invocation> invokes_;
};

}  // namespace engine::detail
