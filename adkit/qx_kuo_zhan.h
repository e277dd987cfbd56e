// Placement helpers of the kit's editor-time set-ups.
#pragma once

namespace engine {
class Transform;
}

namespace adkit {

/// Extensions on scene placements.
struct QX_KuoZhan {
  /// Puts `placement` at the world origin, unturned in the world, at local scale one (in that
  /// order; on a child the world values, not the local ones, become zero). Returns `placement`
  /// so calls can be chained.
  static engine::Transform& Zero(engine::Transform& placement);
};

}  // namespace adkit
