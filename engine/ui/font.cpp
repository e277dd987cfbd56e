// FreeType faces found through fontconfig, glyph advances, line breaking and measurement.
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine::ui {
namespace {
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      Log::Error("FreeType could not be initialised; UI text is measured by estimate");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}

constexpr char32_t kReplacement = 0xFFFD;

bool Breakable(char32_t c) { return c == U' ' || c == U'\t'; }
}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) {
      // A sequence cut off by the end of the text: one replacement for what is left of it.
      out.push_back(kReplacement);
      ++i;
      while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Overlong forms, surrogates and values past the Unicode range are malformed too.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

bool IsWideChar(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

struct Font::Impl {
  // The file is read on demand through this stream instead of being mapped whole: FreeType then
  // holds only the tables and glyphs it reads, and the process does not count the pages of a
  // large CJK font it touched (plus the pages the kernel maps around each) as its own.
  FT_StreamRec stream{};
  FT_Face face = nullptr;
  ~Impl() {
    if (face) FT_Done_Face(face);  // closes the stream
    CloseStream(&stream);
  }
  bool OpenStream(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
      ::close(fd);
      return false;
    }
    stream.size = static_cast<unsigned long>(st.st_size);
    stream.descriptor.value = fd;
    stream.read = &ReadStream;
    stream.close = &CloseStream;
    return true;
  }
  static unsigned long ReadStream(FT_Stream s, unsigned long offset, unsigned char* buffer,
                                  unsigned long count) {
    // A count of 0 asks only whether the offset can be reached: 0 means it can.
    if (count == 0) return offset <= s->size ? 0 : 1;
    unsigned long done = 0;
    while (done < count) {
      const ssize_t n = ::pread(static_cast<int>(s->descriptor.value), buffer + done, count - done,
                                static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<unsigned long>(n);
    }
    return done;
  }
  static void CloseStream(FT_Stream s) {
    if (s->read && s->descriptor.value >= 0) ::close(static_cast<int>(s->descriptor.value));
    s->descriptor.value = -1;
  }
};

Font::Font(std::unique_ptr<Impl> impl, FontFile file)
    : impl_(std::move(impl)), file_(std::move(file)) {}
Font::~Font() = default;

namespace {
// The file fontconfig picks for a pattern and, with `c`, only one whose face covers `c`.
std::optional<FontFile> Match(const std::string& pattern, const char32_t* c) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!pat) return std::nullopt;
  FcCharSet* wanted = nullptr;
  if (c) {
    wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, *c);
    FcPatternAddCharSet(pat, FC_CHARSET, wanted);
  }
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (wanted) FcCharSetDestroy(wanted);
  if (!match) return std::nullopt;
  std::optional<FontFile> out;
  FcChar8* file = nullptr;
  FcCharSet* covered = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
      (!c || (FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch &&
              FcCharSetHasChar(covered, *c)))) {
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    out = FontFile{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return out;
}
}  // namespace

std::optional<FontFile> Font::Find(const std::string& pattern) {
  if (!FcInit()) return std::nullopt;
  std::optional<FontFile> out = Match(pattern, nullptr);
  // The lookup runs once or twice per program; releasing fontconfig's caches afterwards keeps
  // them from lingering (and from showing up as leaks under the sanitizers).
  FcFini();
  return out;
}

namespace {
// Faces other than the main one, opened once and kept for the program, by file and index.
std::unordered_map<std::string, std::unique_ptr<Font>>& FallbackFaces() {
  static std::unordered_map<std::string, std::unique_ptr<Font>> faces;
  return faces;
}
Font* FallbackFace(const FontFile& file) {
  auto& slot = FallbackFaces()[file.path + "#" + std::to_string(file.faceIndex)];
  if (!slot) slot = Font::Open(file);
  return slot.get();
}
// The face fontconfig picks for plain "sans-serif", found and opened with the main face while
// the configuration is loaded (nullptr when there is none or it is the main face). Among the
// faces that cover a character fontconfig ranks them as it does without one, so when this face
// covers a character the main face lacks, it is the face a look-up for that character returns,
// and the configuration need not be read again for it.
Font*& GeneralFallbackSlot() {
  static Font* face = nullptr;
  return face;
}
}  // namespace

Font* Font::ForChar(Font* main, char32_t c) {
  if (!main || main->HasGlyph(c) || c < 0x20) return main;
  static std::unordered_map<char32_t, Font*> faceFor;
  auto found = faceFor.find(c);
  if (found != faceFor.end()) return found->second;
  Font* face = GeneralFallbackSlot();
  if (!face || !face->HasGlyph(c)) {
    face = nullptr;
    // As in Find: the configuration is loaded for the look-up and released after it.
    std::optional<FontFile> file;
    if (FcInit()) {
      file = Match("sans-serif", &c);
      FcFini();
    }
    if (file) {
      Font* slot = FallbackFace(*file);
      if (slot && slot->HasGlyph(c)) face = slot;
    }
  }
  return faceFor[c] = face;
}

