// A component's place in the per-engine list of its kind (see component_registry.h).
#pragma once

#include "engine/core/not_copied.h"

namespace engine::detail {

struct RegistryIndex {
  int index = -1;
};
/// A component's place in its registry. Not copied when the component is instantiated.
using RegistrySlot = NotCopied<RegistryIndex>;

}  // namespace engine::detail
