// The music's class-wide event: an ordered multicast list of (object, operation) subscriptions
// without arguments, raised to switch the background music on or off.
#pragma once

#include "engine/core/event.h"

namespace adkit {

/// An event without arguments; raising it with no subscription does nothing.
using BGM_Event = engine::ClassEvent<>;

}  // namespace adkit
