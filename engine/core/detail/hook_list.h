// A per-frame hook list: the components whose Update (or LateUpdate) the frame calls, in the order
// they became enabled. The engine keeps one list for each of the two hooks.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine::detail {

class HookList {
 public:
  explicit HookList(FrameHook hook) : hook_(hook) {}

  /// Lists `c` at the end, unless it is listed already or its class does not override the hook.
  void Add(Component* c);
  /// Takes `c` out; its place stays empty until the list is next run.
  void Remove(Component* c);
  /// Calls the hook of each listed component that has started, in list order (components listed
  /// during the run are called in it too). A component whose class does not override the hook
  /// leaves the list after its first call. Empty places are closed at the end.
  void Run();

 private:
  Component::HookSlot& SlotOf(Component* c) const {
    return c->hookSlots_[static_cast<size_t>(hook_)];
  }

  FrameHook hook_;
  std::vector<Component*> items_;
  bool hasHoles_ = false;
};

}  // namespace engine::detail
