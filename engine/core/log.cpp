// The process-wide log and its sinks.
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {
struct SinkEntry {
  int id;
  LogSink sink;
};
std::vector<SinkEntry>& Sinks() {
  static std::vector<SinkEntry> sinks;
  return sinks;
}
int g_nextId = 1;
// Lines may come from worker threads (the mixer's, a background writer's): one line at a time.
// Recursive, because a sink may log or change the sinks while it runs.
std::recursive_mutex& Guard() {
  static std::recursive_mutex guard;
  return guard;
}
}  // namespace

char Log::Letter(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return 'I';
    case LogLevel::Warning:
      return 'W';
    case LogLevel::Error:
      return 'E';
  }
  return '?';
}

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  // Copy first: a sink may add or remove sinks while it runs.
  auto sinks = Sinks();
  for (auto& entry : sinks) entry.sink(level, text);
}

int Log::AddSink(LogSink sink) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  int id = g_nextId++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  auto& sinks = Sinks();
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](auto& e) { return e.id == id; }),
              sinks.end());
}

void Log::ClearSinks() {
  std::lock_guard<std::recursive_mutex> lock(Guard());
  Sinks().clear();
}

LogSink Log::ConsoleSink() {
  return [](LogLevel level, std::string_view text) {
    std::fprintf(stdout, "%c %.*s\n", Letter(level), static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
  };
}

LogCapture::LogCapture() {
  id_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    std::string line(1, Log::Letter(level));
    line += ' ';
    line += text;
    lines.push_back(std::move(line));
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Has(std::string_view line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int LogCapture::Count(std::string_view part) const {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  }));
}

}  // namespace engine
