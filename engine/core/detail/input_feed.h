// How the engine feeds a frame's events into the input sample. Only the engine's frame (and
// benchmarks that drive routing without a frame) call it; scripts read the sample through Input.
#pragma once

#include "engine/core/input.h"

namespace engine::detail {

struct InputFeed {
  /// Starts a frame's sample: this frame's downs and ups clear, ended touches go.
  static void BeginFrame(Input& input) { input.BeginFrame(); }
  /// Applies one event to the sample, in arrival order.
  static void Apply(Input& input, const InputEvent& e) { input.Apply(e); }
};

}  // namespace engine::detail
