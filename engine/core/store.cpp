// The preference store and its file: loading with every failure told apart, refusing what the
// file could not hold, keeping what the store cannot hold, and writing without losing anything.
#include "engine/core/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

// Writes whole files on its own thread, one at a time; a newer text replaces one not yet begun.
struct PrefStore::Writer {
  explicit Writer(fs::path f) : file(std::move(f)), thread([this] { Loop(); }) {}
  ~Writer() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_all();
    thread.join();
  }
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || job.has_value(); });
      if (!job) return;
      std::string text = std::move(*job);
      job.reset();
      busy = true;
      lock.unlock();
      errno = 0;
      bool ok = WriteFileAtomically(file, text);
      int error = ok ? 0 : (errno ? errno : EIO);
      lock.lock();
      busy = false;
      result = error;
      idle.notify_all();
    }
  }

  fs::path file;
  std::mutex mutex;
  std::condition_variable wake, idle;
  std::optional<std::string> job;
  std::optional<int> result;  // errno of the last finished write, 0 for success
  bool busy = false;
  bool stop = false;
  std::thread thread;  // last: starts once the rest is set up
};

namespace {
constexpr size_t kIntBytes = 11;    // "-2147483648"
constexpr size_t kFloatBytes = 25;  // "-1.1754943508222875e-38" and some room
constexpr size_t kMaxLoadLines = 5;
constexpr int kMaxDepth = 64;  // lists and objects inside each other, at most

// How deeply lists and objects nest in a JSON text (texts skipped), to refuse what a recursive
// reader or writer could not handle before parsing it.
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inText = false, escaped = false;
  for (char c : text) {
    if (inText) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inText = false;
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The bytes a text takes as a JSON string, at most (control characters as \u00XX).
size_t JsonTextBytes(std::string_view s) {
  size_t n = 2;
  for (unsigned char c : s) n += (c == '"' || c == '\\') ? 2 : (c < 0x20 ? 6 : 1);
  return n;
}
// The bytes of one entry of the written file, at most: ` "key": value,\n`.
size_t EntryBytes(const std::string& key, size_t valueBytes) {
  return 1 + JsonTextBytes(key) + 2 + valueBytes + 2;
}
size_t ValueBytes(const PrefStore::Value& v) {
  if (std::holds_alternative<int>(v)) return kIntBytes;
  if (std::holds_alternative<float>(v)) return kFloatBytes;
  return JsonTextBytes(std::get<std::string>(v));
}

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

std::string MiB(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Keys and texts as they may appear in a log line: invalid bytes as \xNN.
std::string Printable(std::string_view s) {
  std::string out;
  static const char* kHex = "0123456789abcdef";
  bool valid = PrefStore::IsValidText(s);
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f || (!valid && c >= 0x80)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
}  // namespace

PrefStore::PrefStore() = default;
PrefStore::PrefStore(fs::path file) : file_(std::move(file)) { Load(); }

PrefStore::~PrefStore() { writer_.reset(); }

bool PrefStore::IsValidText(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) {
      extra = 1;
      cp = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2;
      cp = c & 0x0fu;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3;
      cp = c & 0x07u;
    } else {
      return false;  // a continuation byte first, an overlong lead (c0, c1) or past f4
    }
    if (n - i - 1 < static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3fu);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)))
      return false;                                  // overlong or past the last code point
    if (cp >= 0xd800 && cp <= 0xdfff) return false;  // surrogates are not characters
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

void PrefStore::Block(const std::string& why) {
  blocked_ = true;
  Log::Error("preferences file " + file_.string() + " " + why +
             "; it is left as it is and this run will not write over it; starting with an empty "
             "store");
}

