// JSON read from outside (the preference file, data assets) within bounds: its size and nesting
// are checked before a recursive parser sees it, and a flat object can be taken apart member by
// member with each value's text as it was written, so values no parser type holds (1e999, an
// integer past 64 bits) are kept, not lost or rewritten.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// How large and how deeply nested a JSON text may be.
struct JsonBounds {
  size_t maxBytes = size_t{1} << 20;
  /// Lists and objects inside each other, at most.
  int maxDepth = 64;
};

/// How deeply lists and objects nest in `text` (brackets inside texts are skipped).
int JsonNestingDepth(std::string_view text);

/// Empty when `text` lies within `bounds`; otherwise why not, worded to follow the name of the
/// file in a log line: "is 2097152 bytes, more than the 1 MiB it may hold" or "nests lists and
/// objects more than 64 deep".
std::string JsonBoundsProblem(std::string_view text, const JsonBounds& bounds);

/// One member of a JSON object: its key, decoded, and its value's JSON text as written, with
/// the white space between tokens left out.
struct JsonMember {
  std::string key;
  std::string value;
};

/// The members of `text`, which must be exactly one JSON object (a byte-order mark before it is
/// skipped), in the order written (a key given twice appears twice). Numbers are checked against the JSON grammar only, not against any
/// range. On failure returns nullopt and sets `error` to "not JSON" (including texts that are not
/// valid UTF-8, or nest deeper than `maxDepth`) or "not a JSON object".
std::optional<std::vector<JsonMember>> SplitJsonObject(std::string_view text, int maxDepth,
                                                       std::string& error);

/// The text a JSON string token stands for (`token` with its quotes); nullopt when it is not one
/// valid string token.
std::optional<std::string> DecodeJsonString(std::string_view token);

}  // namespace engine
