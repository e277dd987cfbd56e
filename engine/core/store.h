// The preference store: integer, float and text values by key, kept in one JSON file in the user's
// data folder. Writes replace the file atomically; the engine flushes it at the end of any frame
// that changed it and at exit. Nothing already stored is lost to a bad value, file or disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// One store, bound to a file (or to none, for pure in-memory use).
///
/// What it accepts: keys and texts of valid UTF-8, finite floats, and at most `kMaxFileBytes` of
/// file. A refused set writes one error line, stores nothing and returns false. What it keeps: a
/// value of the file that it cannot hold (an integer beyond 32 bits, a number beyond float range
/// such as 1e999, true/false/null, a list or an object) is reported once at load and written back
/// as it was written (white space between its tokens aside) until the game writes or deletes that
/// key; reading it gives the fallback, with a line. Kept values never stop the store's own from
/// being saved: when they are what takes the file past its limit, the whole file is copied aside
/// (like a damaged one) with one line and the store goes on without them.
///
/// What it never does: follow a symbolic link or wait on a special file where its file should
/// be (either is set aside like a damaged file), or write through a link (see
/// `WriteFileAtomically`).
class PrefStore {
 public:
  using Value = std::variant<int, float, std::string>;

  /// The largest file the store reads or writes (1 MiB). A larger file counts as damaged; a set
  /// that would grow the store past it is refused.
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;
  /// Stores at least this large are written by a background thread, off the frame.
  static constexpr size_t kBackgroundWriteBytes = size_t{64} << 10;
  /// After a failed end-of-frame write, this many end-of-frame flushes pass before the next try.
  static constexpr int kRetryFrames = 30;

  /// An in-memory store bound to no file.
  PrefStore();
  /// Binds to `file` and loads it. A missing file is an empty store. A damaged one is renamed
  /// aside (its name plus ".damaged", or ".damaged.N" when older damaged copies hold that
  /// name: none is replaced), reported in one warning line, and the store starts empty;
  /// when it cannot be moved aside, or cannot be read at all, that is reported, the store starts
  /// empty and never writes over the file.
  explicit PrefStore(std::filesystem::path file);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  /// The stored value, or `fallback` when the key is absent or holds another kind (the latter
  /// writes one warning line per key).
  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.f) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  /// Stores a value; false (with an error line, nothing changed) for a key or text that is not
  /// valid UTF-8, a float that is not finite, or a store that would grow past `kMaxFileBytes`.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);
  /// Whether the key is stored (also when it holds a value the store only keeps).
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  /// The values the store holds as integers, floats or texts.
  const std::map<std::string, Value>& values() const { return values_; }
  /// Values of the file kept as they were (key to their JSON text) because the store cannot hold
  /// them; written back unchanged.
  const std::map<std::string, std::string>& keptValues() const { return kept_; }
  bool dirty() const { return dirty_; }
  const std::filesystem::path& file() const { return file_; }
  /// False when the file exists but could not be read or moved aside: it is never written over.
  bool writable() const { return !blocked_; }
  /// True while the last write failed (or changes cannot be written at all), i.e. the file does
  /// not hold what the store holds.
  bool saveFailed() const { return failing_ || (blocked_ && dirty_); }

  /// Drops the changes not yet written and writes nothing from now on, so the file keeps what it
  /// holds: for a process that stops before it starts (a refused setting on its command line).
  void Abandon();

  /// Writes the file now if anything changed, waiting for a background write first. Returns
  /// false (and logs when writing starts failing) if it could not.
  bool Flush();
  /// The end-of-frame flush: small stores are written at once, large ones handed to the
  /// background writer; after a failure, retries are spaced `kRetryFrames` apart. One line
  /// when writing starts failing, one when it works again.
  void FrameFlush();

  /// Whether `text` is valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
  static bool IsValidText(std::string_view text);

  /// The folder for the game's data: `override` if given, else $RINGFALL_DATA_DIR, else
  /// $XDG_DATA_HOME/<folderName>, else ~/.local/share/<folderName>; empty when none applies (no
  /// folder name, or no home).
  static std::filesystem::path DataFolder(const std::string& folderName,
                                          const std::string& override = "");
  static constexpr const char* kFileName = "prefs.json";

 private:
  void Load();
  void Block(const std::string& why);
  bool Accepts(const std::string& key, size_t newEntryBytes);
  void Store(const std::string& key, Value value, size_t entryBytes);
  void Forget(const std::string& key);
  std::string Text() const;
  std::optional<std::string> Serialize();
  bool SetKeptAside(const std::string& when);
  void ReportWrite(bool ok, int error);
  void CollectBackgroundResult(bool wait);
  template <class T>
  T Read(const std::string& key, const T& fallback, const char* kind) const;

  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  std::map<std::string, std::string> kept_;
  std::map<std::string, size_t> entryBytes_;  // upper bound of each entry's bytes in the file
  size_t totalBytes_ = 4;                     // the braces and the last newline
  bool dirty_ = false;
  bool blocked_ = false;
  bool failing_ = false;
  bool keptAsideFailed_ = false;
  int retryWait_ = 0;
  mutable std::set<std::string> warned_;

  struct Writer;
  std::unique_ptr<Writer> writer_;  // the background writer, made on the first large write
};

/// The running engine's store.
class Prefs {
 public:
  static int GetInt(const std::string& key, int fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0.f);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static bool SetInt(const std::string& key, int value);
  static bool SetFloat(const std::string& key, float value);
  static bool SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  /// Writes the file now; false when it could not be written.
  static bool Save();
};

}  // namespace engine
