// Placement helpers of the kit's editor-time set-ups.
#include "adkit/qx_kuo_zhan.h"

#include "engine/core/game_object.h"

namespace adkit {

engine::Transform& QX_KuoZhan::Zero(engine::Transform& placement) {
  placement.SetPosition({0.f, 0.f, 0.f});
  placement.SetEulerAngles({0.f, 0.f, 0.f});
  placement.SetLocalScale({1.f, 1.f, 1.f});
  return placement;
}

}  // namespace adkit
