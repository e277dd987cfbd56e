// Press bookkeeping in front of the simulated native-ad panel.
#include "adkit/ad_tools.h"

#include <algorithm>

#include "adkit/native_test_manager.h"

namespace adkit {

// Keeps the list of open presses behind the test panel. PressButton and PressButtonFinish both run
// InitTools on first use, which clears the list, so names put there before the first call are
// dropped.
void ADTools::InitTools() {
  pressedBtnName.clear();
  _isInited = true;
}

void ADTools::PressButton(const std::string& _name) {
  if (!_isInited) InitTools();
  if (std::find(pressedBtnName.begin(), pressedBtnName.end(), _name) != pressedBtnName.end())
    return;
  // Recorded before the panel opens, so a press of the same name made during that call returns
  // early.
  pressedBtnName.push_back(_name);
  NativeTestManager::ShowTestNative("触发弹窗的对象名称为：" + _name);
}

void ADTools::PressButton() { PressButton("UnKnowObject"); }

void ADTools::PressButtonFinish(const std::string& _name) {
  if (!_isInited) InitTools();
  auto it = std::find(pressedBtnName.begin(), pressedBtnName.end(), _name);
  if (it != pressedBtnName.end()) pressedBtnName.erase(it);
}

void ADTools::PressButtonFinish() { PressButtonFinish("UnKnowObject"); }

}  // namespace adkit
