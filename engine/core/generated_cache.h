// Things that are expensive to make and the same on every start (painted pictures, synthesised
// sounds), kept as files in the cache folder so that a later start loads them instead of making
// them again. Each entry is keyed by a name and the version of the code that made it: a new
// version makes and stores it afresh. Entries are written atomically; a damaged one (short,
// of another format or failing its checksum) is reported, made again and replaced.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

/// One folder of generated entries; a value type (copies use the same folder).
class GeneratedCache {
 public:
  /// `folder` empty: nothing is kept, every entry is made each time it is asked for.
  explicit GeneratedCache(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}
  /// The cache of the current engine: "generated" in `Engine::cacheFolder()` (none without an
  /// engine or a cache folder).
  static GeneratedCache OfCurrentEngine();

  /// The stored bytes of `key` made by `version`; nothing when there is no entry, it was made by
  /// another version, or it is damaged (reported in a warning line and removed). `key` is a
  /// plain name of letters, digits, '_' and '-'; any other is refused with an error line.
  std::optional<std::vector<uint8_t>> Load(std::string_view key, uint32_t version) const;
  /// Stores `bytes` for `key` and `version`, replacing what was there; false when it could not
  /// be written (the entry is then simply made again next time).
  bool Store(std::string_view key, uint32_t version, std::span<const uint8_t> bytes) const;
  /// Stores `bytes` for `key` and `version` on the background writer (file_write.h) and returns
  /// at once; a later Load or Store of that key (in any cache object) waits for it. A write that
  /// fails is reported in a warning line from the writer's thread.
  void StoreInBackground(std::string_view key, uint32_t version,
                         std::span<const uint8_t> bytes) const;
  /// Waits until every entry (every background write) handed over so far is written; an
  /// engine's end does.
  static void FinishStores();
  /// Any payload size is taken.
  static constexpr size_t kAnySize = ~size_t(0);
  /// Load, else `make` and store what it made in the background (StoreInBackground). With
  /// `expectedBytes`, a stored entry of another size counts as damaged.
  std::vector<uint8_t> LoadOrMake(std::string_view key, uint32_t version,
                                  const std::function<std::vector<uint8_t>()>& make,
                                  size_t expectedBytes = kAnySize) const;

  const std::filesystem::path& folder() const { return folder_; }
  /// The file that holds `key` (empty without a folder or for a refused key).
  std::filesystem::path FileOf(std::string_view key) const;

  /// Process-wide counts, for tests and the figures: entries loaded, made (by LoadOrMake), and
  /// found damaged.
  static int loads() { return loads_; }
  static int makes() { return makes_; }
  static int damaged() { return damaged_; }

 private:
  std::filesystem::path folder_;
  static inline std::atomic<int> loads_{0}, makes_{0}, damaged_{0};
};

}  // namespace engine