std::unique_ptr<Font> Font::Open(const FontFile& file) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (!impl->OpenStream(file.path)) return nullptr;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &impl->stream;
  if (FT_Open_Face(lib, &args, file.faceIndex, &impl->face) != 0) {
    impl->face = nullptr;
    return nullptr;
  }
  return std::unique_ptr<Font>(new Font(std::move(impl), file));
}

Font* Font::Default() {
  static std::unique_ptr<Font> font = [] {
    const std::string pattern = "sans-serif:lang=zh-cn";
    std::optional<FontFile> file, general;
    if (FcInit()) {
      file = Match(pattern, nullptr);
      general = Match("sans-serif", nullptr);
      FcFini();  // as in Find
    }
    if (general && file && (general->path != file->path || general->faceIndex != file->faceIndex))
      GeneralFallbackSlot() = FallbackFace(*general);
    if (!file) {
      Log::Error("UI font: fontconfig found no font for " + pattern +
                 "; text is measured by estimate");
      return std::unique_ptr<Font>();
    }
    auto f = Open(*file);
    if (!f) {
      Log::Error("UI font: " + file->path + " could not be read; text is measured by estimate");
      return f;
    }
    if (!f->HasGlyph(U'\u4e2d'))
      Log::Warning("UI font: " + file->path + " has no Chinese glyphs; they show as boxes");
    return f;
  }();
  return font.get();
}

Font* Font::GeneralFallback() { return GeneralFallbackSlot(); }

std::string Font::identity() const {
  struct stat st {};
  if (::stat(file_.path.c_str(), &st) != 0) st = {};
  FT_Int major = 0, minor = 0, patch = 0;
  if (FT_Library lib = Library()) FT_Library_Version(lib, &major, &minor, &patch);
  return file_.path + "#" + std::to_string(file_.faceIndex) + " " + std::to_string(st.st_size) +
         " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
         " freetype " + std::to_string(major) + "." + std::to_string(minor) + "." +
         std::to_string(patch);
}

std::string Font::familyName() const {
  return impl_->face->family_name ? impl_->face->family_name : "";
}

uint32_t Font::GlyphIndex(char32_t c) const {
  return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(c));
}

bool Font::SetSize(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 1000);
  if (pixelSize == currentSize_) return true;
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  currentSize_ = pixelSize;
  return true;
}

float Font::Advance(char32_t c, int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 1, 1000);
  uint64_t key = static_cast<uint64_t>(c) | (static_cast<uint64_t>(pixelSize) << 21) |
                 (static_cast<uint64_t>(bold) << 40);
  auto it = advances_.find(key);
  if (it != advances_.end()) return it->second;
  float adv = 0.f;
  if (SetSize(pixelSize) && FT_Load_Char(impl_->face, static_cast<FT_ULong>(c),
                                         FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
    if (bold) FT_GlyphSlot_Embolden(impl_->face->glyph);
    adv = static_cast<float>(impl_->face->glyph->advance.x) / 64.f;
  } else {
    adv = pixelSize * (IsWideChar(c) ? 1.f : 0.5f);
  }
  advances_.emplace(key, adv);
  return adv;
}

float Font::LineHeight(int pixelSize) {
  if (!SetSize(pixelSize)) return static_cast<float>(pixelSize);
  return static_cast<float>(impl_->face->size->metrics.height) / 64.f;
}
float Font::Ascender(int pixelSize) {
  if (!SetSize(pixelSize)) return static_cast<float>(pixelSize) * 0.8f;
  return static_cast<float>(impl_->face->size->metrics.ascender) / 64.f;
}
float Font::Descender(int pixelSize) {
  if (!SetSize(pixelSize)) return static_cast<float>(pixelSize) * 0.2f;
  return -static_cast<float>(impl_->face->size->metrics.descender) / 64.f;
}

bool Font::Rasterize(char32_t c, int pixelSize, bool bold, GlyphBitmap& out) {
  if (!SetSize(pixelSize)) return false;
  FT_Face face = impl_->face;
  if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
    return false;
  if (bold) FT_GlyphSlot_Embolden(face->glyph);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.left = face->glyph->bitmap_left;
  out.top = face->glyph->bitmap_top;
  out.advance = static_cast<float>(face->glyph->advance.x) / 64.f;
  out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (int row = 0; row < out.height; ++row) {
    const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
    std::memcpy(out.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(out.width),
                src, static_cast<size_t>(out.width));
  }
  return true;
}

