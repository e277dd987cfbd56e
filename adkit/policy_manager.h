// The privacy-policy button "QX_PolicyManager": asks the host, each time it is shown, whether to
// stay visible, and asks the host to open the privacy-policy page when pressed.
#pragma once

#include <string>

#include "adkit/service_button.h"

namespace adkit {

/// The privacy-policy button's component. The host answers "setPolicy" to the object's current
/// name.
class PolicyManager : public ServiceButton {
 public:
  PolicyManager() = default;
  PolicyManager(const PolicyManager&) = default;

  /// Asks the host for "Policy" with no arguments.
  void Policy();
  /// Asks the host "SetPolicy" with the three texts, in this order.
  void SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod,
                 const std::string& testValue);
  /// The host's answer: "-1" hides the button; any other text changes nothing.
  void setPolicy(const std::string& value);

  /// The editor step: names the object "QX_PolicyManager" and labels it "隐私政策".
  void Reset() override { SetUp(); }
  /// Asks the host whether the button stays visible.
  void OnEnable() override;
  /// A press asks the host to open the page.
  void OnPointerDown(const engine::PointerEventData&) override { Policy(); }

  const engine::ReceiverTable& receivers() const override;
  const engine::ReceiverTable& hostReplies() const override;

 protected:
  const Names& names() const override;
};

}  // namespace adkit
