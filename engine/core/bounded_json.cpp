// A small JSON scanner that checks the grammar and copies value texts compactly; decoding of
// texts into UTF-8 and the bounds every reader of outside JSON applies first.
#include "engine/core/bounded_json.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/store.h"

namespace engine {

// Handles JSON in two separate ways: a flat, non-recursive pass measures size and nesting, and a
// recursive Scanner checks the grammar from one cursor while copying each value's source text.
// Scanner's Value and String return false at the first violation and leave the cursor part-way, so
// callers give up rather than retry. SplitJsonObject walks an object's top level with it, and
// DecodeJsonString reads a single string token.
int JsonNestingDepth(std::string_view text) {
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
      // Counted on entry, so [[1],[2]] runs 1, 2, 1, 2, 1, 0 and gives 2. Bracket kinds are not
      // matched here; that is left to the parser.
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::string JsonBoundsProblem(std::string_view text, const JsonBounds& bounds) {
  if (text.size() > bounds.maxBytes) {
    // Only whole multiples are worded in MiB: 1048576 reads "1 MiB", 1500000 stays in bytes. The
    // first test keeps a limit of 0 from reading "0 MiB".
    const bool mib = bounds.maxBytes >= (size_t{1} << 20) && bounds.maxBytes % (size_t{1} << 20) == 0;
    return "is " + std::to_string(text.size()) + " bytes, more than the " +
           (mib ? std::to_string(bounds.maxBytes >> 20) + " MiB"
                : std::to_string(bounds.maxBytes) + " bytes") +
           " it may hold";
  }
  // Comes after the size check, so the scan never covers more than maxBytes. A depth equal to
  // maxDepth passes.
  if (JsonNestingDepth(text) > bounds.maxDepth)
    return "nests lists and objects more than " + std::to_string(bounds.maxDepth) + " deep";
  return {};
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point that is not a surrogate; String sees to that. U+20AC takes the three-byte
// branch and becomes e2 82 ac.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// Reads one JSON value at `pos`, appending its compact text to `out`. Recursion is bounded by
// `depthLeft`, so no input can exhaust the stack.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  void SkipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }
  bool AtEnd() const { return pos_ == s_.size(); }
  bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  // Moves only on a match, so callers can try one character after another, as Number does with
  // signs and exponents.
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }

  // A string token; its raw text goes to `raw` (when given) and its decoded text to `decoded`.
  bool String(std::string* raw, std::string* decoded) {
    const size_t start = pos_;
    if (!Take('"')) return false;
    std::string text;
    for (;;) {
      // Plain characters in one piece.
      size_t run = pos_;
      // The unsigned cast matters: where char is signed, UTF-8 bytes from 0x80 up would be
      // negative and stop the run as control characters.
      while (run < s_.size() && s_[run] != '"' && s_[run] != '\\' &&
             static_cast<unsigned char>(s_[run]) >= 0x20)
        ++run;
      text.append(s_.substr(pos_, run - pos_));
      pos_ = run;
      if (pos_ >= s_.size()) return false;
      const char c = s_[pos_++];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        text += c;
        continue;
      }
      if (pos_ >= s_.size()) return false;
      const char e = s_[pos_++];
      switch (e) {
        case '"': text += '"'; break;
        case '\\': text += '\\'; break;
        case '/': text += '/'; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xdc00 && cp <= 0xdfff) return false;  // a low surrogate alone
          if (cp >= 0xd800 && cp <= 0xdbff) {
            uint32_t low = 0;
            if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xdc00 || low > 0xdfff)
              return false;
            cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
          }
          AppendUtf8(text, cp);
          break;
        }
        default:
          return false;
      }
    }
    // Checked on the decoded text, so escapes are judged along with plain bytes, and before either
    // output is written, so a refused token leaves both untouched.
    if (!PrefStore::IsValidText(text)) return false;
    if (raw) raw->append(s_.substr(start, pos_ - start));
    if (decoded) *decoded = std::move(text);
    return true;
  }

  // `depthLeft` is how many more containers may open inside each other; plain values pass even at
  // 0. With 1, [1] is accepted and [[1]] is not. On failure `out` may hold part of the value.
  bool Value(std::string& out, int depthLeft) {
    SkipSpace();
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_];
    if (c == '"') return String(&out, nullptr);
    if (c == '{' || c == '[') {
      if (depthLeft <= 0) return false;
      const bool object = c == '{';
      const char close = object ? '}' : ']';
      out += s_[pos_++];
      SkipSpace();
      // The empty container is settled before the loop, so inside it a comma must be followed by
      // another member: [1,] fails because ] starts no value.
      if (Take(close)) {
        out += close;
        return true;
      }
      for (;;) {
        if (object) {
          SkipSpace();
          if (!String(&out, nullptr)) return false;
          SkipSpace();
          if (!Take(':')) return false;
          out += ':';
        }
        if (!Value(out, depthLeft - 1)) return false;
        SkipSpace();
        if (Take(',')) {
          out += ',';
          continue;
        }
        if (!Take(close)) return false;
        out += close;
        return true;
      }
    }
    // Matching the start is enough: in truex the x stays unread, and the caller fails on it
    // because it wants a comma, a closing bracket or the end.
    for (std::string_view word : {"true", "false", "null"})
      if (s_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        out += word;
        return true;
      }
    return Number(out);
  }

 private:
  bool Hex4(uint32_t& cp) {
    // pos_ never passes the end, so this unsigned subtraction cannot wrap.
    if (s_.size() - pos_ < 4) return false;
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = HexDigit(s_[pos_++]);
      if (d < 0) return false;
      cp = (cp << 4) | static_cast<uint32_t>(d);
    }
    return true;
  }
  bool Digits() {
    const size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }
  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool Number(std::string& out) {
    const size_t start = pos_;
    Take('-');
    if (Take('0')) {
      // JSON allows no leading zeros: 0 and 0.5 pass, 01 is refused.
      if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') return false;
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      // Takes one sign at most; in 1e+-5 the minus is left for Digits, which fails.
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    out.append(s_.substr(start, pos_ - start));
    return true;
  }

  // A view only, so the scanned text must outlive the scanner.
  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<std::vector<JsonMember>> SplitJsonObject(std::string_view text, int maxDepth,
                                                       std::string& error) {
  // A byte-order mark some editors put first is not part of the document.
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  Scanner in(text);
  std::vector<JsonMember> members;
  auto fail = [&](const char* why) -> std::optional<std::vector<JsonMember>> {
    error = why;
    return std::nullopt;
  };
  in.SkipSpace();
  if (!in.Peek('{')) {
    // One valid value of another kind is JSON, just not an object.
    std::string ignored;
    // A fresh scanner reads the text from the start just to choose the message: [1,2] gives "not a
    // JSON object", the cut-off [1, gives "not JSON".
    Scanner whole(text);
    bool one = whole.Value(ignored, maxDepth);
    whole.SkipSpace();
    return fail(one && whole.AtEnd() ? "not a JSON object" : "not JSON");
  }
  // The outer object uses up one level itself, hence also the maxDepth - 1 below: with a limit of
  // 1, {"a":1} passes and {"a":[]} fails.
  if (maxDepth < 1) return fail("not JSON");
  in.Take('{');
  in.SkipSpace();
  if (!in.Take('}')) {
    for (;;) {
      JsonMember m;
      in.SkipSpace();
      if (!in.String(nullptr, &m.key)) return fail("not JSON");
      in.SkipSpace();
      if (!in.Take(':')) return fail("not JSON");
      if (!in.Value(m.value, maxDepth - 1)) return fail("not JSON");
      members.push_back(std::move(m));
      in.SkipSpace();
      if (in.Take(',')) continue;
      if (!in.Take('}')) return fail("not JSON");
      break;
    }
  }
  in.SkipSpace();
  // Only white space may follow the object, so {} {} is refused as a whole.
  if (!in.AtEnd()) return fail("not JSON");
  return members;
}

std::optional<std::string> DecodeJsonString(std::string_view token) {
  Scanner in(token);
  std::string decoded;
  // No white space is skipped, so a token with a space before or after it gives nullopt.
  if (!in.String(nullptr, &decoded) || !in.AtEnd()) return std::nullopt;
  return decoded;
}

}  // namespace engine
