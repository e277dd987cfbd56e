// Stored shader programs. Compiling from source makes the driver build its whole shading-language
// front end, which then stays resident for the context's life (about 6 MB under the software
// renderer) and costs start time. So a program linked once is kept as the driver's own binary in a
// cache folder and loaded from there on later starts. The file name is a hash of both sources and
// the driver's identity, so another driver, driver version, context kind or source never meets a
// stale file; a binary the driver refuses anyway (or a damaged file) is logged, relinked from
// source and stored again. Writing the binaries is left to the background writer, so a first
// start does not wait for the disk; a fresh context of the same process (the renewal after a
// start that compiled) takes the binaries it just stored from memory.
//
// File: "RFPB", format version, the driver's binary format, byte length, then the bytes.
#include "engine/desktop/detail/render_gl_program_store.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace engine {
namespace {

GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("Renderer: shader does not compile: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint LinkFromSource(const char* vs, const char* fs, bool retrievable) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  if (!v || !f) {
    glDeleteShader(v);
    glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  if (retrievable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion; detaching it lets the driver free its
  // compiled form now instead of keeping it for the program's whole life.
  glDetachShader(p, v);
  glDetachShader(p, f);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("Renderer: shader does not link: ") + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

constexpr char kBinaryMagic[4] = {'R', 'F', 'P', 'B'};
constexpr uint32_t kBinaryVersion = 1;
constexpr size_t kBinaryHeader = 16;
constexpr uint32_t kBinaryMaxBytes = 64u << 20;

uint64_t Fnv1a(std::string_view text, uint64_t h = 14695981039346656037ull) {
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string GlString(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

std::filesystem::path BinaryPathFor(const std::filesystem::path& folder, const char* vs,
                                    const char* fs) {
  std::string key = std::string(vs) + '\0' + fs + '\0' + GlString(GL_VENDOR) + '\0' +
                    GlString(GL_RENDERER) + '\0' + GlString(GL_VERSION);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(Fnv1a(key)));
  return folder / name;
}

uint32_t ReadU32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Binaries stored by this process, by file, until a link takes them: a fresh context reads
// them here instead of waiting for the writer.
std::mutex gJustStoredMutex;
std::map<std::filesystem::path, std::string> gJustStored;

// A store that stores nothing (a worker's) reads a copy and leaves the binary for the fresh
// context of the store that stored it.
std::optional<std::string> TakeJustStored(const std::filesystem::path& file, bool leave) {
  std::lock_guard<std::mutex> lock(gJustStoredMutex);
  auto it = gJustStored.find(file);
  if (it == gJustStored.end()) return std::nullopt;
  if (leave) return it->second;
  std::string bytes = std::move(it->second);
  gJustStored.erase(it);
  return bytes;
}

bool JustStored(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> lock(gJustStoredMutex);
  return gJustStored.count(file) > 0;
}

std::optional<std::string> ReadStored(const std::filesystem::path& file, bool leave,
                                      bool& wellFormed) {
  wellFormed = true;
  if (auto bytes = TakeJustStored(file, leave)) return bytes;
  WaitForBackgroundWrite(file);
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  std::string bytes(size > 0 ? size_t(size) : 0, '\0');
  in.seekg(0);
  wellFormed = size >= 0 && in.read(bytes.data(), std::streamsize(bytes.size()));
  return bytes;
}

// The program from a stored binary, or 0 when there is none or the driver does not take it.
GLuint LoadBinary(const std::filesystem::path& file, bool leave) {
  bool wellFormed = true;
  std::optional<std::string> stored = ReadStored(file, leave, wellFormed);
  if (!stored) return 0;
  const std::string& bytes = *stored;
  if (!wellFormed || bytes.size() < kBinaryHeader ||
      std::memcmp(bytes.data(), kBinaryMagic, 4) != 0 ||
      ReadU32(bytes.data() + 4) != kBinaryVersion ||
      ReadU32(bytes.data() + 12) != bytes.size() - kBinaryHeader ||
      bytes.size() - kBinaryHeader > kBinaryMaxBytes) {
    Log::Warning("Renderer: stored shader program " + file.string() +
                 " is damaged; linking from source");
    return 0;
  }
  GLuint p = glCreateProgram();
  glProgramBinary(p, ReadU32(bytes.data() + 8), bytes.data() + kBinaryHeader,
                  GLsizei(bytes.size() - kBinaryHeader));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!ok) {
    Log::Info("Renderer: the driver does not take the stored shader program " + file.string() +
              "; linking from source");
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Stores a linked program's binary: handed to the background writer (written atomically, so a
// reader never sees half a file) and kept in memory for a fresh context of this process. A
// failed write only costs the next start its compile; it is logged once per program.
bool StoreBinary(GLuint program, const std::filesystem::path& file) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || uint32_t(length) > kBinaryMaxBytes) return false;
  std::string bytes(kBinaryHeader + size_t(length), '\0');
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, bytes.data() + kBinaryHeader);
  if (glGetError() != GL_NO_ERROR || written != length) return false;
  const uint32_t header[3] = {kBinaryVersion, uint32_t(format), uint32_t(written)};
  std::memcpy(bytes.data(), kBinaryMagic, 4);
  std::memcpy(bytes.data() + 4, header, sizeof header);
  {
    std::lock_guard<std::mutex> lock(gJustStoredMutex);
    gJustStored[file] = bytes;
  }
  // A write that fails leaves the copy in memory: the fresh context of this start still loads
  // the program from it instead of compiling it a second time.
  WriteFileAtomicallyInBackground(file, std::move(bytes), [file] {
    Log::Warning("Renderer: cannot store the shader program in " + file.parent_path().string() +
                 "; the next start compiles it again");
  });
  return true;
}

}  // namespace

GLuint GlProgramStore::Link(const ShaderPair& sources) {
  const char* vs = sources.vertex.c_str();
  const char* fs = sources.fragment.c_str();
  if (folder_.empty()) return LinkFromSource(vs, fs, false);
  const std::filesystem::path file = BinaryPathFor(folder_, vs, fs);
  if (GLuint p = LoadBinary(file, !storeLinked_)) {
    ++fromStore_;
    return p;
  }
  GLuint p = LinkFromSource(vs, fs, storeLinked_);
  if (p && storeLinked_ && StoreBinary(p, file)) storing_.push_back(file);
  return p;
}

bool GlProgramStore::HasStored(const ShaderPair& sources) const {
  if (folder_.empty()) return false;
  const std::filesystem::path file =
      BinaryPathFor(folder_, sources.vertex.c_str(), sources.fragment.c_str());
  std::error_code error;
  return JustStored(file) || std::filesystem::exists(file, error);
}

void GlProgramStore::FinishStores() const {
  for (const std::filesystem::path& file : storing_) WaitForBackgroundWrite(file);
}

}  // namespace engine