void PrefStore::Load() {
  int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file is an empty store; anything else may hide values we must not lose.
    if (errno == ENOENT) return;
    Block(std::string("cannot be read (") + std::strerror(errno) + ")");
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = errno;
    ::close(fd);
    Block(std::string("cannot be read (") +
          (S_ISDIR(st.st_mode) ? "it is a folder" : std::strerror(error)) + ")");
    return;
  }
  std::string text;
  std::string damage;
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    damage = "is larger than the " + MiB(kMaxFileBytes) + " a store may hold";
  } else {
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
      if (got == text.size()) text.resize(got + 4096);  // the file may have grown
      ssize_t r = ::read(fd, text.data() + got, text.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        int error = errno;
        ::close(fd);
        Block(std::string("cannot be read (") + std::strerror(error) + ")");
        return;
      }
      if (r == 0) break;
      got += static_cast<size_t>(r);
      if (got > kMaxFileBytes) break;
    }
    text.resize(got);
    if (got > kMaxFileBytes)
      damage = "is larger than the " + MiB(kMaxFileBytes) + " a store may hold";
  }
  ::close(fd);

  std::map<std::string, Value> loaded;
  std::map<std::string, std::string> kept;
  std::vector<std::string> keptLines;
  if (damage.empty() && NestingDepth(text) > kMaxDepth)
    damage = "is damaged (nested more than " + std::to_string(kMaxDepth) + " deep)";
  if (damage.empty()) {
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
      damage = "is damaged (not JSON)";
    } else if (!json.is_object()) {
      damage = "is damaged (not a JSON object)";
    } else {
      for (auto& [key, v] : json.items()) {
        std::string why;
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) {
          why = "is not a 32-bit integer";
        } else if (v.is_number_integer()) {
          int64_t i = v.get<int64_t>();
          if (i < INT_MIN || i > INT_MAX)
            why = "is not a 32-bit integer";
          else
            loaded[key] = static_cast<int>(i);
        } else if (v.is_number_float()) {
          double d = v.get<double>();
          if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX))
            why = "is outside the float range";
          else
            loaded[key] = static_cast<float>(d);
        } else if (v.is_string()) {
          loaded[key] = v.get<std::string>();
        } else {
          why = std::string(v.is_null()      ? "is null"
                            : v.is_boolean() ? "is true or false"
                            : v.is_array()   ? "is a list"
                                             : "is an object") +
                ", not a number or a text";
        }
        if (!why.empty()) {
          std::string raw = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
          keptLines.push_back("preference " + Quoted(key) + " holds " +
                              (raw.size() > 40 ? raw.substr(0, 40) + "..." : raw) + ", which " +
                              why +
                              "; reads give their fallback and the stored value is kept "
                              "until the game writes that key");
          kept[key] = std::move(raw);
        }
      }
    }
  }
  if (damage.empty()) {
    values_ = std::move(loaded);
    kept_ = std::move(kept);
    for (auto& [key, v] : values_) {
      entryBytes_[key] = EntryBytes(key, ValueBytes(v));
      totalBytes_ += entryBytes_[key];
    }
    for (auto& [key, raw] : kept_) {
      entryBytes_[key] = EntryBytes(key, raw.size());
      totalBytes_ += entryBytes_[key];
    }
    // Their load line says it all: a read of one adds no second line.
    for (auto& [key, raw] : kept_) warned_.insert(key);
    for (size_t i = 0; i < keptLines.size() && i < kMaxLoadLines; ++i) Log::Warning(keptLines[i]);
    if (keptLines.size() > kMaxLoadLines)
      Log::Warning("... and " + std::to_string(keptLines.size() - kMaxLoadLines) +
                   " more preferences kept as they are");
    return;
  }
  // An older damaged copy is never replaced: the next free name is used.
  const fs::path aside = AsideName(file_);
  if (aside.empty()) {
    Block(damage + " and could not be moved aside (" + file_.string() +
          ".damaged and its 999 numbered names are taken)");
    return;
  }
  if (::rename(file_.c_str(), aside.c_str()) != 0) {
    Block(damage + " and could not be moved aside to " + aside.string() + " (" +
          std::strerror(errno) + ")");
    return;
  }
  Log::Warning("preferences file " + file_.string() + " " + damage + "; kept as " + aside.string() +
               "; starting with an empty store");
}

