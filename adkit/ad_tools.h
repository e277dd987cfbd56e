// Press bookkeeping for test builds: names whose press is open, each opening the simulated
// native-ad panel once until its press is finished.
#pragma once

#include <string>
#include <vector>

namespace adkit {

/// Class-wide press bookkeeping; nothing in the game calls it, it is offered to test code.
class ADTools {
 public:
  ADTools() = delete;

  /// The names whose press is open.
  static inline std::vector<std::string> pressedBtnName;

  /// Opens the simulated native-ad panel with "触发弹窗的对象名称为：" + `_name`, unless a press
  /// of that name is already open; records the name as open.
  static void PressButton(const std::string& _name);
  /// `PressButton("UnKnowObject")`.
  static void PressButton();
  /// Closes the press of `_name`, so its next press opens the panel again.
  static void PressButtonFinish(const std::string& _name);
  /// `PressButtonFinish("UnKnowObject")`.
  static void PressButtonFinish();

 private:
  static void InitTools();
  static inline bool _isInited = false;
};

}  // namespace adkit
