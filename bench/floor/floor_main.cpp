// The floor for the desktop figures: the bare window library and OpenGL, opening the same window
// as the game (540 x 960, OpenGL 3.3 core, vsync off) and clearing it every frame. Prints the wall
// clock of its first present so a script can measure exec to first frame.
//
// Two references for the memory figure, off unless asked for: `--draw` also draws one shaded
// triangle over the window each frame, with a program kept as the driver's binary in the cache
// folder as the game keeps its programs (so it shows what the driver needs to shade anything at
// all); `--sound` also opens the default sound device with one context as the game's mixer does.
#include <AL/alc.h>
#include <AL/efx.h>
#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Only the C library, SDL2 and epoxy are linked, so the plain floor loads nothing more than a bare
// window needs; the sound library is opened at run time, only for `--sound`.
namespace {
long long WallNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

constexpr char kVertex[] = R"(#version 330 core
void main() {
  vec2 corner = vec2[](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0))[gl_VertexID];
  gl_Position = vec4(corner, 0.0, 1.0);
})";
constexpr char kFragment[] = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(0.99, 0.89 * gl_FragCoord.y / 960.0, 0.54, 1.0); })";

// $XDG_CACHE_HOME/ringfall-floor (else ~/.cache/ringfall-floor), made when missing.
bool ProgramFile(char* path, size_t size) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  char folder[4096];
  if (cache && *cache) {
    std::snprintf(folder, sizeof folder, "%s/ringfall-floor", cache);
  } else if (home && *home) {
    std::snprintf(folder, sizeof folder, "%s/.cache", home);
    mkdir(folder, 0755);
    std::snprintf(folder, sizeof folder, "%s/.cache/ringfall-floor", home);
  } else {
    return false;
  }
  mkdir(folder, 0755);
  return std::snprintf(path, size, "%s/triangle.bin", folder) < int(size);
}

// The triangle's program: the stored binary when the driver takes it, else compiled and stored
// (written aside, then renamed, so a reader never sees half a file).
GLuint TriangleProgram() {
  char file[4200];
  const bool stored = ProgramFile(file, sizeof file);
  GLuint p = glCreateProgram();
  GLint ok = 0;
  if (FILE* in = stored ? std::fopen(file, "rb") : nullptr) {
    static char bytes[1 << 20];
    const size_t n = std::fread(bytes, 1, sizeof bytes, in);
    std::fclose(in);
    GLenum format = 0;
    if (n > sizeof format && n < sizeof bytes) {
      std::memcpy(&format, bytes, sizeof format);
      glProgramBinary(p, format, bytes + sizeof format, GLsizei(n - sizeof format));
      glGetProgramiv(p, GL_LINK_STATUS, &ok);
      while (glGetError() != GL_NO_ERROR) {
      }
    }
  }
  if (ok) return p;
  glDeleteProgram(p);
  p = glCreateProgram();
  glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  const char* sources[] = {kVertex, kFragment};
  const GLenum kinds[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
  GLuint shaders[2];
  for (int i = 0; i < 2; ++i) {
    shaders[i] = glCreateShader(kinds[i]);
    glShaderSource(shaders[i], 1, &sources[i], nullptr);
    glCompileShader(shaders[i]);
    glAttachShader(p, shaders[i]);
  }
  glLinkProgram(p);
  for (GLuint s : shaders) {
    glDetachShader(p, s);
    glDeleteShader(s);
  }
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  GLint length = 0;
  glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
  if (!ok || length <= 0 || !stored) return p;
  char* binary = static_cast<char*>(std::malloc(sizeof(GLenum) + size_t(length)));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(p, length, &written, &format, binary + sizeof format);
  std::memcpy(binary, &format, sizeof format);
  char part[4300];
  std::snprintf(part, sizeof part, "%s.part", file);
  if (FILE* out = std::fopen(part, "wb")) {
    const size_t n = sizeof format + size_t(written);
    const bool whole = std::fwrite(binary, 1, n, out) == n;
    if (std::fclose(out) == 0 && whole) std::rename(part, file);
  }
  std::free(binary);
  return p;
}

// The sound device and one context, with the attributes the game's mixer asks for.
struct Sound {
  void* library = nullptr;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool Open() {
    library = dlopen("libopenal.so.1", RTLD_NOW);
    if (!library) return false;
    auto open = reinterpret_cast<LPALCOPENDEVICE>(dlsym(library, "alcOpenDevice"));
    auto create = reinterpret_cast<LPALCCREATECONTEXT>(dlsym(library, "alcCreateContext"));
    auto current =
        reinterpret_cast<LPALCMAKECONTEXTCURRENT>(dlsym(library, "alcMakeContextCurrent"));
    if (!open || !create || !current) return false;
    const ALCint attributes[] = {
        ALC_MONO_SOURCES, 28, ALC_STEREO_SOURCES, 4, ALC_MAX_AUXILIARY_SENDS, 0, 0};
    device = open(nullptr);
    if (device) context = create(device, attributes);
    return context && current(context);
  }
  void Close() {
    if (!library) return;
    auto current =
        reinterpret_cast<LPALCMAKECONTEXTCURRENT>(dlsym(library, "alcMakeContextCurrent"));
    auto destroy = reinterpret_cast<LPALCDESTROYCONTEXT>(dlsym(library, "alcDestroyContext"));
    auto close = reinterpret_cast<LPALCCLOSEDEVICE>(dlsym(library, "alcCloseDevice"));
    if (context && current && destroy) {
      current(nullptr);
      destroy(context);
    }
    if (device && close) close(device);
  }
};
}  // namespace

int main(int argc, char** argv) {
  int frames = 1;
  bool draw = false, sound = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[i + 1]);
    draw |= std::strcmp(argv[i], "--draw") == 0;
    sound |= std::strcmp(argv[i], "--sound") == 0;
  }
  // As the game's window does: no session bus is started where none is named.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", /*overwrite=*/0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window =
      SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  Sound mixer;
  if (sound && !mixer.Open()) std::fprintf(stderr, "floor: no sound device\n");
  GLuint program = 0, vertexArray = 0;
  if (draw) {
    program = TriangleProgram();
    glGenVertexArrays(1, &vertexArray);
  }
  Uint64 start = SDL_GetPerformanceCounter();
  for (int f = 0; f < frames; ++f) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) frames = f;
    glViewport(0, 0, 540, 960);
    glClearColor(0.99f, 0.89f, 0.54f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (draw) {
      glUseProgram(program);
      glBindVertexArray(vertexArray);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    SDL_GL_SwapWindow(window);
    if (f == 0) {
      glFinish();
      std::printf("first-frame-ns %lld\n", WallNanoseconds());
      std::fflush(stdout);
    }
  }
  double seconds =
      double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
  if (frames > 1) std::printf("fps %.1f\n", frames / seconds);
  if (draw) {
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
  }
  mixer.Close();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
