// Templates, data assets and text assets by name.
#include "engine/core/resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

void ResourceStore::RegisterTemplate(const std::string& name, TemplateBuilder builder) {
  builders_[name] = std::move(builder);
}

GameObject* ResourceStore::LoadTemplate(const std::string& name) {
  if (auto it = built_.find(name); it != built_.end()) return it->second;
  auto it = builders_.find(name);
  if (it == builders_.end()) return nullptr;
  GameObject* root = it->second();
  built_[name] = root;
  return root;
}

std::optional<nlohmann::json> ResourceStore::LoadData(const std::string& name) const {
  if (folder_.empty()) return std::nullopt;  // no resource folder: no data assets
  auto path = folder_ / (name + ".json");
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    Log::Warning("data asset " + path.string() + " is damaged (" + e.what() + ")");
    return std::nullopt;
  }
}

namespace {
std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}
}  // namespace

std::optional<std::string> ResourceStore::LoadText(const std::string& name) const {
  if (folder_.empty()) return std::nullopt;
  return ReadWhole(folder_ / (name + ".txt"));
}

std::optional<std::string> ResourceStore::LoadDataText(const std::string& name) const {
  if (folder_.empty()) return std::nullopt;
  return ReadWhole(DataPath(name));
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
