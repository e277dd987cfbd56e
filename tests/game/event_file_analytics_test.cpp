// The event file: one JSON line per event in every form, batches written only when handed over,
// rotation at the size limit keeping one previous file, a torn last line cut off on open, and a
// process killed while it writes leaving whole lines only.
#include "game/event_file_analytics.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Brindlewood::Analytics::EventFileAnalytics;
using nlohmann::json;

class EventFileTest : public ::testing::Test {
 protected:
  EventFileTest() { dir_ = test_support::FreshTestFolder("ringfall-events-", /*create=*/false); }
  ~EventFileTest() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The file's lines, each parsed; fails the test on a line that is not a JSON object.
  static std::vector<json> Lines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      json parsed = json::parse(line, nullptr, false);
      EXPECT_TRUE(parsed.is_object()) << "not a JSON object: " << line;
      out.push_back(std::move(parsed));
    }
    return out;
  }
  fs::path dir_;
};

TEST_F(EventFileTest, EveryFormIsOneJsonLineWithTimeEventAndParameters) {
  {
    EventFileAnalytics events(dir_);
    EXPECT_EQ(events.pName(), "EventFile");
    events.LogEvent("start");
    events.LogEvent("level_fail", "percentage", int32_t{42});
    events.LogEvent("speed", "value", 0.25);
    events.LogEvent("coins", "total", int64_t{1} << 40);
    events.LogEvent("mix", {1, 2.5, "x\"y\n", true});
    events.LogEvent("odd", "value", std::nan(""));
    events.LogEvent(
        "bad\xFF"
        "utf8");
    events.WaitWritten();
    EXPECT_EQ(events.file(), dir_ / "events.jsonl");
  }
  const std::vector<json> lines = Lines(dir_ / "events.jsonl");
  ASSERT_EQ(lines.size(), 7u);
  for (const json& l : lines) {
    ASSERT_TRUE(l.contains("time") && l.contains("event") && l.contains("parameters")) << l;
    const std::string time = l["time"];
    EXPECT_EQ(time.size(), 24u) << time;  // 2026-12-23T16:10:00.123Z
    EXPECT_EQ(time.back(), 'Z');
  }
  EXPECT_EQ(lines[0]["event"], "start");
  EXPECT_EQ(lines[0]["parameters"], json::object());
  EXPECT_EQ(lines[1]["parameters"], json({{"percentage", 42}}));
  EXPECT_EQ(lines[2]["parameters"], json({{"value", 0.25}}));
  EXPECT_EQ(lines[3]["parameters"]["total"], int64_t{1} << 40);
  EXPECT_EQ(lines[4]["parameters"], json::parse(R"([1, 2.5, "x\"y\n", true])"));
  EXPECT_EQ(lines[5]["parameters"], json({{"value", "nan"}})) << "JSON has no NaN";
  EXPECT_EQ(lines[6]["event"], "bad\xEF\xBF\xBDutf8");
}

TEST_F(EventFileTest, NothingReachesTheFileBeforeTheBatchIsHandedOver) {
  EventFileAnalytics events(dir_);
  events.LogEvent("a");
  events.LogEvent("b");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(fs::exists(dir_ / "events.jsonl") && fs::file_size(dir_ / "events.jsonl") > 0);
  events.WaitWritten();
  EXPECT_EQ(Lines(events.file()).size(), 2u);
  // The next batch is appended to the same file.
  events.LogEvent("c");
  events.WaitWritten();
  EXPECT_EQ(Lines(events.file()).size(), 3u);
}

TEST_F(EventFileTest, RotationKeepsOnePreviousFile) {
  constexpr size_t kLimit = 4096;
  EventFileAnalytics events(dir_, kLimit);
  int logged = 0;
  // Many one-event batches, enough for several rotations.
  for (int frame = 0; frame < 300; ++frame) {
    events.LogEvent("frame", "index", int32_t{logged++});
    events.Flush();
  }
  events.WaitWritten();
  const fs::path current = dir_ / "events.jsonl", previous = dir_ / "events.jsonl.1";
  ASSERT_TRUE(fs::exists(previous));
  EXPECT_LE(fs::file_size(current), kLimit);
  EXPECT_LE(fs::file_size(previous), kLimit);
  EXPECT_GT(fs::file_size(previous), kLimit - 200)
      << "rotated only when the next batch did not fit";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename());
  EXPECT_EQ(files.size(), 2u) << "one previous file only";
  // The two files hold the newest events, in order, without a gap between them.
  std::vector<json> lines = Lines(previous);
  for (json& l : Lines(current)) lines.push_back(std::move(l));
  ASSERT_FALSE(lines.empty());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i]["parameters"]["index"], logged - static_cast<int>(lines.size() - i));
}

TEST_F(EventFileTest, ATornLastLineIsCutOffWhenTheFileIsOpened) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "events.jsonl", std::ios::binary)
      << R"({"time":"t","event":"whole","parameters":{}})"
         "\n"
         R"({"time":"t","ev)";
  {
    EventFileAnalytics events(dir_);
    events.LogEvent("next");
  }
  const std::vector<json> lines = Lines(dir_ / "events.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "whole");
  EXPECT_EQ(lines[1]["event"], "next");
}

