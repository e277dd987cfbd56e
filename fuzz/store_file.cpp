// Any bytes as the preference file. The store must load them without a fault, keep a file it
// cannot use aside byte for byte, and write back a file that loads again to the same values:
// nothing it writes may be a file its own loader rejects.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>

#include "engine/core/store.h"

namespace fs = std::filesystem;

namespace {

fs::path WorkFolder() {
  std::string pattern = (fs::temp_directory_path() / "ringfall-fuzz-store.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "store file: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path folder = WorkFolder();
  const fs::path file = folder / engine::PrefStore::kFileName;
  fs::path aside = file;
  aside += ".damaged";
  std::error_code ec;
  fs::remove(aside, ec);
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << input;
  }

  const engine::PrefStore::Value probe = 7;
  std::map<std::string, engine::PrefStore::Value> values;
  std::map<std::string, std::string> kept;
  {
    engine::PrefStore store(file);
    if (!store.writable()) Finding("a regular file in a writable folder blocked the store");
    if (fs::exists(aside)) {
      if (ReadAll(aside) != input) Finding("the file kept aside differs from the one read");
      if (!store.values().empty() || !store.keptValues().empty())
        Finding("a damaged file left values in the store");
    }
    const bool probed = store.SetInt("fuzz.probe", std::get<int>(probe));
    if (store.SetFloat("fuzz.nan", std::numeric_limits<float>::quiet_NaN()))
      Finding("a NaN was accepted");
    if (store.SetString("fuzz.text", std::string(1, '\xff'))) Finding("invalid UTF-8 was accepted");
    if (!store.Flush()) Finding("writing the store failed");
    // Kept values that left no room were set aside whole at the write: what is compared is what
    // the store holds after it.
    values = store.values();
    kept = store.keptValues();
    if (probed && values.at("fuzz.probe") != probe) Finding("a set value reads back differently");
    if (fs::file_size(file) > engine::PrefStore::kMaxFileBytes)
      Finding("the store wrote a file past its own limit");
  }
  fs::remove(aside, ec);
  engine::PrefStore again(file);
  if (fs::exists(aside)) Finding("the store wrote a file its loader rejects");
  if (again.values() != values) Finding("a value changed on its way through the file");
  if (again.keptValues() != kept) Finding("a kept value changed on its way through the file");
  return 0;
}
