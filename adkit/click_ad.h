// The press trigger: counts pointer presses on its object and, once a set number has passed,
// asks the host for the ad kind chosen in the component.
#pragma once

#include <cstdint>

#include "adkit/ad_type.h"
#include "engine/core/component.h"

namespace adkit {

/// Requests `_adtype` (the member's name is the host method) on every press after
/// `弹出广告的点击次数` presses have passed without one; the count starts over after each request.
class ClickAD : public engine::Component {
 public:
  ClickAD() = default;
  /// A copy keeps the settings; its press count starts at 0.
  ClickAD(const ClickAD& other)
      : Component(other), _adtype(other._adtype), 弹出广告的点击次数(other.弹出广告的点击次数) {}

  /// The ad kind to request.
  ADClass _adtype = ADClass::ShowADOnAnyWhere;
  /// Presses that pass without an advertisement before one is requested.
  int32_t 弹出广告的点击次数 = 0;

  /// Asks the host for the method named after `_adtype`'s member, without arguments. A failure
  /// is ignored and leaves no line.
  void ShowAD();
  /// Presses counted since the last request.
  int32_t clickTime() const { return ClickTime; }

  void OnPointerDown(const engine::PointerEventData&) override;
  bool TakesPointer() const override { return true; }

 private:
  int32_t ClickTime = 0;
};

}  // namespace adkit
