// The kit's configuration asset "btnManager": three switches and the router's nine button lists
// in `ADType` order. Reading it is forgiving: a damaged or incomplete asset is reported line by
// line and the router runs with what could be read plus empty lists; the file is only written on
// an explicit request of an editing tool.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "adkit/btn_list.h"

namespace adkit {

/// The configuration asset of the button router.
class ADList {
 public:
  /// The resource name the kit loads it under.
  static constexpr const char* kResourceName = "btnManager";

  /// Carried in the asset for the editor; no behaviour depends on the three switches.
  bool 关闭Log = false;
  bool 打印按钮名字 = true;
  bool 接口Log = false;
  /// Always nine lists, one per `ADType` value in value order, each named after its member.
  std::vector<BtnList> 按钮列表;

  /// Nine empty lists and the default switches.
  ADList();

  /// The list of a category: `按钮列表[value]`.
  BtnList& List(ADType type) { return 按钮列表[static_cast<size_t>(type)]; }
  const BtnList& List(ADType type) const { return 按钮列表[static_cast<size_t>(type)]; }

  /// Reads an asset's JSON text. Every problem (damaged JSON, a missing or mistyped field, fewer
  /// or more than nine lists, a list that is not a list of names, an entry that is not a text)
  /// is appended to `problems` as one sentence; what could be read is kept, the rest is default.
  static ADList Parse(std::string_view text, std::vector<std::string>& problems);

  /// Loads the resource "btnManager" of the running engine, writing one error line per problem
  /// (a missing asset is one). Never fails: the result holds at least the nine empty lists.
  static ADList Load();
  /// The asset as the kit's components share it: the bridge and the router hold the same loaded
  /// copy, so edits made through one are seen through the other. Loaded on the first call while
  /// no holder keeps it.
  static std::shared_ptr<ADList> LoadShared();

  /// The asset as stored JSON: the switches and the nine lists, plus whatever else the read
  /// document held (unknown fields, lists after the ninth), in the document's order.
  nlohmann::ordered_json ToJson() const;
  /// `ToJson()` as the file is written: indented, or on one line when the indented text would be
  /// larger than an asset may be (a deep document grows with every level's indent).
  std::string SavedText() const;
  /// Writes `SavedText()` to `file` atomically; refused with an error line when even that is
  /// larger than an asset may be, since the kit could not read it back. When the asset had problems on reading, the old file
  /// is first copied to "<file>.damaged" (or ".damaged.N" when older copies hold that name) so
  /// nothing the kit could not read is lost. False (with an error line) when writing failed.
  bool Save(const std::filesystem::path& file) const;

 private:
  nlohmann::ordered_json document_;  // the document as read, when it was a JSON object
  bool hadProblems_ = false;
};

}  // namespace adkit
