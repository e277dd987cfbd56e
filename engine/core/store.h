// The preference store: integer, float and text values by key, kept in one JSON file in the user's
// data folder. Writes replace the file atomically; the engine flushes it at the end of any frame
// that changed it and at exit.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

/// One store, bound to a file (or to none, for pure in-memory use).
class PrefStore {
 public:
  using Value = std::variant<int, float, std::string>;

  PrefStore() = default;
  /// Binds to `file` and loads it. A missing file is an empty store; a damaged one is renamed
  /// aside (its name plus ".damaged"), reported in one warning line, and the store starts empty.
  explicit PrefStore(std::filesystem::path file);

  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.f) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  const std::map<std::string, Value>& values() const { return values_; }
  bool dirty() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }
  /// Writes the file now if anything changed. Returns false (and logs) if it could not.
  bool Flush();

  /// The folder for the game's data: `override` if given, else $RINGFALL_DATA_DIR, else
  /// $XDG_DATA_HOME/ringfall, else ~/.local/share/ringfall.
  static std::filesystem::path DataFolder(const std::string& override = "");
  static constexpr const char* kFileName = "prefs.json";

 private:
  void Load();
  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

/// The running engine's store.
class Prefs {
 public:
  static int GetInt(const std::string& key, int fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0.f);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  /// Writes the file now.
  static void Save();
};

}  // namespace engine
