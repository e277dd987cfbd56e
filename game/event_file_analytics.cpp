// The event file: JSON lines built on the main thread, appended by a writer thread, rotated at a
// size limit, with a torn last line (a crash mid-write) cut off when the file is opened.
#include "game/event_file_analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace Brindlewood::Analytics {
namespace {

using Json = nlohmann::ordered_json;

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
  return text;
}

Json ToJson(const AnalyticsValue& value) {
  struct Visitor {
    Json operator()(bool v) const { return v; }
    Json operator()(int32_t v) const { return v; }
    Json operator()(int64_t v) const { return v; }
    // JSON has no NaN or infinity; those travel as their text.
    Json operator()(double v) const { return std::isfinite(v) ? Json(v) : Json(DoubleToString(v)); }
    Json operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, value.value());
}

std::string Line(const std::string& eventName, Json parameters) {
  Json line;
  line["time"] = UtcNow();
  line["event"] = eventName;
  line["parameters"] = std::move(parameters);
  // Texts that are not valid UTF-8 are written with replacement characters rather than refused.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string Describe(const char* what, const std::filesystem::path& path) {
  return std::string("EventFileAnalytics: ") + what + " " + path.string() + ": " +
         std::strerror(errno);
}

// The length of the file's first `size` bytes up to and including its last line feed (0 when it
// has none); `size` itself when the file cannot be read.
size_t WholeLinesLength(int fd, size_t size) {
  size_t keep = 0;
  char buffer[4096];
  for (size_t end = size; end > 0;) {
    const size_t chunk = end < sizeof buffer ? end : sizeof buffer;
    if (::pread(fd, buffer, chunk, static_cast<off_t>(end - chunk)) !=
        static_cast<ssize_t>(chunk))
      return size;
    size_t i = chunk;
    while (i > 0 && buffer[i - 1] != '\n') --i;
    if (i > 0) {
      keep = end - chunk + i;
      break;
    }
    end -= chunk;
  }
  return keep;
}

}  // namespace

EventFileAnalytics::EventFileAnalytics(std::filesystem::path folder, size_t rotateBytes)
    : folder_(std::move(folder)), rotateBytes_(rotateBytes) {
  writer_ = std::thread([this] { WriterLoop(); });
}

EventFileAnalytics::~EventFileAnalytics() {
  Flush();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
  if (fd_ >= 0) ::close(fd_);
}

void EventFileAnalytics::LogEvent(const std::string& eventName) {
  Append(Line(eventName, Json::object()));
}

void EventFileAnalytics::LogEvent(const std::string& eventName, const std::string& parameterName,
                                  int32_t parameterValue) {
  Append(Line(eventName, Json{{parameterName, parameterValue}}));
}

void EventFileAnalytics::LogEvent(const std::string& eventName, const std::string& parameterName,
                                  double parameterValue) {
  Append(Line(eventName, Json{{parameterName, ToJson(parameterValue)}}));
}

void EventFileAnalytics::LogEvent(const std::string& eventName, const std::string& parameterName,
                                  int64_t parameterValue) {
  Append(Line(eventName, Json{{parameterName, parameterValue}}));
}

void EventFileAnalytics::LogEvent(const std::string& eventName,
                                  const std::vector<AnalyticsValue>& parameterList) {
  Json list = Json::array();
  for (const AnalyticsValue& v : parameterList) list.push_back(ToJson(v));
  Append(Line(eventName, std::move(list)));
}

void EventFileAnalytics::Append(const std::string& line) { batch_ += line; }

void EventFileAnalytics::Flush() {
  std::string failure;
  std::vector<std::string> notices;
  bool handed = false;
  {
    std::lock_guard lock(mutex_);
    if (!batch_.empty()) {
      if (pending_.empty())
        pending_.swap(batch_);
      else
        pending_ += batch_;
      batch_.clear();
      handed = true;
    }
    failure = error_;
    notices.swap(notices_);
  }
  if (handed) wake_.notify_one();
  for (const std::string& n : notices) engine::Log::Warning(n);
  if (failure != reported_) {
    reported_ = failure;
    if (!failure.empty()) engine::Log::Error(failure);
  }
}

void EventFileAnalytics::WaitWritten() {
  Flush();
  std::unique_lock lock(mutex_);
  written_.wait(lock, [&] { return pending_.empty() && !writing_; });
}

void EventFileAnalytics::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return !pending_.empty() || stopping_; });
    if (pending_.empty()) break;  // stopping, and everything is written
    std::string batch;
    batch.swap(pending_);
    writing_ = true;
    lock.unlock();
    Write(batch);
    lock.lock();
    writing_ = false;
    written_.notify_all();
  }
}

