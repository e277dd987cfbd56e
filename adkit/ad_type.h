// The kit's enumerations: `ADType`, the button-list categories of the router (the value is the
// list's position in the "btnManager" asset), and `ADClass`, the ad kinds of the press trigger.
#pragma once

#include <cstdint>
#include <string_view>

namespace adkit {

/// A category of the router's button lists. The value is the position of its list in the asset.
enum class ADType : int32_t {
  OV都弹广告按钮 = 0,  ///< "ShowOPPO", then "ShowVIVO"
  OPPO广告的按钮 = 1,  ///< "ShowOPPO"
  VIVO广告的按钮 = 2,  ///< "ShowVIVO"
  测试原生的按钮 = 3,  ///< "ShowTestNative"
  测试插屏的按钮 = 4,  ///< "ShowTestChaPing"
  游戏操作的按钮 = 5,  ///< "ShowADOnPlay"; classification stops
  激励广告的按钮 = 6,  ///< no request; classification stops
  不接广告的按钮 = 7,  ///< no request; classification stops
  更新列表的按钮 = 8,  ///< refresh the router's control list after 1 second
};

/// The number of `ADType` categories (and of button lists the asset must hold).
inline constexpr int kADTypeCount = 9;

/// The member's name as text, e.g. "OPPO广告的按钮"; empty for a value outside the enumeration.
std::string_view ADTypeName(ADType type);

/// An ad kind of the press trigger `ClickAD`; its host request is the member's name as text.
enum class ADClass : int32_t {
  ShowTestNative = 0,
  ShowTestTable = 1,
  ShowADOnPlay = 2,
  ShowADOnAnyWhere = 3,
  ShowOPPO = 4,
  ShowVIVO = 5,
  ShowOV = 6,
};

/// The member's name as text, e.g. "ShowOV"; empty for a value outside the enumeration.
std::string_view ADClassName(ADClass kind);

}  // namespace adkit
