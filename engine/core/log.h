// The console log: information, warning and error lines fanned out to any number of sinks.
// Sinks are plain callables; the console sink prints "I <text>", "W <text>" or "E <text>".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// A log sink receives every line written after it was added.
using LogSink = std::function<void(LogLevel, std::string_view)>;

/// The process-wide log. Writing with no sink drops the line.
class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  /// Adds a sink and returns its id for RemoveSink.
  static int AddSink(LogSink sink);
  static void RemoveSink(int id);
  /// Removes every sink (tests use this to start clean).
  static void ClearSinks();

  /// A sink that writes "I text", "W text" or "E text" lines to standard output.
  static LogSink ConsoleSink();
  /// The one-letter prefix of a level.
  static char Letter(LogLevel level);
};

/// Captures log lines for as long as it lives; tests read `lines` as "I text" strings.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines;
  /// True when some captured line equals `line` exactly (with its "I " / "W " / "E " prefix).
  bool Has(std::string_view line) const;
  /// Number of captured lines that contain `part`.
  int Count(std::string_view part) const;

 private:
  int id_;
};

}  // namespace engine
