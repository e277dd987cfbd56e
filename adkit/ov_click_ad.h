// A press receiver whose press does nothing, with a class-wide host request of its own.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace adkit {

/// Takes pointer presses on its object and ignores them.
class OV_ClickAD : public engine::Component {
 public:
  /// Asks the host for `ADName` without arguments; a failure writes "接口：" + ADName +
  /// "没有实现。".
  static void ShowAD(const std::string& ADName);

  void OnPointerDown(const engine::PointerEventData&) override {}
  bool TakesPointer() const override { return true; }
};

}  // namespace adkit
