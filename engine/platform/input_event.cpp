// Key names: parsing for scripts and flags, and the name of each key.
#include "engine/platform/input_event.h"

#include <cctype>
#include <string>

namespace engine {
namespace {
// Converts between key names and `Key` values by offset arithmetic. The order of this table must
// therefore match the enum from Space to Down, and A to Z and Num0 to Num9 must stay in one
// unbroken run. Parsing ignores letter case.
constexpr std::string_view kNamed[] = {"Space", "Escape", "Enter", "Backspace", "Tab",
                                       "Left",  "Right",  "Up",    "Down"};
}  // namespace

std::optional<Key> ParseKey(std::string_view name) {
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    return std::nullopt;
  }
  for (size_t i = 0; i < std::size(kNamed); ++i) {
    std::string a(kNamed[i]), b(name);
    for (auto& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (auto& ch : b) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // For example, "escape" matches index 1, and Key::Space + 1 is Key::Escape.
    if (a == b) return static_cast<Key>(static_cast<int>(Key::Space) + static_cast<int>(i));
  }
  return std::nullopt;
}

std::string_view KeyName(Key key) {
  // Static because the returned view points into it. Num0 lies 26 after A, so it picks index 26,
  // "0".
  static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  int k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Num9))
    return std::string_view(letters).substr(k - static_cast<int>(Key::A), 1);
  if (k >= static_cast<int>(Key::Space) && k < static_cast<int>(Key::Count))
    return kNamed[k - static_cast<int>(Key::Space)];
  return "Unknown";
}

}  // namespace engine
