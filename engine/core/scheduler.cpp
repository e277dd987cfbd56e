// The scheduler: tasks (start, wait, step, stop) and delayed calls.
#include "engine/core/detail/scheduler.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/core/catch_and_log.h"
#include "engine/core/component.h"
#include "engine/core/detail/engine_internals.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine::detail {

// Runs coroutine tasks and named delayed calls on behalf of components. A task is a record holding
// a stack of coroutine handles, the innermost last; Step resumes the top one until it waits or the
// stack is empty. A wait reaches the record through SetCurrentWait, which works on the task being
// stepped, and ResumeTasks later compares it with the clock. Ended tasks are only marked, and
// CompactTasks erases them after the walk. Delayed calls sit in their own list, which RunInvokes
// drains as they fall due.
void SetCurrentWait(WaitKind kind, double seconds, std::function<bool()> predicate,
                    std::coroutine_handle<> child) {
  EngineInternals(Engine::Current())
      .scheduler()
      .SetCurrentWait(kind, seconds, std::move(predicate), child);
}

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {}

Scheduler::~Scheduler() { DropTasks(); }

void Scheduler::DropTasks() {
  for (auto& t : tasks_) {
    if (!t->running)
      for (auto h : t->stack) h.destroy();
  }
  tasks_.clear();
}

// ----- Tasks -----

TaskId Scheduler::Start(Component* owner, Task task) {
  // Id 0 stands for "not started"; an empty task gives it silently, an inactive owner with a
  // warning.
  if (!task) return 0;
  if (!owner->owner_ || !owner->owner_->activeInHierarchy() || owner->destroyed()) {
    Log::Warning("task of " + std::string(owner->TypeName()) + " on " + owner->name() +
                 " not started: the object is inactive");
    return 0;
  }
  auto record = std::make_unique<TaskRecord>();
  record->id = nextTaskId_++;
  record->owner = Ref<Component>(owner);
  record->stack.push_back(task.Release());
  TaskRecord* raw = record.get();
  tasks_.push_back(std::move(record));
  // Counted before the first step, because that step may already end the task and EndTask takes
  // the count back.
  ++owner->taskCount_;
  TaskId id = raw->id;
  // The first step runs before Start returns. A task that never waits is over by then, and
  // stopping its id does nothing.
  Step(*raw);
  return id;
}

void Scheduler::SetCurrentWait(WaitKind kind, double seconds, std::function<bool()> predicate,
                               std::coroutine_handle<> child) {
  TaskRecord* r = currentTask_;
  assert(r && "co_await of an engine wait outside a task started with StartTask");
  if (!r) return;
  r->wait = kind;
  // Remembered so that even a wait of 0 seconds lasts until a later frame.
  r->waitFrame = clock_.frameCount;
  if (kind == WaitKind::Scaled)
    r->until = clock_.time + seconds;
  else if (kind == WaitKind::Real)
    r->until = clock_.realtime + seconds;
  r->predicate = std::move(predicate);
  // The parent stays below the child on the stack and goes on once the child has finished and been
  // popped.
  if (kind == WaitKind::Child) r->stack.push_back(child);
}

std::string Scheduler::OwnerName(const TaskRecord& r) {
  const Component* c = r.owner.get();
  return c ? std::string(c->TypeName()) : std::string("a destroyed component");
}

void Scheduler::Step(TaskRecord& r) {
  // Steps nest when a task starts another one, so the outer task must be current again afterwards
  // for its next wait to land on its own record.
  TaskRecord* saved = currentTask_;
  currentTask_ = &r;
  r.running = true;
  while (!r.stopped && !r.stack.empty()) {
    // The stack holds untyped handles; the promise, where the exception is kept, is reachable only
    // through the typed one.
    auto h = std::coroutine_handle<Task::promise_type>::from_address(r.stack.back().address());
    r.wait = WaitKind::None;
    h.resume();
    if (h.done()) {
      if (h.promise().exception) {
        CatchAndLog([&] { std::rethrow_exception(h.promise().exception); },
                    [&] { return "task of " + OwnerName(r); });
        // An exception ends the whole task: parents waiting on this coroutine are not resumed, and
        // EndTask frees all the frames left on the stack.
        r.stopped = true;
        break;
      }
      h.destroy();
      r.stack.pop_back();
      continue;  // resume the parent at once
    }
    if (r.wait == WaitKind::Child) continue;  // run the child's first step now
    break;
  }
  r.running = false;
  currentTask_ = saved;
  // Also finishes a stop requested during the step, which could only set the flag while the
  // coroutine was running.
  if (r.stack.empty() || r.stopped) EndTask(r);
}

void Scheduler::EndTask(TaskRecord& r) {
  // A coroutine may be destroyed only while suspended, so a running task is just marked and Step
  // calls here again once it has returned.
  if (r.running) {
    r.stopped = true;
    return;
  }
  if (!r.stack.empty()) {
    for (auto h : r.stack) h.destroy();
    r.stack.clear();
  }
  if (Component* owner = r.owner.get()) --owner->taskCount_;
  r.owner.reset();
  r.stopped = true;
  tasksHaveEnded_ = true;
}

