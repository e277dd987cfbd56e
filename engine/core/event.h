// A class-wide multicast event: an ordered list of (target, operation) subscriptions. Subscribing
// appends; unsubscribing removes the most recently added equal subscription; raising calls every
// subscription in order; raising with no subscription does nothing.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <class... Args>
class ClassEvent {
 public:
  /// Subscribes `method` of `target`. A subscription whose target object has been destroyed is
  /// skipped when the event is raised.
  template <class T>
  void Add(T* target, void (T::*method)(Args...)) {
    Entry e{target, KeyOf(method), {}};
    if constexpr (std::is_base_of_v<Object, T>) {
      Ref<T> ref(target);
      e.call = [ref, method](Args... args) {
        if (T* t = ref.get()) (t->*method)(args...);
      };
    } else {
      e.call = [target, method](Args... args) { (target->*method)(args...); };
    }
    entries_.push_back(std::move(e));
  }
  /// Subscribes a free or class-wide function.
  void Add(void (*function)(Args...)) {
    entries_.push_back({nullptr, KeyOf(function), [function](Args... a) { function(a...); }});
  }
  template <class T>
  void Remove(T* target, void (T::*method)(Args...)) {
    RemoveLast(target, KeyOf(method));
  }
  void Remove(void (*function)(Args...)) { RemoveLast(nullptr, KeyOf(function)); }

  /// Calls every subscription in order. Subscriptions added or removed while raising take effect
  /// at the next raise.
  void Raise(Args... args) const {
    auto copy = entries_;
    for (auto& e : copy) e.call(args...);
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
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
  void RemoveLast(const void* target, const std::string& key) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->target == target && it->key == key) {
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }
  std::vector<Entry> entries_;
};

}  // namespace engine
