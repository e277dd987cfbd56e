// Scripts of the headless driver: lines "<frame> <command>" that feed input, host messages, time
// scale changes and scene loads to given frames.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace app {

struct ScriptCommand {
  enum class Kind { Pointer, Key, Tap, Host, TimeScale, Load } kind;
  long long frame = 0;
  engine::InputEvent::Kind inputKind = engine::InputEvent::Kind::PointerDown;
  float x = 0, y = 0;
  engine::Key key = engine::Key::Unknown;
  std::string name;    // tap target, host object, scene
  std::string method;  // host operation
  std::string value;   // host value
  float scale = 1.f;
};

/// The largest script file read (a line per frame for a long run fits many times over).
inline constexpr size_t kMaxScriptBytes = size_t{16} << 20;

/// The whole text of a script file; nullopt (with `error` naming the file and the reason) when it
/// cannot be read, is no regular file (a pipe or device is never read from) or is larger than
/// `kMaxScriptBytes`.
std::optional<std::string> ReadScriptFile(const std::string& path, std::string& error);

/// Parses a whole script. On the first bad line returns nullopt and sets `error` to a message that
/// names the line.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error);

}  // namespace app