bool Font::RasterizeOutline(char32_t c, int pixelSize, bool bold, float radius,
                            GlyphBitmap& out) {
  if (!(radius > 0.f) || !std::isfinite(radius) || !SetSize(pixelSize)) return false;
  FT_Face face = impl_->face;
  if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
    return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (bold) FT_GlyphSlot_Embolden(face->glyph);
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(Library(), &stroker) != 0) return false;
  FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::min(radius, 64.f) * 64.f),
                 FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  FT_Glyph glyph = nullptr;
  bool ok = FT_Get_Glyph(face->glyph, &glyph) == 0;
  // The outside border alone is the glyph's shape grown by the radius: filled, it lies under
  // the glyph as one even band, with no doubled edges where copies would overlap.
  ok = ok && FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0;
  ok = ok && FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
  if (ok) {
    const auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bg->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = bg->left;
    out.top = bg->top;
    out.advance = static_cast<float>(face->glyph->advance.x) / 64.f;
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int row = 0; row < out.height; ++row)
      std::memcpy(out.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(out.width),
                  bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch,
                  static_cast<size_t>(out.width));
  }
  if (glyph) FT_Done_Glyph(glyph);
  FT_Stroker_Done(stroker);
  return ok;
}

namespace {

// Characters that may not begin a line: closing marks and sentence punctuation, which stay
// with the word before them.
bool NoLineStart(char32_t c) {
  switch (c) {
    case U'.': case U',': case U'!': case U'?': case U':': case U';': case U')': case U']':
    case U'}': case U'%': case U'\u3001': case U'\u3002': case U'\u3009': case U'\u300B':
    case U'\u300D': case U'\u300F': case U'\u3011': case U'\u3015': case U'\u3017':
    case U'\u301C': case U'\u2019': case U'\u201D': case U'\u2026': case U'\u00B7':
    case U'\u30FB': case U'\uFF01': case U'\uFF09': case U'\uFF0C': case U'\uFF0E':
    case U'\uFF1A': case U'\uFF1B': case U'\uFF1F': case U'\uFF3D': case U'\uFF5D':
    case U'\uFF5E':
      return true;
    default:
      return false;
  }
}
// Characters that may not end a line: opening marks, which stay with the word after them.
bool NoLineEnd(char32_t c) {
  switch (c) {
    case U'(': case U'[': case U'{': case U'\u3008': case U'\u300A': case U'\u300C':
    case U'\u300E': case U'\u3010': case U'\u3014': case U'\u3016': case U'\u2018':
    case U'\u201C': case U'\uFF08': case U'\uFF3B': case U'\uFF5B':
      return true;
    default:
      return false;
  }
}

// Greedy lines of one paragraph, text[begin, end) without newlines, at `wrapWidth` (0 or below:
// one line). A line breaks at spaces and after a wide character, never before a mark that may
// not begin a line nor after one that may not end it; a word longer than the width is split.
// Returns how many words were split.
template <class Advance>
int GreedyLines(const std::u32string& text, size_t begin, size_t end, float wrapWidth,
                Advance advance, std::vector<TextLine>& lines) {
  int splits = 0;
  const bool wrap = wrapWidth > 0.f;
  size_t lineStart = begin;
  float width = 0.f;
  // The last place the current line may break: after it the next line starts.
  size_t breakAt = std::u32string::npos;
  float widthAtBreak = 0.f;
  auto breaksAfter = [&](size_t i) {
    return i + 1 < end && !NoLineEnd(text[i]) && !NoLineStart(text[i + 1]);
  };
  for (size_t i = begin; i < end; ++i) {
    char32_t c = text[i];
    float a = advance(c);
    if (wrap && width + a > wrapWidth && i > lineStart && !Breakable(c)) {
      if (breakAt != std::u32string::npos && breakAt > lineStart) {
        lines.push_back({lineStart, breakAt, widthAtBreak});
        // Skip the spaces the line broke at.
        size_t next = breakAt;
        while (next < i && Breakable(text[next])) ++next;
        lineStart = next;
      } else {
        // No place to break: split the word, keeping a closing mark off the new line's start.
        size_t split = i;
        while (split > lineStart + 1 && NoLineStart(text[split])) --split;
        float w = 0.f;
        for (size_t k = lineStart; k < split; ++k) w += advance(text[k]);
        lines.push_back({lineStart, split, w});
        lineStart = split;
        ++splits;
      }
      width = 0.f;
      for (size_t k = lineStart; k < i; ++k) width += advance(text[k]);
      breakAt = std::u32string::npos;
    }
    if (Breakable(c)) {
      if (!(i + 1 < end && NoLineStart(text[i + 1])) && !(i > begin && NoLineEnd(text[i - 1]))) {
        breakAt = i;
        widthAtBreak = width;
      }
    } else if (IsWideChar(c) && breaksAfter(i)) {
      // A line may break right after a wide character.
      width += a;
      breakAt = i + 1;
      widthAtBreak = width;
      continue;
    }
    width += a;
  }
  lines.push_back({lineStart, end, width});
  return splits;
}

}  // namespace

