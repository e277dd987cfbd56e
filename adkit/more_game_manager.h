// The more-games button "QX_MoreGameManager": asks the host, each time it is shown, whether to stay
// visible, and asks the host to open the more-games page when pressed.
#pragma once

#include <string>

#include "adkit/service_button.h"

namespace adkit {

/// The more-games button's component. The host answers "setMoreGame" to the object's current name.
class MoreGameManager : public ServiceButton {
 public:
  MoreGameManager() = default;
  MoreGameManager(const MoreGameManager&) = default;

  /// Asks the host for "MoreGame" with no arguments.
  void MoreGame();
  /// Asks the host "SetMoreGame" with the three texts, in this order.
  void SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod,
                   const std::string& testValue);
  /// The host's answer: "-1" hides the button; any other text changes nothing.
  void setMoreGame(const std::string& value);

  /// The editor step: names the object "QX_MoreGameManager" and labels it "更多精彩".
  void Reset() override { SetUp(); }
  /// Asks the host whether the button stays visible.
  void OnEnable() override;
  /// A press asks the host to open the page.
  void OnPointerDown(const engine::PointerEventData&) override { MoreGame(); }

  const engine::ReceiverTable& receivers() const override;
  const engine::ReceiverTable& hostReplies() const override;

 protected:
  const Names& names() const override;
};

}  // namespace adkit
