// Any bytes as the word file. Splitting must never fault, and every word must be a non-empty piece
// of the text that holds no separator.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "adkit/bad_word_test.h"

namespace {

[[noreturn]] void Finding(const char* what, const std::string& word) {
  std::fprintf(stderr, "word file: %s: \"%s\"\n", what, word.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const std::string& word : adkit::ParseBadWordText(text)) {
    if (word.empty()) Finding("an empty word", word);
    if (word.find(',') != std::string::npos || word.find('\n') != std::string::npos ||
        word.find("\xE3\x80\x81") != std::string::npos)
      Finding("a word holds a separator", word);
    if (text.find(word) == std::string_view::npos) Finding("a word that is not in the text", word);
    total += word.size();
  }
  if (total > size) Finding("the words are longer than the text", "");
  return 0;
}
