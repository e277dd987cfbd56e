// The event file: one JSON line per event in every form, batches written only when handed over,
// rotation at the size limit keeping one previous file, a torn last line cut off on open, and a
// process killed while it writes leaving whole lines only.
#include "game/event_file_analytics.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
