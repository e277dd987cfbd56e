// Names of the kit's enumeration members, as the asset and the host know them.
#include "adkit/ad_type.h"

#include <array>

namespace adkit {

// Turns enumeration values into names by using the value as an index into a fixed table, so each
// table must keep the order of its enumeration. The returned views point at string literals and
// stay valid for the whole run.
std::string_view ADTypeName(ADType type) {
  static constexpr std::array<std::string_view, kADTypeCount> kNames = {
      "OV都弹广告按钮", "OPPO广告的按钮", "VIVO广告的按钮", "测试原生的按钮", "测试插屏的按钮",
      "游戏操作的按钮", "激励广告的按钮", "不接广告的按钮", "更新列表的按钮"};
  // A signed index lets one range check refuse both -1 and 9.
  auto i = static_cast<int32_t>(type);
  return i >= 0 && i < kADTypeCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

std::string_view ADClassName(ADClass kind) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "ShowTestNative", "ShowTestTable", "ShowADOnPlay", "ShowADOnAnyWhere",
      "ShowOPPO",       "ShowVIVO",      "ShowOV"};
  auto i = static_cast<int32_t>(kind);
  return i >= 0 && i < static_cast<int32_t>(kNames.size()) ? kNames[static_cast<size_t>(i)]
                                                           : std::string_view();
}

}  // namespace adkit
