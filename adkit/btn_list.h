// One named list of button names of the router's configuration asset: the scene-object names of
// the controls in one `ADType` category.
#pragma once

#include <string>
#include <vector>

#include "adkit/ad_type.h"

namespace adkit {

/// The controls of one category, by object name. Names compare exactly and case-sensitively.
class BtnList {
 public:
  /// The category member's name (e.g. "OPPO广告的按钮"), stored in the asset.
  std::string name;

  /// An empty list of category `ListName`, named after the member.
  explicit BtnList(ADType ListName);

  /// Whether `btn_name` is in the list (exact text equality).
  bool Contains(const std::string& btn_name) const;
  /// Appends `btn_name`; the list itself does not refuse duplicates.
  void Add(const std::string& btn_name);
  /// Removes the first entry equal to `btn_name`, if any.
  void Remove(const std::string& btn_name);
  /// The category.
  ADType adType() const { return m_adType; }

  /// The names in list order (what the asset stores as "按钮列表").
  const std::vector<std::string>& buttons() const { return 按钮列表; }

 private:
  ADType m_adType;
  std::vector<std::string> 按钮列表;
};

}  // namespace adkit
