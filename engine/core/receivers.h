// Operations callable by name. A component class lists, in one table, the operations that scene
// messages and delayed calls may reach and, in another, the host replies; nothing else is callable
// by name.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

/// The declared receivers of one component class.
class ReceiverTable {
 public:
  struct Entry {
    std::string name;
    bool takesValue = false;
    std::function<void(Component&, const std::string&)> call;
  };

  /// One declared operation of class T: `{"Play", &T::Play}` or `{"SetText", &T::SetText}`.
  template <class T>
  struct Binding {
    Binding(const char* n, void (T::*f)()) : name(n) {
      call = [f](Component& c, const std::string&) { (static_cast<T&>(c).*f)(); };
    }
    Binding(const char* n, void (T::*f)(const std::string&)) : name(n), takesValue(true) {
      call = [f](Component& c, const std::string& v) { (static_cast<T&>(c).*f)(v); };
    }
    Binding(const char* n, void (T::*f)(std::string)) : name(n), takesValue(true) {
      call = [f](Component& c, const std::string& v) { (static_cast<T&>(c).*f)(v); };
    }
    const char* name;
    bool takesValue = false;
    std::function<void(Component&, const std::string&)> call;
  };

  ReceiverTable() = default;
  template <class T>
  static ReceiverTable Of(std::initializer_list<Binding<T>> bindings) {
    ReceiverTable t;
    for (auto& b : bindings) t.entries_.push_back({b.name, b.takesValue, b.call});
    return t;
  }
  /// Adds the entries of another table (a base class's) after this one's.
  ReceiverTable& Inherit(const ReceiverTable& base) {
    for (auto& e : base.entries_) entries_.push_back(e);
    return *this;
  }

  const Entry* Find(std::string_view name) const {
    for (auto& e : entries_)
      if (e.name == name) return &e;
    return nullptr;
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine
