// Reading and writing the "btnManager" asset, with one reported sentence per problem.
#include "adkit/ad_list.h"

#include <system_error>

#include "engine/core/bounded_json.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace adkit {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kSwitches[] = {"关闭Log", "打印按钮名字", "接口Log"};
constexpr const char* kLists = "按钮列表";

std::string ListLabel(size_t index) {
  return "list " + std::to_string(index) + " (" +
         std::string(ADTypeName(static_cast<ADType>(index))) + ")";
}

}  // namespace

ADList::ADList() {
  按钮列表.reserve(kADTypeCount);
  for (int i = 0; i < kADTypeCount; ++i) 按钮列表.emplace_back(static_cast<ADType>(i));
}

ADList ADList::Parse(std::string_view text, std::vector<std::string>& problems) {
  ADList list;
  const size_t before = problems.size();
  // Size and nesting first: the parser, and every copy of the document made for saving, recurse
  // once per level.
  if (std::string beyond = engine::JsonBoundsProblem(text, engine::ResourceStore::kAssetJsonBounds);
      !beyond.empty()) {
    problems.push_back("the asset " + beyond + "; all nine lists are empty");
    list.hadProblems_ = true;
    return list;
  }
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    problems.push_back(std::string("damaged JSON (") + e.what() + ")");
    list.hadProblems_ = true;
    return list;
  }
  if (!doc.is_object()) {
    problems.push_back("the asset is not a JSON object");
    list.hadProblems_ = true;
    return list;
  }

  bool* switches[] = {&list.关闭Log, &list.打印按钮名字, &list.接口Log};
  for (size_t i = 0; i < 3; ++i) {
    auto it = doc.find(kSwitches[i]);
    if (it == doc.end()) continue;  // an older asset without the switch: the default holds
    if (it->is_boolean()) {
      *switches[i] = it->get<bool>();
    } else {
      problems.push_back(std::string("\"") + kSwitches[i] +
                         "\" is not true or false; the default is used");
    }
  }

  auto lists = doc.find(kLists);
  if (lists == doc.end()) {
    problems.push_back(std::string("\"") + kLists + "\" is missing; all nine lists are empty");
  } else if (!lists->is_array()) {
    problems.push_back(std::string("\"") + kLists + "\" is not a list; all nine lists are empty");
  } else {
    const size_t count = lists->size();
    if (count < static_cast<size_t>(kADTypeCount)) {
      problems.push_back(std::string("\"") + kLists + "\" holds " + std::to_string(count) +
                         " lists, nine expected; the missing ones are empty");
    } else if (count > static_cast<size_t>(kADTypeCount)) {
      problems.push_back(std::string("\"") + kLists + "\" holds " + std::to_string(count) +
                         " lists, nine expected; the lists after the ninth are not used");
    }
    for (size_t i = 0; i < count && i < static_cast<size_t>(kADTypeCount); ++i) {
      const Json& entry = (*lists)[i];
      // A list stored without its names is an empty one; anything else in their place is not.
      const Json* names = nullptr;
      bool readable = entry.is_object();
      if (readable) {
        auto n = entry.find(kLists);
        if (n != entry.end()) {
          readable = n->is_array();
          names = &*n;
        }
      }
      if (!readable) {
        problems.push_back(ListLabel(i) + " holds no list of names; it is used empty");
        continue;
      }
      if (!names) continue;
      BtnList& target = list.按钮列表[i];
      for (size_t k = 0; k < names->size(); ++k) {
        const Json& name = (*names)[k];
        if (name.is_string()) {
          target.Add(name.get<std::string>());
        } else {
          problems.push_back(ListLabel(i) + " entry " + std::to_string(k) +
                             " is not a text; it is skipped");
        }
      }
    }
  }
  list.document_ = std::move(doc);
  list.hadProblems_ = problems.size() != before;
  return list;
}

ADList ADList::Load() {
  auto text = engine::Resources::LoadDataText(kResourceName);
  if (!text) {
    // A file that is there but refused has had its own line.
    engine::Log::Error(std::string(kResourceName) +
                       ": the asset is missing or was refused; the button router runs with nine "
                       "empty lists");
    ADList list;
    return list;
  }
  std::vector<std::string> problems;
  ADList list = Parse(*text, problems);
  // A file beyond the bounds is named: it is the one to look at.
  const bool beyond =
      !engine::JsonBoundsProblem(*text, engine::ResourceStore::kAssetJsonBounds).empty();
  const std::string prefix =
      std::string(kResourceName) +
      (beyond ? " (" + engine::Resources::DataPath(kResourceName).string() + ")" : "") + ": ";
  for (auto& p : problems) engine::Log::Error(prefix + p);
  return list;
}

std::shared_ptr<ADList> ADList::LoadShared() {
  // One loaded copy while anyone holds it, as a resource loaded by name is one object.
  static std::weak_ptr<ADList> shared;
  if (auto held = shared.lock()) return held;
  auto loaded = std::make_shared<ADList>(Load());
  shared = loaded;
  return loaded;
}

nlohmann::ordered_json ADList::ToJson() const {
  Json out = document_.is_object() ? document_ : Json::object();
  out[kSwitches[0]] = 关闭Log;
  out[kSwitches[1]] = 打印按钮名字;
  out[kSwitches[2]] = 接口Log;
  Json lists = Json::array();
  for (const BtnList& l : 按钮列表) lists.push_back({{"name", l.name}, {kLists, l.buttons()}});
  // Lists after the ninth were not used but are kept as they were read.
  if (auto old = document_.find(kLists); old != document_.end() && old->is_array())
    for (size_t i = static_cast<size_t>(kADTypeCount); i < old->size(); ++i)
      lists.push_back((*old)[i]);
  out[kLists] = std::move(lists);
  return out;
}

std::string ADList::SavedText() const {
  const Json json = ToJson();
  std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  if (text.size() > engine::ResourceStore::kMaxAssetBytes)
    text = json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  return text;
}

bool ADList::Save(const std::filesystem::path& file) const {
  // Checked before anything is touched: a file the kit could not read back is never written.
  const std::string text = SavedText();
  if (text.size() > engine::ResourceStore::kMaxAssetBytes) {
    engine::Log::Error("btnManager: the lists are not saved: " + std::to_string(text.size()) +
                       " bytes is more than an asset may be, and the kit could not read it back");
    return false;
  }
  std::error_code ec;
  if (hadProblems_ && std::filesystem::exists(file, ec)) {
    // An older damaged copy is never replaced: the next free name is used.
    const std::filesystem::path aside = engine::AsideName(file);
    if (aside.empty()) {
      engine::Log::Error("btnManager: could not keep the damaged asset aside (" + file.string() +
                         ".damaged and its 999 numbered names are taken); the lists are not saved");
      return false;
    }
    if (!std::filesystem::copy_file(file, aside, ec)) {
      engine::Log::Error("btnManager: could not keep the damaged asset aside as " + aside.string() +
                         " (" + ec.message() + "); the lists are not saved");
      return false;
    }
  }
  if (!engine::WriteFileAtomically(file, text)) {
    engine::Log::Error("btnManager: could not write " + file.string());
    return false;
  }
  return true;
}

}  // namespace adkit
