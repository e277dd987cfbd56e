// The overlay canvas's class-wide events: `QX_Event` (no argument) closes panels, `PauseEvent`
// (one text, the information to show) opens the pause panel. Both are ordered multicast lists of
// (object, operation) subscriptions on the engine's class-event type.
#pragma once

#include <string>

#include "engine/core/event.h"

namespace adkit {

/// An event without arguments; raising it calls every subscription in subscription order.
using QX_Event = engine::ClassEvent<>;
/// An event with one text argument `info`.
using PauseEvent = engine::ClassEvent<const std::string&>;

}  // namespace adkit