template <class T>
T PrefStore::Read(const std::string& key, const T& fallback, const char* kind) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (auto* v = std::get_if<T>(&it->second)) return *v;
  } else if (!kept_.count(key)) {
    return fallback;
  }
  // Once per key: a read of another kind is a fault of the caller or of the file.
  if (warned_.insert(key).second)
    Log::Warning("preference " + Quoted(Printable(key)) + " does not hold " + kind +
                 "; reading the fallback, the stored value stays");
  return fallback;
}

int PrefStore::GetInt(const std::string& key, int fallback) const {
  return Read<int>(key, fallback, "an integer");
}
float PrefStore::GetFloat(const std::string& key, float fallback) const {
  return Read<float>(key, fallback, "a float");
}
std::string PrefStore::GetString(const std::string& key, const std::string& fallback) const {
  return Read<std::string>(key, fallback, "a text");
}

bool PrefStore::Accepts(const std::string& key, size_t newEntryBytes) {
  if (!IsValidText(key)) {
    Log::Error("preference key " + Quoted(Printable(key)) +
               " not stored: keys must be valid UTF-8 text");
    return false;
  }
  auto it = entryBytes_.find(key);
  size_t old = it == entryBytes_.end() ? 0 : it->second;
  if (totalBytes_ - old + newEntryBytes > kMaxFileBytes) {
    Log::Error("preference " + Quoted(key) + " not stored: the store would grow past its " +
               MiB(kMaxFileBytes) + " limit");
    return false;
  }
  return true;
}

void PrefStore::Store(const std::string& key, Value value, size_t entryBytes) {
  auto it = entryBytes_.find(key);
  if (it != entryBytes_.end()) totalBytes_ -= it->second;
  entryBytes_[key] = entryBytes;
  totalBytes_ += entryBytes;
  kept_.erase(key);
  warned_.erase(key);
  values_[key] = std::move(value);
  dirty_ = true;
}

bool PrefStore::SetInt(const std::string& key, int value) {
  size_t bytes = EntryBytes(key, kIntBytes);
  if (!Accepts(key, bytes)) return false;
  Store(key, value, bytes);
  return true;
}
bool PrefStore::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Log::Error("preference " + Quoted(Printable(key)) +
               " not stored: " + (std::isnan(value) ? "nan" : "an infinite value") +
               " is not a number the store keeps");
    return false;
  }
  size_t bytes = EntryBytes(key, kFloatBytes);
  if (!Accepts(key, bytes)) return false;
  Store(key, value, bytes);
  return true;
}
bool PrefStore::SetString(const std::string& key, const std::string& value) {
  if (!IsValidText(value)) {
    Log::Error("preference " + Quoted(Printable(key)) +
               " not stored: its text is not valid UTF-8 (" + Printable(value.substr(0, 40)) + ")");
    return false;
  }
  size_t bytes = EntryBytes(key, JsonTextBytes(value));
  if (!Accepts(key, bytes)) return false;
  Store(key, value, bytes);
  return true;
}

bool PrefStore::HasKey(const std::string& key) const {
  return values_.count(key) != 0 || kept_.count(key) != 0;
}

void PrefStore::Forget(const std::string& key) {
  auto it = entryBytes_.find(key);
  if (it != entryBytes_.end()) {
    totalBytes_ -= it->second;
    entryBytes_.erase(it);
  }
  warned_.erase(key);
}

void PrefStore::DeleteKey(const std::string& key) {
  bool had = values_.erase(key) + kept_.erase(key) > 0;
  if (!had) return;
  Forget(key);
  dirty_ = true;
}

void PrefStore::DeleteAll() {
  values_.clear();
  kept_.clear();
  entryBytes_.clear();
  warned_.clear();
  totalBytes_ = 4;
  dirty_ = true;
}

std::optional<std::string> PrefStore::Serialize() const {
  try {
    nlohmann::json json = nlohmann::json::object();
    for (auto& [key, v] : values_) std::visit([&json, &k = key](auto& x) { json[k] = x; }, v);
    for (auto& [key, raw] : kept_) json[key] = nlohmann::json::parse(raw);
    std::string text = json.dump(1);
    text += '\n';
    if (text.size() > kMaxFileBytes) {
      Log::Error("preferences not written: " + std::to_string(text.size()) +
                 " bytes is more than the store's limit");
      return std::nullopt;
    }
    return text;
  } catch (const std::exception& e) {
    // Unreachable while the setters check what they take; never let it escape a frame.
    Log::Error(std::string("preferences not written: ") + e.what());
    return std::nullopt;
  }
}

