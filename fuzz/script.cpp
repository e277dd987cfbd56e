// Any text as a driver script. The parser must either name a bad line or give commands whose
// numbers are all finite and whose fields are filled as their kind needs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/sim_script.h"

namespace {

[[noreturn]] void Finding(const char* what, const app::ScriptCommand& c) {
  std::fprintf(stderr, "script: %s (frame %lld)\n", what, c.frame);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto commands = app::ParseScript(text, error);
  if (!commands) {
    if (error.rfind("script line ", 0) != 0) {
      std::fprintf(stderr, "script: a refused script without a line named: %s\n", error.c_str());
      std::abort();
    }
    return 0;
  }
  using Kind = app::ScriptCommand::Kind;
  for (const app::ScriptCommand& c : *commands) {
    if (c.frame < 0) Finding("a negative frame", c);
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) Finding("a pointer position is not finite", c);
    if (!std::isfinite(c.scale) || c.scale < 0) Finding("a time scale is not a finite number >= 0", c);
    if (c.kind == Kind::Host && (c.name.empty() || c.method.empty()))
      Finding("a host message without its object or operation", c);
    if ((c.kind == Kind::Tap || c.kind == Kind::Load) && c.name.empty())
      Finding("a tap or load without its name", c);
  }
  return 0;
}
