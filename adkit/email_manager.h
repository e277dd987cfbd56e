// The customer-service mail label "QX_EmailManager": asks the host, each time it is shown,
// whether to show a support mail address, and shows the number the host answers (or hides).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {
class Text;
}

namespace adkit {

/// The mail label's component. The host answers "setEmail" to the object's current name.
class EmailManager : public engine::Component {
 public:
  /// The label that shows the address; the editor step fills it in when empty.
  engine::Ref<engine::ui::Text> EmailNum;
  /// Passed to the host as the test value; the label's number until the host sends one.
  std::string TestValue = "1234567890";
  /// The text after the mail number: an at-sign and the support mail domain (scene data).
  std::string SupportMailDomain;

  /// Asks the host "SetEmail" with the three texts, in this order.
  void SetEmail(const std::string& EmailManagerName, const std::string& SetMethod,
                const std::string& testValue);
  /// The host's answer: "-1" hides the label; any other text is the mail number to show.
  void setEmail(const std::string& value);

  /// The editor step: names the object, pins its rectangle 5 units in from the parent's top
  /// left corner and styles the label.
  void Reset() override;
  /// Asks the host again and switches off a button on the object.
  void OnEnable() override;

  const engine::ReceiverTable& hostReplies() const override;

 private:
  void ShowAD(const std::string& ADName, const std::string& SceneNodeName,
              const std::string& Method, const std::string& Value);
};

}  // namespace adkit
