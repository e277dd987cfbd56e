// The account log-out button "QX_LogOutButton": a click asks the host to clear the game's
// package data; the host answers "CleanPackageCallBack" when the game has data of its own to clear.
#pragma once

#include "engine/core/component.h"

namespace adkit {

/// The log-out button's component.
class CleanPackageData : public engine::Component {
 public:
  /// The object's fixed name.
  static constexpr const char* LogOutButton_Name = "QX_LogOutButton";

  /// Asks the host for "CleanPackageData"; when that fails, logs the answer the host is to send.
  void CleanAndroidPackageData();
  /// The host's answer; the game keeps no data of its own to clear here.
  void CleanPackageCallBack() {}

  /// The editor step: names the object "QX_LogOutButton" and labels it "注销账号".
  void Reset() override;
  /// A click (press and release over the button) asks the host.
  void OnPointerClick(const engine::PointerEventData&) override { CleanAndroidPackageData(); }
  bool TakesPointer() const override { return true; }

  const engine::ReceiverTable& hostReplies() const override;
};

}  // namespace adkit
