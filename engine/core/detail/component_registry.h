// The per-engine list of enabled components of one kind (cameras, renderers, particle systems,
// audio sources) that backends walk each frame. Components add themselves when enabled and
// remove themselves when disabled, which always happens before they are destroyed.
#pragma once

#include <vector>

#include "engine/core/detail/registry_slot.h"
#include "engine/core/engine.h"

namespace engine::detail {

/// The enabled components of type T of the current engine. With `Ordered`, removal keeps the
/// enable order (linear time); without it, removal swaps the last entry in (constant time).
template <class T, bool Ordered>
class ComponentRegistry : public System {
 public:
  /// The current engine's registry, made on first use (by the components adding themselves).
  static ComponentRegistry& Get() { return Engine::Current().system<ComponentRegistry>(); }
  /// The enabled components, for readers. Never makes the registry: a system made while the
  /// engine walks its systems (say, from a backend's draw) would disturb that walk.
  static const std::vector<T*>& Items() {
    static const std::vector<T*> none;
    if (!Engine::HasCurrent()) return none;
    auto* r = Engine::Current().findSystem<ComponentRegistry>();
    return r ? r->items_ : none;
  }

  /// For destructors: takes out a component still listed (one destroyed without its disable
  /// hook), so the list never holds a dead pointer.
  static void Forget(T* item, RegistrySlot& slot) {
    if (slot.index < 0 || !Engine::HasCurrent()) return;
    if (auto* r = Engine::Current().findSystem<ComponentRegistry>()) r->Remove(item, slot);
  }

  void Add(T* item, RegistrySlot& slot) {
    if (slot.index >= 0) return;
    slot.index = static_cast<int>(items_.size());
    items_.push_back(item);
    slots_.push_back(&slot);
  }
  void Remove(T* item, RegistrySlot& slot) {
    int i = slot.index;
    if (i < 0 || i >= static_cast<int>(items_.size()) || items_[i] != item) {
      slot.index = -1;
      return;
    }
    if constexpr (Ordered) {
      items_.erase(items_.begin() + i);
      slots_.erase(slots_.begin() + i);
      for (size_t k = i; k < slots_.size(); ++k) slots_[k]->index = static_cast<int>(k);
    } else {
      items_[i] = items_.back();
      slots_[i] = slots_.back();
      slots_[i]->index = i;
      items_.pop_back();
      slots_.pop_back();
    }
    slot.index = -1;
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
  std::vector<RegistrySlot*> slots_;
};

}  // namespace engine::detail
