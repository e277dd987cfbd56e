// The sensitive-word filter: class-wide queries that check a text against the blocked words of the
// text resource "BadWord". The first query makes the filter object (kept across scene loads),
// loads the word file and builds the list; later queries reuse them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace adkit {

/// Splits a word file into its blocked words. The separators are the ideographic comma 、, the
/// ASCII comma and the line feed; a carriage return right before a line feed belongs to the line
/// end, and empty pieces (two separators in a row, one at either end) are no words. A UTF-8 byte
/// order mark at the start is dropped. Every other character is kept as it is (no trimming, no
/// case folding). A plain function of the text, safe on any bytes.
std::vector<std::string> ParseBadWordText(std::string_view text);

/// The filter component, on the object "BadWordTestManager".
class BadWordTest : public engine::Component {
 public:
  /// The word file; scene data, may be absent. Filled from the resource "BadWord" on first use
  /// while absent (a missing resource leaves it absent, and the next query tries again).
  std::optional<std::string> badWordText;
  /// The blocked words; built from `badWordText` on first use while empty. A list that a scene
  /// placed here is used as it is and never rebuilt.
  std::vector<std::string> BadWordList;
  /// The filter that holds the single-instance role.
  static inline engine::Ref<BadWordTest> instance;

  /// Whether `str` contains at least one blocked word (exact characters, case-sensitive).
  /// A null text contains none.
  static bool HaveBadWord(std::string_view str);
  static bool HaveBadWord(const char* str);
  /// Whether `str` is exactly one of the blocked words. A null text is none.
  static bool IsBadWord(std::string_view str);
  static bool IsBadWord(const char* str);
  /// The negation of `IsBadWord`.
  static bool IsNotBadWord(std::string_view str);
  static bool IsNotBadWord(const char* str);

  /// The set-up step: names the object "BadWordTestManager", zeroes its placement and announces
  /// the filter. Scene code calls it right after attaching; the filter calls it on the instance
  /// it makes.
  void Reset() override;
  /// Takes the single-instance role, or destroys this object when another filter holds it; either
  /// way the object is kept across scene loads.
  void Awake() override;

 private:
  static void CreateBadWordTestInstance();
  static void LoadBadWordText();
  static void BuildBadWordList();
  static void CreateBadWordTestManager();
  static bool new_BadWordTest(const std::string_view* str);
  static bool f_BadWordTest(const std::string_view* str);
};

}  // namespace adkit
