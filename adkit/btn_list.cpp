// A category's button names: exact look-up, append and removal of the first match.
#include "adkit/btn_list.h"

#include <algorithm>

namespace adkit {

BtnList::BtnList(ADType ListName) : name(ADTypeName(ListName)), m_adType(ListName) {}

bool BtnList::Contains(const std::string& btn_name) const {
  return std::find(按钮列表.begin(), 按钮列表.end(), btn_name) != 按钮列表.end();
}

void BtnList::Add(const std::string& btn_name) { 按钮列表.push_back(btn_name); }

void BtnList::Remove(const std::string& btn_name) {
  auto it = std::find(按钮列表.begin(), 按钮列表.end(), btn_name);
  if (it != 按钮列表.end()) 按钮列表.erase(it);
}

}  // namespace adkit