void PrefStore::ReportWrite(bool ok, int error) {
  if (ok) {
    if (failing_) Log::Info("preferences file " + file_.string() + " is written again");
    failing_ = false;
    retryWait_ = 0;
    return;
  }
  if (!failing_)
    Log::Error("could not write preferences file " + file_.string() + " (" +
               std::strerror(error ? error : EIO) +
               "); the old file is kept and the store tries again");
  failing_ = true;
  dirty_ = true;
  retryWait_ = kRetryFrames;
}

void PrefStore::CollectBackgroundResult(bool wait) {
  if (!writer_) return;
  std::optional<int> result;
  {
    std::unique_lock<std::mutex> lock(writer_->mutex);
    if (wait) writer_->idle.wait(lock, [&] { return !writer_->busy && !writer_->job; });
    result = writer_->result;
    writer_->result.reset();
  }
  if (result) ReportWrite(*result == 0, *result);
}

void PrefStore::Abandon() {
  CollectBackgroundResult(true);
  dirty_ = false;
  blocked_ = true;
}

bool PrefStore::Flush() {
  CollectBackgroundResult(true);
  if (!dirty_) return !failing_;
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  if (blocked_) return false;
  auto text = Serialize();
  if (!text) {
    ReportWrite(false, EINVAL);
    return false;
  }
  dirty_ = false;
  errno = 0;
  bool ok = WriteFileAtomically(file_, *text);
  ReportWrite(ok, ok ? 0 : errno);
  return ok;
}

void PrefStore::FrameFlush() {
  CollectBackgroundResult(false);
  if (!dirty_ || blocked_ || file_.empty()) {
    if (dirty_ && file_.empty()) dirty_ = false;
    return;
  }
  if (retryWait_ > 0) {
    --retryWait_;
    return;
  }
  if (totalBytes_ < kBackgroundWriteBytes) {
    Flush();
    return;
  }
  if (!writer_) writer_ = std::make_unique<Writer>(file_);
  {
    std::lock_guard<std::mutex> lock(writer_->mutex);
    // One write at a time: while one runs, the change waits for a later frame.
    if (writer_->busy || writer_->job) return;
  }
  auto text = Serialize();
  if (!text) {
    ReportWrite(false, EINVAL);
    return;
  }
  dirty_ = false;
  {
    std::lock_guard<std::mutex> lock(writer_->mutex);
    writer_->job = std::move(*text);
  }
  writer_->wake.notify_all();
}

fs::path PrefStore::DataFolder(const std::string& folderName, const std::string& override) {
  if (!override.empty()) return override;
  if (const char* env = std::getenv("RINGFALL_DATA_DIR"); env && *env) return env;
  if (folderName.empty()) return {};
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / folderName;
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / folderName;
  return fs::path("." + folderName);
}

namespace {
PrefStore& Current() { return Engine::Current().prefs(); }
}  // namespace
int Prefs::GetInt(const std::string& k, int f) { return Current().GetInt(k, f); }
float Prefs::GetFloat(const std::string& k, float f) { return Current().GetFloat(k, f); }
std::string Prefs::GetString(const std::string& k, const std::string& f) {
  return Current().GetString(k, f);
}
bool Prefs::SetInt(const std::string& k, int v) { return Current().SetInt(k, v); }
bool Prefs::SetFloat(const std::string& k, float v) { return Current().SetFloat(k, v); }
bool Prefs::SetString(const std::string& k, const std::string& v) {
  return Current().SetString(k, v);
}
bool Prefs::HasKey(const std::string& k) { return Current().HasKey(k); }
void Prefs::DeleteKey(const std::string& k) { Current().DeleteKey(k); }
void Prefs::DeleteAll() { Current().DeleteAll(); }
bool Prefs::Save() { return Current().Flush(); }

}  // namespace engine