std::vector<TextLine> BreakLines(Font* font, const std::u32string& text, const TextSettings& s) {
  std::vector<TextLine> lines;
  auto advance = [&](char32_t c) {
    if (c == U'\n' || c == U'\r') return 0.f;
    return font ? font->Advance(c, s.fontSize, s.bold) : s.fontSize * (IsWideChar(c) ? 1.f : 0.5f);
  };
  // Trailing spaces do not count towards a line's width.
  auto trim = [&](std::vector<TextLine>& ls, size_t from) {
    for (size_t k = from; k < ls.size(); ++k) {
      TextLine& l = ls[k];
      size_t e = l.end;
      while (e > l.begin && Breakable(text[e - 1])) {
        l.width -= advance(text[e - 1]);
        --e;
      }
      l.width = std::max(0.f, l.width);
    }
  };
  std::vector<TextLine> trial;
  size_t begin = 0;
  while (true) {
    size_t end = text.find(U'\n', begin);
    if (end == std::u32string::npos) end = text.size();
    const size_t first = lines.size();
    const int splits = GreedyLines(text, begin, end, s.wrapWidth, advance, lines);
    trim(lines, first);
    const size_t count = lines.size() - first;
    if (s.wrapWidth > 0.f && count >= 2) {
      // A wrapped paragraph is balanced: set at the narrowest width that still takes no more
      // lines, so its last line never holds a lone word or mark while the others are full.
      float lo = 0.f, hi = s.wrapWidth;
      for (size_t k = first; k < lines.size(); ++k) lo = std::max(lo, lines[k].width * 0.5f);
      std::vector<TextLine> best(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
      for (int step = 0; step < 14 && hi - lo > 0.5f; ++step) {
        const float mid = (lo + hi) * 0.5f;
        trial.clear();
        const int trialSplits = GreedyLines(text, begin, end, mid, advance, trial);
        trim(trial, 0);
        if (trial.size() <= count && trialSplits <= splits) {
          hi = mid;
          best = trial;
        } else {
          lo = mid;
        }
      }
      // Even lines may still end on a short last line when the breaks fall badly (a closing
      // mark keeps the word before it on the line above): pull a word down from the line
      // above while the last line is short and what it takes still fits.
      const float width = hi;
      for (int pull = 0; pull < 2 && best.size() >= 2; ++pull) {
        TextLine& above = best[best.size() - 2];
        TextLine& last = best.back();
        float widest = 0.f;
        for (const TextLine& l : best) widest = std::max(widest, l.width);
        if (last.width >= widest * 0.45f) break;
        size_t cut = std::u32string::npos;
        for (size_t p = above.end - 1; p > above.begin + 1; --p) {
          const bool afterWide = IsWideChar(text[p - 1]) && !NoLineEnd(text[p - 1]) &&
                                 !NoLineStart(text[p]) && !Breakable(text[p]);
          const bool afterSpace = Breakable(text[p - 1]) && !Breakable(text[p]) &&
                                  !NoLineStart(text[p]);
          if (afterWide || afterSpace) {
            cut = p;
            break;
          }
        }
        if (cut == std::u32string::npos) break;
        float taken = 0.f;
        for (size_t k = cut; k < last.end; ++k) taken += advance(text[k]);
        if (taken > width) break;
        size_t aboveEnd = cut;
        while (aboveEnd > above.begin && Breakable(text[aboveEnd - 1])) --aboveEnd;
        float aboveWidth = 0.f;
        for (size_t k = above.begin; k < aboveEnd; ++k) aboveWidth += advance(text[k]);
        above.end = aboveEnd;
        above.width = aboveWidth;
        last.begin = cut;
        last.width = taken;
      }
      lines.resize(first);
      lines.insert(lines.end(), best.begin(), best.end());
    }
    if (end == text.size()) break;
    begin = end + 1;
  }
  return lines;
}

Vec2 MeasureText(Font* font, std::string_view utf8, const TextSettings& s) {
  std::u32string text = DecodeUtf8(utf8);
  auto lines = BreakLines(font, text, s);
  float w = 0.f;
  for (auto& l : lines) w = std::max(w, l.width);
  float lineHeight = font ? font->LineHeight(s.fontSize) : static_cast<float>(s.fontSize) * 1.2f;
  float spacing = std::isfinite(s.lineSpacing) ? s.lineSpacing : 1.f;
  float h =
      text.empty() ? 0.f : lineHeight + lineHeight * spacing * static_cast<float>(lines.size() - 1);
  return {std::ceil(w), std::ceil(h)};
}

}  // namespace engine::ui