void Scheduler::Stop(Component* owner, TaskId id) {
  for (auto& t : tasks_)
    if (t->id == id && t->owner.get() == owner && !t->stopped) {
      t->stopped = true;
      EndTask(*t);
      return;
    }
}

void Scheduler::StopAll(Component* owner) {
  // The count covers tasks not yet ended, so an owner without tasks skips the search.
  if (owner->taskCount_ == 0) return;
  for (auto& t : tasks_) {
    if (t->owner.get() != owner || t->stopped) continue;
    t->stopped = true;
    EndTask(*t);
  }
}

void Scheduler::ResumeTasks(bool endOfFrame) {
  // The count is fixed up front: tasks started during this pass have already had their first step.
  // Walking by index survives growth of the vector, and the records themselves do not move.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    TaskRecord& r = *tasks_[i];
    if (r.stopped || r.running) continue;
    bool due = false;
    switch (r.wait) {
      case WaitKind::EndOfFrame:
        due = endOfFrame;
        break;
      case WaitKind::NextFrame:
        due = !endOfFrame && r.waitFrame < clock_.frameCount;
        break;
      case WaitKind::Scaled:
        // The small tolerance absorbs rounding in summed time: ten steps of 0.1 add up to
        // 0.9999999999999999 in double, which still ends a wait until 1.0.
        due = !endOfFrame && r.waitFrame < clock_.frameCount && clock_.time >= r.until - 1e-9;
        break;
      case WaitKind::Real:
        due = !endOfFrame && r.waitFrame < clock_.frameCount && clock_.realtime >= r.until - 1e-9;
        break;
      case WaitKind::Until:
        // The predicate is asked only from the frame after the wait began; an empty one counts as
        // true.
        due = !endOfFrame && r.waitFrame < clock_.frameCount && (!r.predicate || r.predicate());
        break;
      default:
        break;
    }
    if (due) Step(r);
  }
  if (tasksHaveEnded_) CompactTasks();
}

void Scheduler::CompactTasks() {
  if (!tasksHaveEnded_) return;
  for (auto& t : tasks_)
    if (t->stopped && !t->running && t->owner) EndTask(*t);
  // A stopped task still inside its step is kept, since Step goes on using its record; ending it
  // raises the flag again for a later pass.
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                              [](auto& t) { return t->stopped && !t->running; }),
               tasks_.end());
  tasksHaveEnded_ = false;
}

// ----- Delayed calls -----

void Scheduler::Invoke(Component* owner, std::string name, float seconds) {
  // An unknown name is refused at once, where the caller can be seen, rather than when the call
  // falls due.
  if (!owner->receivers().Find(name)) {
    Log::Warning(std::string(owner->TypeName()) + " declares no operation " + name +
                 " to call later");
    return;
  }
  // A negative delay counts as 0, and the stored frame keeps the call out of the current one. At
  // time 10, a delay of 1.5 falls due at 11.5.
  invokes_.push_back({Ref<Component>(owner), std::move(name), clock_.time + std::max(0.f, seconds),
                      clock_.frameCount});
}

void Scheduler::CancelInvoke(Component* owner, const std::string* name) {
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [&](const Invocation& i) {
                                  Component* o = i.owner.get();
                                  // Without a name, all calls of this owner go; entries whose
                                  // owner no longer exists are cleared out along the way.
                                  return !o || (o == owner && (!name || i.name == *name));
                                }),
                 invokes_.end());
}

bool Scheduler::IsInvoking(const Component* owner, std::string_view name) const {
  for (auto& i : invokes_)
    if (i.owner.get() == owner && i.name == name) return true;
  return false;
}

void Scheduler::RunInvokes() {
  if (invokes_.empty()) return;
  std::vector<Invocation> due;
  // Calls not yet due move to the front and due ones to the back, both in request order. Two calls
  // due in the same frame therefore run as requested, even if the second had the earlier time.
  auto it = std::stable_partition(invokes_.begin(), invokes_.end(), [&](const Invocation& i) {
    return !(i.frame < clock_.frameCount && clock_.time >= i.due - 1e-9);
  });
  due.assign(std::make_move_iterator(it), std::make_move_iterator(invokes_.end()));
  // Taken out before any of them runs, so a call may use Invoke or CancelInvoke without disturbing
  // this loop.
  invokes_.erase(it, invokes_.end());
  for (auto& i : due) {
    // An earlier call in this batch may have destroyed the owner, or freed it.
    Component* owner = i.owner.get();
    if (!owner || owner->destroyed()) continue;
    static const std::string kEmpty;
    if (auto* e = owner->receivers().Find(i.name))
      GuardHook(owner, i.name.c_str(), [&] { e->call(*owner, kEmpty); });
  }
}

}  // namespace engine::detail
