// Resources by name: templates (object hierarchies built by content code and kept in no scene),
// data assets (JSON files) and text assets (text files) under the resource folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "engine/core/bounded_json.h"

namespace engine {

class GameObject;

/// The resources of one engine.
class ResourceStore {
 public:
  /// A template builder makes its root with `GameObject::CreateTemplate(name)` and returns it.
  using TemplateBuilder = std::function<GameObject*()>;

  void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& folder() const { return folder_; }
  void RegisterTemplate(const std::string& name, TemplateBuilder builder);
  /// The template root of that name, built on first use; nullptr when none is registered.
  GameObject* LoadTemplate(const std::string& name);
  /// Every asset read is at most this large and a regular file (a pipe or device is never read
  /// from); another is refused with an error line naming it, as if missing.
  static constexpr size_t kMaxAssetBytes = size_t{1} << 20;
  /// How large and deep a data asset's JSON may be (the parser and every copy of its result
  /// recurse once per level).
  static constexpr JsonBounds kAssetJsonBounds{kMaxAssetBytes, 64};

  /// The JSON of "<folder>/<name>.json"; nullopt (with a warning) when missing, damaged or
  /// beyond `kAssetJsonBounds`.
  std::optional<nlohmann::json> LoadData(const std::string& name) const;
  /// The text of "<folder>/<name>.txt"; nullopt when missing.
  std::optional<std::string> LoadText(const std::string& name) const;
  /// The unparsed text of the data asset "<folder>/<name>.json", for callers that read it with
  /// their own rules and report damage themselves (checking `kAssetJsonBounds` first); nullopt
  /// (and no log line) when missing.
  std::optional<std::string> LoadDataText(const std::string& name) const;
  /// Where the data asset `name` lives ("<folder>/<name>.json"), for editing tools that write it.
  std::filesystem::path DataPath(const std::string& name) const {
    return folder_ / (name + ".json");
  }

 private:
  std::filesystem::path folder_;
  std::map<std::string, TemplateBuilder> builders_;
  std::map<std::string, GameObject*> built_;
};

/// The running engine's resources.
class Resources {
 public:
  static void RegisterTemplate(const std::string& name, ResourceStore::TemplateBuilder builder);
  static GameObject* LoadTemplate(const std::string& name);
  static std::optional<nlohmann::json> LoadData(const std::string& name);
  static std::optional<std::string> LoadText(const std::string& name);
  static std::optional<std::string> LoadDataText(const std::string& name);
  static std::filesystem::path DataPath(const std::string& name);
};

}  // namespace engine
