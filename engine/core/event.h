// Listener lists: the one ordered list of subscriptions behind class-wide events (`ClassEvent`)
// and widget events (`ui::UIEvent`). Adding appends; removing takes out the most recently added
// equal subscription; raising calls every subscription in order on a snapshot, so subscriptions
// added or removed while raising take effect at the next raise; raising an empty list does nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

/// Identifies one subscription for removal by id; 0 is never used.
using ListenerId = uint64_t;

template <class... Args>
class ListenerList {
 public:
  /// Subscribes `method` of `target`. When the target is an engine object, the subscription is
  /// skipped once that object has been destroyed.
  template <class T>
  ListenerId Add(T* target, void (T::*method)(Args...)) {
    return Push(target, KeyOf(method), Bind(target, [method](T* t, Args... args) {
                  (t->*method)(args...);
                }));
  }
  /// Subscribes a method without parameters, for events with arguments the target does not need.
  template <class T>
  requires(sizeof...(Args) > 0) ListenerId Add(T* target, void (T::*method)()) {
    return Push(target, KeyOf(method),
                Bind(target, [method](T* t, Args...) { (t->*method)(); }));
  }
  /// Subscribes a free or class-wide function.
  ListenerId Add(void (*function)(Args...)) {
    return Push(nullptr, KeyOf(function), [function](Args... a) { function(a...); });
  }
  /// Subscribes a callable, removable only by the returned id; an empty callable is not added
  /// (returns 0).
  ListenerId AddCall(std::function<void(Args...)> call) {
    if (!call) return 0;
    return Push(nullptr, {}, std::move(call));
  }

  /// Removes the most recently added subscription of `method` on `target`.
  template <class T, class M>
  void Remove(T* target, M method) {
    RemoveLast(target, KeyOf(method));
  }
  void Remove(void (*function)(Args...)) { RemoveLast(nullptr, KeyOf(function)); }
  /// Removes the subscription with this id; an unknown id does nothing.
  void Remove(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->id == id) {
        entries_.erase(it);
        return;
      }
  }

  /// Calls every subscription in order. An exception from one goes on to the caller.
  void Raise(Args... args) const {
    if (entries_.empty()) return;
    auto snapshot = entries_;
    for (auto& e : snapshot) e.call(args...);
  }
  /// Calls every subscription in order through `guard`, which gets each call as a callable without
  /// arguments and decides what a failing one means (widget events log it and go on).
  template <class G>
  void RaiseEach(G&& guard, Args... args) const {
    if (entries_.empty()) return;
    auto snapshot = entries_;
    for (auto& e : snapshot) guard([&] { e.call(args...); });
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    ListenerId id;
    const void* target;
    std::string key;
    std::function<void(Args...)> call;
  };
  template <class P>
  static std::string KeyOf(P p) {
    std::string key(sizeof(P), '\0');
    std::memcpy(key.data(), &p, sizeof(P));
    return key;
  }
  // The call of `f(target, args...)`, through a reference when the target is an engine object so
  // that a destroyed target is skipped.
  template <class T, class F>
  static std::function<void(Args...)> Bind(T* target, F f) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return [ref = Ref<T>(target), f](Args... args) {
        if (T* t = ref.get()) f(t, args...);
      };
    } else {
      return [target, f](Args... args) { f(target, args...); };
    }
  }
  ListenerId Push(const void* target, std::string key, std::function<void(Args...)> call) {
    entries_.push_back({++nextId_, target, std::move(key), std::move(call)});
    return nextId_;
  }
  void RemoveLast(const void* target, const std::string& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->target == target && it->key == key) {
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }
  std::vector<Entry> entries_;
  ListenerId nextId_ = 0;
};

/// A class-wide multicast event: a listener list whose failures go on to the raiser.
template <class... Args>
using ClassEvent = ListenerList<Args...>;

}  // namespace engine
