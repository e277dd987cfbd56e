// The preference store and its file.
#include "engine/core/store.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

PrefStore::PrefStore(fs::path file) : file_(std::move(file)) { Load(); }

void PrefStore::Load() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  std::map<std::string, Value> loaded;
  bool ok = false;
  try {
    auto json = nlohmann::json::parse(text);
    if (json.is_object()) {
      ok = true;
      for (auto& [key, v] : json.items()) {
        if (v.is_number_integer()) {
          loaded[key] = static_cast<int>(v.get<int64_t>());
        } else if (v.is_number_float()) {
          loaded[key] = v.get<float>();
        } else if (v.is_string()) {
          loaded[key] = v.get<std::string>();
        } else {
          ok = false;
          break;
        }
      }
    }
  } catch (const nlohmann::json::exception&) {
    ok = false;
  }
  if (ok) {
    values_ = std::move(loaded);
    return;
  }
  fs::path aside = file_;
  aside += ".damaged";
  std::error_code ec;
  fs::rename(file_, aside, ec);
  Log::Warning("preferences file " + file_.string() + " is damaged; kept as " + aside.string() +
               "; starting with an empty store");
}

int PrefStore::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return fallback;
}
float PrefStore::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return fallback;
}
std::string PrefStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return fallback;
}
void PrefStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  dirty_ = true;
}
void PrefStore::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  dirty_ = true;
}
void PrefStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  dirty_ = true;
}
bool PrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }
void PrefStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}
void PrefStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

bool PrefStore::Flush() {
  if (!dirty_) return true;
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  nlohmann::json json = nlohmann::json::object();
  for (auto& [key, v] : values_) {
    std::visit([&json, &key = key](auto& x) { json[key] = x; }, v);
  }
  std::string text = json.dump(1);
  text += '\n';
  if (!WriteFileAtomically(file_, text)) {
    Log::Error("could not write preferences file " + file_.string());
    return false;
  }
  dirty_ = false;
  return true;
}

fs::path PrefStore::DataFolder(const std::string& override) {
  if (!override.empty()) return override;
  if (const char* env = std::getenv("RINGFALL_DATA_DIR"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "ringfall";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "ringfall";
  return fs::path(".ringfall");
}

namespace {
PrefStore& Store() { return Engine::Current().prefs(); }
}  // namespace
int Prefs::GetInt(const std::string& k, int f) { return Store().GetInt(k, f); }
float Prefs::GetFloat(const std::string& k, float f) { return Store().GetFloat(k, f); }
std::string Prefs::GetString(const std::string& k, const std::string& f) {
  return Store().GetString(k, f);
}
void Prefs::SetInt(const std::string& k, int v) { Store().SetInt(k, v); }
void Prefs::SetFloat(const std::string& k, float v) { Store().SetFloat(k, v); }
void Prefs::SetString(const std::string& k, const std::string& v) { Store().SetString(k, v); }
bool Prefs::HasKey(const std::string& k) { return Store().HasKey(k); }
void Prefs::DeleteKey(const std::string& k) { Store().DeleteKey(k); }
void Prefs::DeleteAll() { Store().DeleteAll(); }
void Prefs::Save() { Store().Flush(); }

}  // namespace engine
