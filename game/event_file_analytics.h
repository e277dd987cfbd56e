// An analytics system of the game's own: every event becomes one JSON line in a file, so an
// integrator can watch the facade at work. Lines are batched, handed to a writer thread at most
// once a frame and appended there; the file is rotated at 1 MB, keeping one previous file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analytics/i_analytics_interface.h"

namespace Brindlewood::Analytics {

/// Writes events to "events.jsonl" in its folder, one JSON object per line:
/// `{"time":"2026-12-23T16:10:00.123Z","event":"level_fail","parameters":{"percentage":42}}`.
/// "time" is the wall-clock time of the event in UTC; "parameters" is `{}` for an event alone,
/// `{name: value}` for one named value and an array of the values for the list form.
///
/// `LogEvent` only appends to the frame's batch; `Flush` hands the batch to the writer thread
/// without waiting for the disk. The writer appends whole lines, one write per batch and file, so
/// a process that dies loses at most the batch it had not handed over; a line cut short by a
/// crash in the middle of a write is removed when the file is next opened. Before a line would take
/// the file past `rotateBytes`, the file becomes "events.jsonl.1" (replacing an older one) and a
/// new file starts; when that rotation is refused, one error line says so and no more events
/// are written to the file in this run. The file is never opened through a link nor waited on
/// as a pipe: such a thing at its name is set aside (like a damaged file, with a warning) and a
/// new file starts. Main thread only, apart from the writer it owns.
class EventFileAnalytics : public IAnalyticsInterface {
 public:
  static constexpr size_t kRotateBytes = 1024 * 1024;
  static constexpr const char* kFileName = "events.jsonl";
  static constexpr const char* kPreviousFileName = "events.jsonl.1";

  /// Writes into `folder` (created on the first write).
  explicit EventFileAnalytics(std::filesystem::path folder, size_t rotateBytes = kRotateBytes);
  /// Hands over what is left and waits until the writer has written it.
  ~EventFileAnalytics() override;
  EventFileAnalytics(const EventFileAnalytics&) = delete;
  EventFileAnalytics& operator=(const EventFileAnalytics&) = delete;

  std::string pName() const override { return "EventFile"; }
  void LogEvent(const std::string& eventName) override;
  void LogEvent(const std::string& eventName, const std::string& parameterName,
                int32_t parameterValue) override;
  void LogEvent(const std::string& eventName, const std::string& parameterName,
                double parameterValue) override;
  void LogEvent(const std::string& eventName, const std::string& parameterName,
                int64_t parameterValue) override;
  void LogEvent(const std::string& eventName,
                const std::vector<AnalyticsValue>& parameterList) override;

  /// Hands the events logged since the last call to the writer; returns at once. A write error
  /// of the writer is reported here, as one error line per distinct message.
  void Flush();
  /// Flushes and blocks until the writer has written everything handed over (tests, shutdown).
  void WaitWritten();

  std::filesystem::path file() const { return folder_ / kFileName; }
  std::filesystem::path previousFile() const { return folder_ / kPreviousFileName; }

 private:
  void Append(const std::string& line);
  void WriterLoop();
  // Writer thread only.
  bool Open();
  void Write(const std::string& batch);
  bool Rotate();
  bool WriteAll(const char* data, size_t length);
  void Fail(const std::string& message);
  void Notice(const std::string& message);

  const std::filesystem::path folder_;
  const size_t rotateBytes_;
  std::string batch_;  // main thread: the lines of the current frame

  std::mutex mutex_;
  std::condition_variable wake_, written_;
  std::string pending_;   // handed over, not yet taken by the writer
  bool writing_ = false;  // the writer holds a batch it has not finished
  bool stopping_ = false;
  std::string error_;     // the writer's last failure, reported by Flush
  std::vector<std::string> notices_;  // the writer's warnings, each logged once by Flush
  std::string reported_;  // main thread: the failure reported last

  // Writer thread state.
  int fd_ = -1;
  size_t size_ = 0;
  bool stopped_ = false;  // the file could not be rotated or is not ours: nothing more is written

  std::thread writer_;  // last: started once everything above is in place
};

}  // namespace Brindlewood::Analytics
