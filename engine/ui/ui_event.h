// Ordered listener lists for widget events (a button's click, a toggle's or slider's value change).
// Runtime listeners are callables added by code; persistent listeners are (component, operation
// name) pairs that scene-building code stores and that survive template copies.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/catch_and_log.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine::ui {

/// Identifies one runtime listener for RemoveListener; 0 is never used.
using engine::ListenerId;

namespace detail {
inline std::string EventArgText() { return {}; }
inline std::string EventArgText(bool v) { return v ? "true" : "false"; }
inline std::string EventArgText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
inline std::string EventArgText(int v) { return std::to_string(v); }
inline std::string EventArgText(const std::string& v) { return v; }
}  // namespace detail

/// An ordered list of listeners. Invoke calls the persistent listeners first, then the runtime
/// ones, each group in the order added. Listeners added or removed during an Invoke take effect at
/// the next Invoke. A listener that throws is logged and the others still run.
///
/// Copying an event (which happens when a template is instantiated) copies only the persistent
/// listeners: their component references point into the copy when the target lies inside the copied
/// hierarchy. Runtime listeners belong to the object they were added to and are not copied.
template <class... Args>
class UIEvent {
 public:
  UIEvent() = default;
  UIEvent(const UIEvent& other) : persistent_(other.persistent_) {}
  UIEvent& operator=(const UIEvent& other) {
    if (this != &other) {
      persistent_ = other.persistent_;
      runtime_.Clear();
    }
    return *this;
  }

  /// Adds a callable; returns its id for RemoveListener (0, and nothing added, for an empty one).
  ListenerId AddListener(std::function<void(Args...)> call) { return runtime_.AddCall(std::move(call)); }
  /// Adds `method` of `target`; the call is skipped once the target is destroyed. Removable with
  /// RemoveListener(target, method).
  template <class T>
  ListenerId AddListener(T* target, void (T::*method)(Args...)) {
    return runtime_.Add(target, method);
  }
  /// Adds a method without parameters, for events with arguments the target does not need.
  template <class T>
  requires(sizeof...(Args) > 0) ListenerId AddListener(T* target, void (T::*method)()) {
    return runtime_.Add(target, method);
  }
  /// Removes the runtime listener with this id; an unknown id does nothing.
  void RemoveListener(ListenerId id) { runtime_.Remove(id); }
  /// Removes the most recently added listener for `method` of `target`.
  template <class T, class M>
  void RemoveListener(T* target, M method) {
    runtime_.Remove(target, method);
  }
  /// Removes every runtime listener; persistent listeners stay (they are scene data).
  void RemoveAllListeners() { runtime_.Clear(); }

  /// Adds a persistent listener: the operation `operation` that `target`'s class declares as
  /// callable by name. An operation that takes a value gets `argument` when given, else the event's
  /// value as text ("true"/"false" for a toggle, the number for a slider). A listener naming an
  /// operation the target does not declare is refused here, with an error line, so the wiring
  /// fault shows when the scene is built rather than when the widget is first used; returns
  /// whether the listener was added.
  bool AddPersistentListener(Ref<Component> target, std::string operation,
                             std::optional<std::string> argument = std::nullopt) {
    if (Component* c = target.get(); c && !c->receivers().Find(operation)) {
      Log::Error("UI listener refused: " + std::string(c->TypeName()) + " on " + c->name() +
                 " declares no operation " + operation);
      return false;
    }
    persistent_.push_back({std::move(target), std::move(operation), std::move(argument)});
    return true;
  }
  void RemoveAllPersistentListeners() { persistent_.clear(); }

  size_t listenerCount() const { return runtime_.size(); }
  size_t persistentListenerCount() const { return persistent_.size(); }

  /// Calls every listener in order.
  void Invoke(Args... args) const {
    if (persistent_.empty() && runtime_.empty()) return;
    // Both groups as they stand now: what a listener adds or removes counts from the next Invoke.
    auto persistent = persistent_;
    auto runtime = runtime_;
    for (auto& p : persistent) CallPersistent(p, args...);
    runtime.RaiseEach([](auto&& call) { CatchAndLog(call, [] { return "UI listener"; }); },
                      args...);
  }

 private:
  struct Persistent {
    Ref<Component> target;
    std::string operation;
    std::optional<std::string> argument;
  };
  static void CallPersistent(const Persistent& p, Args... args) {
    Component* c = p.target.get();
    if (!c) return;  // the target was destroyed: the listener is inert
    // Adding checked the operation, and a class's receivers never change.
    const ReceiverTable::Entry* e = c->receivers().Find(p.operation);
    if (!e) return;
    std::string value = p.argument ? *p.argument : detail::EventArgText(args...);
    CatchAndLog([&] { e->call(*c, value); },
                [&] { return "UI listener " + p.operation + " on " + c->name(); });
  }

  std::vector<Persistent> persistent_;
  ListenerList<Args...> runtime_;
};

}  // namespace engine::ui
