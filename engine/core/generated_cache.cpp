// Generated entries on disk: a small header (magic, format, generator version, payload size and
// an FNV-1a checksum of the payload) followed by the payload, one file per key. What LoadOrMake
// made is written by the background writer (file_write.h), so the frame that made it does not
// wait for the disk (every entry is synced before it is renamed into place); a load or store of
// a key waits for that key's pending write.
#include "engine/core/generated_cache.h"

#include <cstring>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'R', 'F', 'G', 'C'};
constexpr uint32_t kFormat = 1;
constexpr size_t kHeaderBytes = 4 + 4 + 4 + 8 + 8;
// Entries are pictures and sounds of a few MiB at most; anything larger is not ours.
constexpr uint64_t kMaxPayload = uint64_t(256) << 20;

uint64_t Fnv1a(std::span<const uint8_t> bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

template <class T>
void Put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}
template <class T>
T Get(const std::vector<uint8_t>& in, size_t at) {
  T v;
  std::memcpy(&v, in.data() + at, sizeof(T));
  return v;
}

// The file of an entry: header, then the payload.
std::string EntryBytes(uint32_t version, std::span<const uint8_t> bytes);

bool PlainKey(std::string_view key) {
  if (key.empty() || key.size() > 100) return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '_' || c == '-'))
      return false;
  return true;
}

}  // namespace

GeneratedCache GeneratedCache::OfCurrentEngine() {
  if (!Engine::HasCurrent()) return GeneratedCache();
  const std::filesystem::path folder = Engine::Current().cacheFolder();
  return GeneratedCache(folder.empty() ? folder : folder / "generated");
}

std::filesystem::path GeneratedCache::FileOf(std::string_view key) const {
  if (folder_.empty()) return {};
  if (!PlainKey(key)) {
    Log::Error("generated cache: \"" + std::string(key) + "\" is not a plain name; not kept");
    return {};
  }
  return folder_ / (std::string(key) + ".bin");
}

std::optional<std::vector<uint8_t>> GeneratedCache::Load(std::string_view key,
                                                         uint32_t version) const {
  const std::filesystem::path file = FileOf(key);
  if (file.empty()) return std::nullopt;
  WaitForBackgroundWrite(file);
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  auto damaged = [&](const char* why) -> std::optional<std::vector<uint8_t>> {
    ++damaged_;
    in.close();
    Log::Warning("generated cache: " + file.string() + " is damaged (" + why +
                 "); it is made again");
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return std::nullopt;
  };
  // The header first, then the payload read straight into its own buffer: no copy of a
  // picture's or a tune's bytes on the way.
  const std::streamoff fileBytes = in.tellg();
  if (fileBytes < 0) return damaged("unreadable");
  std::vector<uint8_t> header(kHeaderBytes);
  if (static_cast<uint64_t>(fileBytes) < kHeaderBytes) return damaged("too short");
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(header.data()), kHeaderBytes)) return damaged("too short");
  if (std::memcmp(header.data(), kMagic, 4) != 0 || Get<uint32_t>(header, 4) != kFormat)
    return damaged("not an entry of this format");
  if (Get<uint32_t>(header, 8) != version) return std::nullopt;  // made by another version
  const uint64_t size = Get<uint64_t>(header, 12);
  if (size > kMaxPayload || size != static_cast<uint64_t>(fileBytes) - kHeaderBytes)
    return damaged("wrong length");
  std::vector<uint8_t> payload(size);
  if (size > 0 && !in.read(reinterpret_cast<char*>(payload.data()), std::streamsize(size)))
    return damaged("wrong length");
  if (Fnv1a(payload) != Get<uint64_t>(header, 20)) return damaged("checksum");
  ++loads_;
  return payload;
}

namespace {
std::string EntryBytes(uint32_t version, std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(kHeaderBytes + bytes.size());
  out.append(kMagic, 4);
  Put<uint32_t>(out, kFormat);
  Put<uint32_t>(out, version);
  Put<uint64_t>(out, bytes.size());
  Put<uint64_t>(out, Fnv1a(bytes));
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return out;
}
}  // namespace

bool GeneratedCache::Store(std::string_view key, uint32_t version,
                           std::span<const uint8_t> bytes) const {
  const std::filesystem::path file = FileOf(key);
  if (file.empty()) return false;
  WaitForBackgroundWrite(file);
  if (WriteFileAtomically(file, EntryBytes(version, bytes))) return true;
  Log::Warning("generated cache: cannot write " + file.string() + "; it is made again next time");
  return false;
}

void GeneratedCache::StoreInBackground(std::string_view key, uint32_t version,
                                       std::span<const uint8_t> bytes) const {
  std::filesystem::path file = FileOf(key);
  if (file.empty()) return;
  WriteFileAtomicallyInBackground(file, EntryBytes(version, bytes), [file] {
    Log::Warning("generated cache: cannot write " + file.string() +
                 "; it is made again next time");
  });
}

void GeneratedCache::FinishStores() { FinishBackgroundWrites(); }

std::vector<uint8_t> GeneratedCache::LoadOrMake(
    std::string_view key, uint32_t version, const std::function<std::vector<uint8_t>()>& make,
    size_t expectedBytes) const {
  if (auto stored = Load(key, version)) {
    if (expectedBytes == kAnySize || stored->size() == expectedBytes) return std::move(*stored);
    --loads_;
    ++damaged_;
    Log::Warning("generated cache: " + FileOf(key).string() + " is damaged (" +
                 std::to_string(stored->size()) + " bytes where " +
                 std::to_string(expectedBytes) + " belong); it is made again");
  }
  std::vector<uint8_t> made = make();
  ++makes_;
  StoreInBackground(key, version, made);
  return made;
}

}  // namespace engine
