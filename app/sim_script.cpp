// Script parsing for the headless driver.
#include "app/sim_script.h"


#include <cmath>
#include <sstream>

#include "engine/core/file_read.h"
#include "engine/core/time.h"

namespace app {
namespace {
// Turns the text of a driver script into a list of commands, kept in the order of their lines.
// ReadScriptFile supplies the text and ParseScript walks it line by line, with the helpers here
// converting numbers and taking what is left of a line. Frames are checked one at a time, never
// against each other, so they may repeat or go backwards in the result. One bad line discards the
// commands gathered before it.
bool ParseLong(const std::string& s, long long& out) {
  try {
    size_t used = 0;
    out = std::stoll(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}
// An empty string makes stof throw, so a missing token fails just like a malformed one. The length
// check rejects "1.5x", although `out` already holds 1.5 by then; use `out` only after true.
bool ParseFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    // "nan" and "inf" read as numbers, but no script value may be one.
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}
// Takes the unread part of the line without its outer blanks; inner spaces stay, so "  Start
// Button " gives "Start Button". Nothing left gives "".
std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  size_t start = rest.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  size_t end = rest.find_last_not_of(" \t\r");
  return rest.substr(start, end - start + 1);
}
}  // namespace

std::optional<std::string> ReadScriptFile(const std::string& path, std::string& error) {
  std::string why;
  auto text = engine::ReadRegularFile(path, kMaxScriptBytes, why);
  if (!text) error = "--script " + path + ": " + why;
  return text;
}

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error) {
  std::vector<ScriptCommand> out;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Without this, a blank line in a file with CRLF endings would hold "\r" and be taken for a
    // command.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "script line " + std::to_string(number) + " \"" + line + "\": " + why;
      return std::nullopt;
    };
    std::istringstream in(line);
    std::string frameText, command;
    in >> frameText >> command;
    ScriptCommand c{};
    // The frame is judged before the command, so "5x tap A" reports the frame, while "12" alone
    // passes here and ends as a missing command.
    if (!ParseLong(frameText, c.frame) || c.frame < 0)
      return fail("the frame is not a number >= 0");
    if (command == "pointer" || command == "key") {
      std::string phase;
      in >> phase;
      if (command == "pointer") {
        c.kind = ScriptCommand::Kind::Pointer;
        if (phase == "down")
          c.inputKind = engine::InputEvent::Kind::PointerDown;
        else if (phase == "move")
          c.inputKind = engine::InputEvent::Kind::PointerMove;
        else if (phase == "up")
          c.inputKind = engine::InputEvent::Kind::PointerUp;
        else
          return fail("pointer needs down, move or up");
        std::string xs, ys;
        in >> xs >> ys;
        if (!ParseFloat(xs, c.x) || !ParseFloat(ys, c.y))
          return fail("pointer needs X and Y, finite numbers");
      } else {
        c.kind = ScriptCommand::Kind::Key;
        if (phase == "down")
          c.inputKind = engine::InputEvent::Kind::KeyDown;
        else if (phase == "up")
          c.inputKind = engine::InputEvent::Kind::KeyUp;
        else
          return fail("key needs down or up");
        std::string k;
        in >> k;
        auto key = engine::ParseKey(k);
        if (!key) return fail("unknown key \"" + k + "\"");
        c.key = *key;
      }
      // Shared by pointer and key: "7 pointer down 10 20 30" fails here because of the 30.
      if (!Rest(in).empty()) return fail("unexpected text after the command");
    } else if (command == "tap") {
      c.kind = ScriptCommand::Kind::Tap;
      c.name = Rest(in);
      if (c.name.empty()) return fail("tap needs an object name");
    } else if (command == "host") {
      c.kind = ScriptCommand::Kind::Host;
      in >> c.name >> c.method;
      if (c.name.empty() || c.method.empty()) return fail("host needs OBJECT and METHOD");
      // The value may be empty and may contain spaces: "10 host A B c d" gives the value "c d".
      c.value = Rest(in);
    } else if (command == "timescale") {
      c.kind = ScriptCommand::Kind::TimeScale;
      std::string s;
      in >> s;
      if (!ParseFloat(s, c.scale) || c.scale < 0 || c.scale > engine::Time::kMaxTimeScale)
        return fail("timescale needs a finite number from 0 to " +
                    std::to_string(static_cast<int>(engine::Time::kMaxTimeScale)));
      if (!Rest(in).empty()) return fail("unexpected text after the command");
    } else if (command == "load") {
      c.kind = ScriptCommand::Kind::Load;
      c.name = Rest(in);
      if (c.name.empty()) return fail("load needs a scene name or index");
    } else {
      return fail(command.empty() ? "missing command" : "unknown command \"" + command + "\"");
    }
    out.push_back(std::move(c));
  }
  // A script of only blanks and "#" lines yields an empty list, which is a success and differs
  // from nullopt.
  return out;
}

}  // namespace app
