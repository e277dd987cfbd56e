// The preference store and its file: loading with every failure told apart, refusing what the
// file could not hold, keeping what the store cannot hold, and writing without losing anything.
#include "engine/core/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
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

#include "engine/core/bounded_json.h"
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

// Appends `s` (valid UTF-8) as a JSON string, escaped as the JSON library writes it.
void AppendJsonText(std::string& out, std::string_view s) {
  static const char* kHex = "0123456789abcdef";
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Reads one value of the file (its JSON text as written) into what the store holds; empty when
// it could, else why not ("is not a 32-bit integer", ...), the value then being kept as written.
std::string ReadValue(const std::string& raw, PrefStore::Value& out) {
  const char first = raw.empty() ? '\0' : raw[0];
  if (first == '"') {
    auto text = DecodeJsonString(raw);
    if (!text) return "is not a readable text";
    out = std::move(*text);
    return {};
  }
  if (first == '-' || (first >= '0' && first <= '9')) {
    const char* begin = raw.data();
    const char* end = raw.data() + raw.size();
    if (raw.find_first_of(".eE") == std::string::npos) {
      int64_t i = 0;
      auto [stop, error] = std::from_chars(begin, end, i);
      if (error != std::errc() || stop != end || i < INT_MIN || i > INT_MAX)
        return "is not a 32-bit integer";
      out = static_cast<int>(i);
      return {};
    }
    double d = 0;
    auto [stop, error] = std::from_chars(begin, end, d);
    if (error != std::errc() || stop != end || !std::isfinite(d) ||
        std::fabs(d) > static_cast<double>(FLT_MAX))
      return "is outside the float range";
    out = static_cast<float>(d);
    return {};
  }
  return std::string(first == 'n'   ? "is null"
                     : first == '[' ? "is a list"
                     : first == '{' ? "is an object"
                                    : "is true or false") +
         ", not a number or a text";
}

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
  std::string text;
  std::string damage;
  // A link is never followed and a special file (a FIFO, a device) never waited on: neither is a
  // file of ours, so each is set aside like a damaged file.
  int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st {};
  if (fd < 0) {
    // Only a missing file is an empty store; anything else may hide values we must not lose.
    if (errno == ENOENT) return;
    if (errno == ELOOP) {
      damage = "is a symbolic link, not a file of the store";
    } else {
      Block(std::string("cannot be read (") + std::strerror(errno) + ")");
      return;
    }
  } else if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    Block(std::string("cannot be read (") + std::strerror(error) + ")");
    return;
  } else if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    if (S_ISDIR(st.st_mode)) {
      Block("cannot be read (it is a folder)");
      return;
    }
    damage = "is not a regular file (a pipe, socket or device)";
  }
  if (fd < 0) {
    // Nothing to read: set aside below.
  } else if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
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
  if (fd >= 0) ::close(fd);

  std::map<std::string, Value> loaded;
  std::map<std::string, std::string> kept;
  std::vector<std::string> keptLines;
  if (damage.empty() && JsonNestingDepth(text) > kMaxDepth)
    damage = "is damaged (nested more than " + std::to_string(kMaxDepth) + " deep)";
  if (damage.empty()) {
    std::string why;
    auto members = SplitJsonObject(text, kMaxDepth, why);
    if (!members) {
      damage = "is damaged (" + why + ")";
    } else {
      // A key given twice: the last one counts, as for any JSON reader.
      std::map<std::string, std::string> byKey;
      for (auto& m : *members) byKey[std::move(m.key)] = std::move(m.value);
      for (auto& [key, raw] : byKey) {
        Value v;
        std::string problem = ReadValue(raw, v);
        if (problem.empty()) {
          loaded[key] = std::move(v);
          continue;
        }
        keptLines.push_back("preference " + Quoted(key) + " holds " +
                            (raw.size() > 40 ? raw.substr(0, 40) + "..." : raw) + ", which " +
                            problem +
                            "; reads give their fallback and the stored value is kept "
                            "until the game writes that key");
        kept[key] = std::move(raw);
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
  auto rest = [&] {  // the bytes of every entry but this key's
    auto it = entryBytes_.find(key);
    return totalBytes_ - (it == entryBytes_.end() ? 0 : it->second);
  };
  if (rest() + newEntryBytes > kMaxFileBytes && !kept_.empty()) {
    // Values the store only keeps give way to the game's own, when that makes room.
    size_t keptBytes = 0;
    for (auto& [k, raw] : kept_)
      if (k != key) keptBytes += entryBytes_[k];
    if (rest() - keptBytes + newEntryBytes <= kMaxFileBytes)
      SetKeptAside("storing " + Quoted(Printable(key)));
  }
  if (rest() + newEntryBytes > kMaxFileBytes) {
    Log::Error("preference " + Quoted(key) + " not stored: the store would grow past its " +
               MiB(kMaxFileBytes) + " limit");
    return false;
  }
  return true;
}

void PrefStore::Store(const std::string& key, Value value, size_t entryBytes) {
  // The same value again (a game setting its switches at every start) changes nothing the file
  // would hold: no write for it. Floats compare by their bits, so -0 replaces 0.
  if (auto held = values_.find(key); held != values_.end() && !kept_.count(key) &&
                                      held->second.index() == value.index()) {
    const float* a = std::get_if<float>(&held->second);
    const float* b = std::get_if<float>(&value);
    if (a ? std::memcmp(a, b, sizeof(float)) == 0 : held->second == value) return;
  }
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

std::string PrefStore::Text() const {
  // The layout of an indented JSON object, one entry a line in key order; kept values are
  // written as they were read, so what is counted for them is what is written.
  std::string text;
  text.reserve(totalBytes_);
  auto value = values_.begin();
  auto raw = kept_.begin();
  while (value != values_.end() || raw != kept_.end()) {
    const bool fromValues =
        raw == kept_.end() || (value != values_.end() && value->first < raw->first);
    const std::string& key = fromValues ? value->first : raw->first;
    text += text.empty() ? "{\n " : ",\n ";
    AppendJsonText(text, key);
    text += ": ";
    if (fromValues) {
      if (auto* i = std::get_if<int>(&value->second))
        text += std::to_string(*i);
      else if (auto* t = std::get_if<std::string>(&value->second))
        AppendJsonText(text, *t);
      else
        text += nlohmann::json(std::get<float>(value->second)).dump();
      ++value;
    } else {
      text += raw->second;
      ++raw;
    }
  }
  text += text.empty() ? "{}\n" : "\n}\n";
  return text;
}

std::optional<std::string> PrefStore::Serialize() {
  std::string text = Text();
  // Values the store only keeps must never stop the game's own from being saved.
  if (text.size() > kMaxFileBytes && !kept_.empty() &&
      SetKeptAside("written, " + std::to_string(text.size()) + " bytes"))
    text = Text();
  if (text.size() > kMaxFileBytes) {
    Log::Error("preferences not written: " + std::to_string(text.size()) +
               " bytes is more than the store's limit");
    return std::nullopt;
  }
  return text;
}

bool PrefStore::SetKeptAside(const std::string& when) {
  // The whole file as it is holds every kept value: a copy of it loses none of them.
  const fs::path aside = AsideName(file_);
  std::error_code ec;
  if (aside.empty() || !fs::copy_file(file_, aside, ec)) {
    if (!keptAsideFailed_)
      Log::Error("preferences file " + file_.string() + ": the values it holds that the store " +
                 "only keeps would take it past its " + MiB(kMaxFileBytes) +
                 " limit, and the file could not be copied aside (" +
                 (aside.empty() ? std::string("no free name") : ec.message()) +
                 "); they stay, and what does not fit is not stored");
    keptAsideFailed_ = true;
    return false;
  }
  Log::Warning("preferences file " + file_.string() + ": " + std::to_string(kept_.size()) +
               " values the store only keeps would take it past its " + MiB(kMaxFileBytes) +
               " limit (" + when + "); the whole file is kept as " + aside.string() +
               " and the store goes on without them");
  for (auto& [key, raw] : kept_) Forget(key);
  kept_.clear();
  dirty_ = true;
  return true;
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
