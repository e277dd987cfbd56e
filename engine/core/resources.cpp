// Templates, data assets and text assets by name.
#include "engine/core/resources.h"

#include <nlohmann/json.hpp>

#include "engine/core/bounded_json.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/log.h"

namespace engine {

// Serves templates and file-based assets by name. A template is registered as a builder that runs
// on the first LoadTemplate, and its result is kept for later calls. Data and text assets are read
// afresh on each call through ReadAsset, and LoadData also checks bounds before parsing; a
// missing, refused or damaged asset comes back as nullopt. The static Resources functions forward
// to the current engine's store.
void ResourceStore::RegisterTemplate(const std::string& name, TemplateBuilder builder) {
  builders_[name] = std::move(builder);
}

GameObject* ResourceStore::LoadTemplate(const std::string& name) {
  // A built root wins over the builders, so registering a name again after its first load does not
  // change what is returned.
  if (auto it = built_.find(name); it != built_.end()) return it->second;
  auto it = builders_.find(name);
  if (it == builders_.end()) return nullptr;
  GameObject* root = it->second();
  // The result is stored even when it is null, so such a builder is not run a second time.
  built_[name] = root;
  return root;
}

namespace {
// The asset's text; nullopt when it is missing (no line) or refused (a line naming the file).
std::optional<std::string> ReadAsset(const std::filesystem::path& path) {
  std::string why;
  auto text = ReadRegularFile(path, ResourceStore::kMaxAssetBytes, why);
  // A missing file is an ordinary answer and stays silent; the test depends on the exact wording
  // ReadRegularFile puts in why.
  if (!text && why != "does not exist")
    Log::Error("asset " + path.string() + " " + why + "; it is not used");
  return text;
}
}  // namespace

std::optional<nlohmann::json> ResourceStore::LoadData(const std::string& name) const {
  if (folder_.empty()) return std::nullopt;  // no resource folder: no data assets
  auto path = DataPath(name);
  auto text = ReadAsset(path);
  if (!text) return std::nullopt;
  // The nesting is checked first: the parser and every copy of its result recurse per level.
  if (std::string problem = JsonBoundsProblem(*text, kAssetJsonBounds); !problem.empty()) {
    Log::Warning("data asset " + path.string() + " " + problem + "; it is not used");
    return std::nullopt;
  }
  // The parser throws on malformed text; catching it here lets callers treat a damaged asset like
  // an absent one.
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    Log::Warning("data asset " + path.string() + " is damaged (" + e.what() + ")");
    return std::nullopt;
  }
}

std::optional<std::string> ResourceStore::LoadText(const std::string& name) const {
  if (folder_.empty()) return std::nullopt;
  return ReadAsset(folder_ / (name + ".txt"));
}

// Reads the same file as LoadData but returns it unparsed, so neither the nesting check nor the
// parser has vetted the text.
std::optional<std::string> ResourceStore::LoadDataText(const std::string& name) const {
  if (folder_.empty()) return std::nullopt;
  return ReadAsset(DataPath(name));
}

void Resources::RegisterTemplate(const std::string& name, ResourceStore::TemplateBuilder builder) {
  Engine::Current().resources().RegisterTemplate(name, std::move(builder));
}
GameObject* Resources::LoadTemplate(const std::string& name) {
  return Engine::Current().resources().LoadTemplate(name);
}
std::optional<nlohmann::json> Resources::LoadData(const std::string& name) {
  return Engine::Current().resources().LoadData(name);
}
std::optional<std::string> Resources::LoadText(const std::string& name) {
  return Engine::Current().resources().LoadText(name);
}
std::optional<std::string> Resources::LoadDataText(const std::string& name) {
  return Engine::Current().resources().LoadDataText(name);
}
std::filesystem::path Resources::DataPath(const std::string& name) {
  return Engine::Current().resources().DataPath(name);
}

}  // namespace engine
