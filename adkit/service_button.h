// The shared behaviour of the host-driven service buttons (more games, privacy policy): a fixed
// object name the host answers to, a request when shown whether to stay visible, an answer that
// hides on "-1", and a host request on a pointer press.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace adkit {

/// Base of `MoreGameManager` and `PolicyManager`; the subclass gives its names and texts.
class ServiceButton : public engine::Component {
 public:
  /// Passed to the host as the test value.
  std::string TestValue = "1";
  /// Scene data that no operation reads or writes.
  bool FirstEnable = false;

  bool TakesPointer() const override { return true; }

 protected:
  struct Names {
    const char* objectName;   // "QX_MoreGameManager"
    const char* readyLine;    // logged by the editor step
    const char* renamedLine;  // logged when the editor step renames the object
    const char* labelText;    // the button's label
    const char* labelLine;    // logged when the label is set
  };
  ServiceButton() = default;
  ServiceButton(const ServiceButton&) = default;
  virtual const Names& names() const = 0;

  /// The editor step: logs, renames the object to its fixed name and sets the label.
  void SetUp();
  /// The host's answer: "-1" hides the object; anything else changes nothing.
  void Answer(const std::string& value);
  /// Host requests with their own failure lines.
  void ShowAD(const std::string& ADName);
  void ShowAD(const std::string& ADName, const std::string& SceneNodeName,
              const std::string& Method, const std::string& Value);
};

}  // namespace adkit
