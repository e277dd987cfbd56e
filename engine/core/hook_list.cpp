// The per-frame hook lists.
#include "engine/core/detail/hook_list.h"

#include "engine/core/catch_and_log.h"

namespace engine::detail {

void HookList::Add(Component* c) {
  Component::HookSlot& slot = SlotOf(c);
  if (slot.unused || slot.index >= 0) return;
  slot.index = static_cast<int>(items_.size());
  items_.push_back(c);
}

// Leaves a null hole instead of erasing, so the indices stored in other slots stay right even when
// a hook removes a component during Run.
void HookList::Remove(Component* c) {
  Component::HookSlot& slot = SlotOf(c);
  if (slot.index < 0) return;
  items_[static_cast<size_t>(slot.index)] = nullptr;
  slot.index = -1;
  hasHoles_ = true;
}

void HookList::Run() {
  const bool late = hook_ == FrameHook::LateUpdate;
  // Indexing with a fresh size each turn keeps the loop valid when a hook adds components and
  // items_ reallocates.
  for (size_t i = 0; i < items_.size(); ++i) {
    Component* c = items_[i];
    if (!c || c->stage_ != Component::Stage::Started) continue;
    if (late)
      GuardHook(c, "LateUpdate", [&] { c->LateUpdate(); });
    else
      GuardHook(c, "Update", [&] { c->Update(); });
    Component::HookSlot& slot = SlotOf(c);
    if (slot.unused && items_[i] == c) {
      items_[i] = nullptr;
      slot.index = -1;
      hasHoles_ = true;
    }
  }
  if (!hasHoles_) return;
  size_t out = 0;
  // Closes the holes in order: [A, null, C] becomes [A, C], and C's index drops from 2 to 1.
  for (Component* c : items_) {
    if (!c) continue;
    SlotOf(c).index = static_cast<int>(out);
    items_[out++] = c;
  }
  items_.resize(out);
  hasHoles_ = false;
}

}  // namespace engine::detail