void EventFileAnalytics::Fail(const std::string& message) {
  std::lock_guard lock(mutex_);
  error_ = message;
}

bool EventFileAnalytics::Open() {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::filesystem::path path = file();
  // Never through a link, never waiting on a pipe: what is at the name but is no plain file is
  // set aside once (with a line) and a new file starts.
  constexpr int kFlags = O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  for (int attempt = 0;; ++attempt) {
    fd_ = ::open(path.c_str(), kFlags, 0644);
    struct stat info {};
    std::string what;
    if (fd_ < 0 && errno == ELOOP) {
      what = "a symbolic link";
    } else if (fd_ < 0) {
      Fail(Describe("cannot open", path));
      return false;
    } else if (::fstat(fd_, &info) != 0) {
      Fail(Describe("cannot read the size of", path));
      ::close(fd_);
      fd_ = -1;
      return false;
    } else if (!S_ISREG(info.st_mode)) {
      what = "not a regular file";
      ::close(fd_);
      fd_ = -1;
    } else {
      size_ = static_cast<size_t>(info.st_size);
      break;
    }
    const std::filesystem::path aside = engine::AsideName(path);
    if (attempt > 0 || aside.empty() || ::rename(path.c_str(), aside.c_str()) != 0) {
      Fail("EventFileAnalytics: " + path.string() + " is " + what +
           " and cannot be set aside; no events are written to it");
      stopped_ = true;
      return false;
    }
    Notice("EventFileAnalytics: " + path.string() + " was " + what + "; it is kept as " +
           aside.string() + " and a new event file starts");
  }
  // A crash in the middle of a write can leave a last line without its line feed; cut the file
  // back to its last whole line so every line stays a whole JSON object.
  if (size_ > 0) {
    const size_t keep = WholeLinesLength(fd_, size_);
    if (keep != size_ && ::ftruncate(fd_, static_cast<off_t>(keep)) == 0) size_ = keep;
  }
  return true;
}

void EventFileAnalytics::Write(const std::string& batch) {
  if (stopped_ || (fd_ < 0 && !Open())) return;
  // Batches handed over while the writer was busy arrive joined; each file still takes whole
  // lines only up to the limit, and only a single line longer than the limit goes past it.
  size_t pos = 0;
  while (pos < batch.size()) {
    const size_t room = size_ < rotateBytes_ ? rotateBytes_ - size_ : 0;
    size_t end = pos;
    if (room > 0) {
      const size_t lastFeed = batch.rfind('\n', std::min(batch.size(), pos + room) - 1);
      if (lastFeed != std::string::npos && lastFeed >= pos) end = lastFeed + 1;
    }
    if (end == pos) {
      if (size_ > 0) {
        if (!Rotate()) return;
        continue;
      }
      const size_t feed = batch.find('\n', pos);
      end = feed == std::string::npos ? batch.size() : feed + 1;
    }
    if (!WriteAll(batch.data() + pos, end - pos)) return;
    pos = end;
  }
}

bool EventFileAnalytics::Rotate() {
  ::close(fd_);
  fd_ = -1;
  std::error_code ec;
  std::filesystem::rename(file(), previousFile(), ec);
  // A refused rotation (a folder at the previous file's name, a folder that takes no renames)
  // would leave the full file in place and the writer trying again for ever; so would a
  // "successful" one that left it (the two names one file): the writer stops instead.
  if (!ec) {
    if (!Open()) return false;  // reported; the next batch tries again
    if (size_ == 0) return true;
    ::close(fd_);
    fd_ = -1;
  }
  Fail("EventFileAnalytics: cannot rotate " + file().string() + " into " +
       previousFile().string() + (ec ? ": " + ec.message() : std::string()) +
       "; no more events are written to the file in this run");
  stopped_ = true;
  return false;
}

void EventFileAnalytics::Notice(const std::string& message) {
  std::lock_guard lock(mutex_);
  notices_.push_back(message);
}

bool EventFileAnalytics::WriteAll(const char* data, size_t length) {
  const size_t before = size_;
  while (length > 0) {
    const ssize_t n = ::write(fd_, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(Describe("cannot write", file()));
      // Drop the part that made it, so the file keeps ending in a whole line.
      if (size_ != before && ::ftruncate(fd_, static_cast<off_t>(before)) == 0) size_ = before;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
    size_ += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace Brindlewood::Analytics