// A rotation the folder refuses ends the file's writing with one line instead of a writer that
// renames, reopens and renames again for ever: the whole life of the writer, from the first
// event to its end, takes well under a second.
TEST_F(EventFileTest, ARefusedRotationStopsTheFileWithOneLineAndTheWriterEndsAtOnce) {
  constexpr size_t kLimit = 1024;
  struct Case {
    const char* what;
    std::function<void()> refuse;
  };
  const fs::path current = dir_ / "events.jsonl", previous = dir_ / "events.jsonl.1";
  const std::vector<Case> cases = {
      {"a folder at the previous file's name",
       [&] { fs::create_directories(previous / "inside"); }},
      {"the previous file's name a second name of the file itself",
       [&] { fs::create_hard_link(current, previous); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(current) << std::string(kLimit - 1, 'x') << "\n";
    c.refuse();
    engine::LogCapture log;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    const fs::path folder = dir_;
    std::thread life([folder, done] {
      {
        EventFileAnalytics events(folder, kLimit);
        for (int frame = 0; frame < 20; ++frame) {
          events.LogEvent("frame", "index", int32_t{frame});
          events.Flush();
        }
        events.WaitWritten();
        events.Flush();
      }
      done->set_value();
    });
    const bool inTime = ended.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    if (!inTime) {
      life.detach();  // it spins for ever: leave it, the test has failed
      FAIL() << "the writer did not end within a second";
    }
    life.join();
    EXPECT_EQ(log.Count("E EventFileAnalytics: cannot rotate"), 1);
    EXPECT_EQ(fs::file_size(current), kLimit) << "the full file is left as it was";
  }
}

// What is at the file's name but is no file of ours is never written through or waited on: it
// is set aside with a line and a new file starts.
TEST_F(EventFileTest, ALinkOrAPipeAtTheFilesNameIsSetAsideAndANewFileStarts) {
  const fs::path current = dir_ / "events.jsonl", aside = dir_ / "events.jsonl.damaged";
  const fs::path outside = dir_ / "outside.txt";
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"a link to another file", [&] { fs::create_symlink(outside, current); },
       "was a symbolic link"},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(current.c_str(), 0644), 0); },
       "was not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Text without a final line feed: a repair of a torn line would cut it.
    std::ofstream(outside) << "{\"keep\": 1}\nno line feed";
    c.make();
    engine::LogCapture log;
    {
      EventFileAnalytics events(dir_);
      events.LogEvent("after");
      events.WaitWritten();
      events.Flush();
    }
    EXPECT_EQ(log.Count(c.line), 1);
    EXPECT_EQ(log.Count("kept as " + aside.string()), 1);
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(current)));
    EXPECT_EQ(Lines(current).size(), 1u);
    EXPECT_EQ(Read(outside), "{\"keep\": 1}\nno line feed") << "nothing written through the link";
  }
}

TEST_F(EventFileTest, AnUnwritableFolderIsReportedOnceAndCostsNothingElse) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  engine::LogCapture log;
  {
    EventFileAnalytics events(dir_ / "file" / "analytics");  // a folder below a plain file
    events.LogEvent("a");
    events.WaitWritten();
    events.LogEvent("b");
    events.WaitWritten();
    events.Flush();
  }
  EXPECT_EQ(log.Count("E EventFileAnalytics: cannot open"), 1);
  EXPECT_FALSE(fs::exists(dir_ / "file" / "analytics"));
}

TEST_F(EventFileTest, AProcessKilledWhileWritingLeavesWholeLinesOnly) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Frames of many events each, as fast as it can, until it is killed.
    EventFileAnalytics events(dir_, 256 * 1024);
    const std::string padding(200, 'p');
    for (int frame = 0;; ++frame) {
      for (int i = 0; i < 50; ++i) events.LogEvent("event", {frame, i, padding});
      events.Flush();
    }
  }
  // Wait until the child has rotated at least once, then kill it in the middle of its work.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(dir_ / "events.jsonl.1") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(dir_ / "events.jsonl.1"));

  // Every line the kill left complete is a whole event. A kill that lands inside a write can
  // leave the last line of the current file cut short (the kernel stops a write between pages);
  // the rotated file was closed before the newer one began and is always whole.
  const std::string previous = Read(dir_ / "events.jsonl.1");
  ASSERT_FALSE(previous.empty());
  EXPECT_EQ(previous.back(), '\n');
  EXPECT_GT(Lines(dir_ / "events.jsonl.1").size(), 0u);
  const std::string current = Read(dir_ / "events.jsonl");
  const size_t whole = current.rfind('\n') == std::string::npos ? 0 : current.rfind('\n') + 1;
  std::istringstream complete(current.substr(0, whole));
  for (std::string line; std::getline(complete, line);)
    EXPECT_TRUE(json::parse(line, nullptr, false).is_object()) << line;
  // A new writer starts from whole lines, whatever the kill left.
  {
    EventFileAnalytics events(dir_, 256 * 1024);
    events.LogEvent("after");
  }
  const std::string repaired = Read(dir_ / "events.jsonl");
  EXPECT_EQ(repaired.substr(0, whole), current.substr(0, whole)) << "no whole line was lost";
  const std::vector<json> lines = Lines(dir_ / "events.jsonl");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["event"], "after");
}

}  // namespace
