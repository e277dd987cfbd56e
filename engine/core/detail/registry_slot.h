// A component's place in the per-engine list of its kind (see component_registry.h).
#pragma once

namespace engine::detail {

/// A component's place in its registry. Not copied when the component is instantiated.
struct RegistrySlot {
  RegistrySlot() = default;
  RegistrySlot(const RegistrySlot&) {}
  RegistrySlot& operator=(const RegistrySlot&) { return *this; }
  int index = -1;
};

}  // namespace engine::detail
