// Host covers on the null platform: game time stands still, replies and game input wait, the close
// button and the engine's time limit end a cover, and the host is told how each one ended.
#include <gtest/gtest.h>

#include <limits>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/platform/test_host.h"

using namespace engine;

namespace {

// Records the outcome reports the engine sends to the player class.
class CoverHost : public TestHost {
 public:
  // The player class has to offer coverClosed for the engine's static call to be accepted and
  // recorded; outcomes() then filters those records. The first argument is the cover's id and the
  // second is how it ended, giving strings such as "1 closed".
  CoverHost() { AddClass(kPlayerClass, {"coverClosed"}); }
  std::vector<std::string> outcomes() const {
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.method == "coverClosed") out.push_back(c.args[0] + " " + c.args[1]);
    return out;
  }
};

// Each test gets its own engine, so cover ids start from 1 again and no queue is carried over. The
// limit of 1 s is 60 of the frames run by Frames(), which keeps timeouts short to reach.
class Covers : public ::testing::Test {
 protected:
  Covers() {
    EngineConfig config;
    config.inMemoryPrefs = true;
    config.coverLimitSeconds = 1.0;
    engine_ = std::make_unique<Engine>(config);
    auto host = std::make_unique<CoverHost>();
    // The engine takes ownership of the host, so this plain pointer is good only while engine_
    // lives.
    host_ = host.get();
    engine_->SetBridge(std::move(host));
  }
  void Frames(int n) { engine_->Run(n, 1.f / 60.f); }
  // Press and release go into separate frames, so a click takes two frames, and these count
  // towards a cover's countdown and limit.
  void Click(Vec2 at) {
    engine_->QueueInput({InputEvent::Kind::PointerDown, at, Key::Unknown});
    Frames(1);
    engine_->QueueInput({InputEvent::Kind::PointerUp, at, Key::Unknown});
    Frames(1);
  }
  std::unique_ptr<Engine> engine_;
  CoverHost* host_ = nullptr;
};

TEST_F(Covers, TimeStandsStillAndRepliesWaitUntilTheCountdownEnds) {
  Frames(1);
  const int id = engine_->cover().Request("ShowADOnPlay", 0.5);
  EXPECT_FALSE(engine_->covered()) << "a request takes effect at the next frame";
  Frames(1);
  ASSERT_TRUE(engine_->covered());
  // Read after the frame that put the cover up, so it can be compared exactly: not even a tiny
  // step may be added while covered.
  const double time = engine_->clock().time;
  engine_->PostHostMessage("Nobody", "Reply", "");
  LogCapture log;
  Frames(20);
  EXPECT_EQ(engine_->clock().time, time);
  EXPECT_EQ(log.Count("Nobody"), 0) << "the message waits while covered";
  // The frame that put the cover up does not count; the 20 after it do.
  EXPECT_NEAR(engine_->cover().current()->remaining(), 0.5 - 20 / 60.0, 1e-5);
  // With the 20 before, 35 frames make about 0.58 s, past the 0.5 s countdown. The few frames left
  // over run uncovered, which is what moves the clock and delivers the message.
  Frames(15);
  EXPECT_FALSE(engine_->covered());
  EXPECT_GT(engine_->clock().time, time);
  EXPECT_EQ(log.Count("Nobody"), 1) << "delivered (and dropped for want of a target) after";
  EXPECT_EQ(host_->outcomes(), std::vector<std::string>{std::to_string(id) + " ended"});
}

TEST_F(Covers, TheCloseButtonEndsACoverEarlyAndPressesElsewhereReachNothing) {
  engine_->cover().Request("ShowVideo", 10);
  Frames(1);
  Click({10, 10});
  EXPECT_TRUE(engine_->covered()) << "a press outside the close button does nothing";
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The button is given by its corner and size and depends on the screen size, so the click is
  // aimed at its middle, half the size in from the corner.
  const auto b = HostCover::CloseButton(Screen::width(), Screen::height());
  Click({b.x + b.size / 2, b.y + b.size / 2});
  EXPECT_FALSE(engine_->covered());
  EXPECT_EQ(host_->outcomes(), std::vector<std::string>{"1 closed"});
}

// Ids are handed out in order, so the expected reports read "3 ended", "1 timeout", "2 ended".
// Reports follow the order in which covers end, not the order of asking: the third is closed while
// still waiting and is reported first.
TEST_F(Covers, CoversQueueAndACoverLeftUpIsClosedAfterTheLimit) {
  const int first = engine_->cover().Request("ShowOPPO", 0);  // never closed by the host
  const int second = engine_->cover().Request("ShowVIVO", 0);
  const int third = engine_->cover().Request("ShowOV", 0);
  Frames(1);
  EXPECT_EQ(engine_->cover().current()->title, "ShowOPPO");
  engine_->cover().RequestClose(third);  // the host gives up on one still waiting
  LogCapture log;
  // The limit of 1 s is 60 frames after the one that showed the cover; the extra frame leaves room
  // for rounding in the summed frame times. The second cover has then taken over and is far from
  // its own limit.
  Frames(61);
  EXPECT_TRUE(log.Has("W Host cover \"ShowOPPO\" was still up after 1 s; the engine closed it"));
  ASSERT_TRUE(engine_->covered());
  EXPECT_EQ(engine_->cover().current()->title, "ShowVIVO");
  engine_->cover().RequestClose(second);
  Frames(1);
  // Nothing follows the second cover, because the third left the queue when it was closed and must
  // not come up now.
  EXPECT_FALSE(engine_->covered());
  EXPECT_EQ(host_->outcomes(), (std::vector<std::string>{std::to_string(third) + " ended",
                                                         std::to_string(first) + " timeout",
                                                         std::to_string(second) + " ended"}));
}

TEST_F(Covers, ACountdownThatIsNotASpanOfSecondsIsNoneAndSaidInALine) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    const char* shown;  // as the line gives it; null: no line (0 is the host's "no countdown")
  };
  const Case cases[] = {{std::numeric_limits<double>::quiet_NaN(), "nan"},
                        {inf, "inf"},
                        {-inf, "-inf"},
                        {-2, "-2"},
                        {1e12, "1e+12"},
                        {0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    LogCapture log;
    // The warning comes from Request itself, so the log is checked before a frame is run.
    const int id = engine_->cover().Request("ShowVideo", c.seconds);
    if (c.shown) {
      EXPECT_TRUE(log.Has(std::string("W Host cover \"ShowVideo\": countdown ") + c.shown +
                          " s is not a number of seconds from 0 to 1e9; the cover has no "
                          "countdown"))
          << (log.lines.empty() ? "no line" : log.lines[0]);
    } else {
      EXPECT_TRUE(log.lines.empty());
    }
    Frames(1);
    ASSERT_TRUE(engine_->covered());
    // A refused countdown is stored as 0, the same as asking for none, so NaN or infinity never
    // gets into the remaining time.
    EXPECT_EQ(engine_->cover().current()->seconds, 0.0);
    EXPECT_EQ(engine_->cover().current()->remaining(), 0.0);
    // 30 frames are 0.5 s, half of the engine's limit, so a cover that ended here would have been
    // ended by a countdown and not by the limit.
    Frames(30);
    EXPECT_TRUE(engine_->covered()) << "no countdown ends it";
    engine_->cover().RequestClose(id);
    Frames(1);
    EXPECT_FALSE(engine_->covered());
  }
}

}  // namespace

// A host whose cover report fails in a chosen way, as each kind of bridge failure.
class FailingReportHost : public TestHost {
 public:
  explicit FailingReportHost(BridgeError::Kind kind) : kind_(kind) {}
  // For Null the report already fails while looking up the current activity. The other kinds get
  // through this lookup and fail in CallStatic, when there are handles open that must be released
  // in spite of the exception.
  JavaHandle GetStaticObjectField(JavaHandle javaClass, const std::string& field) override {
    if (kind_ == BridgeError::Kind::Null) throw BridgeError("static field is null", kind_);
    return TestHost::GetStaticObjectField(javaClass, field);
  }
  void CallStatic(JavaHandle, const std::string& method, const std::vector<JavaArg>&) override {
    throw BridgeError(method + ": java.lang.IllegalStateException: boom", kind_);
  }

 private:
  BridgeError::Kind kind_;
};

TEST(CoverReports, EachWayTheHostCannotBeToldGetsALineOfItsOwn) {
  struct Case {
    BridgeError::Kind kind;
    std::string line;  // empty: no line
  };
  const std::string about = "Host cover 1 (\"ShowVideo\") closed as \"ended\": ";
  const Case cases[] = {
      {BridgeError::Kind::Null, "W " + about + "there is no current activity to tell"},
      {BridgeError::Kind::Missing,
       "W " + about +
           "the host has no entry to be told by (coverClosed: java.lang.IllegalStateException: "
           "boom)"},
      {BridgeError::Kind::Threw,
       "E " + about +
           "the host's onCoverClosed threw coverClosed: java.lang.IllegalStateException: boom"},
      {BridgeError::Kind::WrongThread,
       "E " + about +
           "the host cannot be told from this thread (coverClosed: "
           "java.lang.IllegalStateException: boom)"},
      {BridgeError::Kind::Other,
       "W " + about +
           "the host could not be told (coverClosed: java.lang.IllegalStateException: boom)"},
  };
  for (const Case& c : cases) {
    // A new engine for each case makes the cover's id 1 every time, as the expected text in about
    // requires.
    Engine engine(EngineConfig::InMemory());
    auto host = std::make_unique<FailingReportHost>(c.kind);
    FailingReportHost* h = host.get();
    engine.SetBridge(std::move(host));
    engine.cover().Request("ShowVideo", 0.1);
    LogCapture log;
    // 20 frames are about 0.33 s, enough for the 0.1 s countdown to run out and the report to be
    // tried.
    engine.Run(20, 1.f / 60.f);
    // The whole list is compared, so a second line, or a failure reported twice, would fail the
    // test too.
    EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(h->openHandles(), 0) << "what was opened is released";
  }
  // Without a bridge nobody listens, and nothing is said.
  Engine engine(EngineConfig::InMemory());
  engine.cover().Request("ShowVideo", 0.1);
  LogCapture log;
  engine.Run(20, 1.f / 60.f);
  EXPECT_TRUE(log.lines.empty());
}

// The third argument fixes the id, and numbering goes on from it, so the next request gets 4. The
// two covers run one after the other, about 6 counted frames each, well within the 30.
TEST_F(Covers, ACoverAskedForBeforeTheEngineRanKeepsItsIdAndLaterOnesFollow) {
  EXPECT_EQ(engine_->cover().Request("Early", 0.1, 3), 3);
  EXPECT_EQ(engine_->cover().Request("Next", 0.1), 4);
  Frames(30);
  EXPECT_EQ(host_->outcomes(), (std::vector<std::string>{"3 ended", "4 ended"}));
}

// The activity in the background: nothing advances, sound holds, replies and input wait, and
// the time away does not count; without the audio focus only the sound holds.
TEST_F(Covers, APausedActivityHoldsTimeCoversRepliesInputAndSound) {
  Frames(2);
  engine_->cover().Request("ShowADOnPlay", 0.5);
  Frames(10);
  ASSERT_TRUE(engine_->covered());
  const double shown = engine_->cover().current()->shown;
  const double realtime = engine_->clock().realtime;
  engine_->lifecycle().Pause();
  Frames(1);
  EXPECT_TRUE(engine_->soundHeld());
  // 100 frames would be about 1.67 s, beyond both the 0.5 s countdown and the 1 s limit, so a
  // cover that is still up shows that neither advanced.
  Frames(100);
  EXPECT_EQ(engine_->cover().current()->shown, shown) << "the countdown holds";
  EXPECT_EQ(engine_->clock().realtime, realtime) << "no time passes in the background";
  engine_->PostHostMessage("Nobody", "Reply", "");
  LogCapture log;
  Frames(5);
  EXPECT_TRUE(log.lines.empty()) << "replies wait";
  engine_->lifecycle().Resume();
  // If these 5 s were counted they would end the cover at once, by countdown or by limit, and
  // throw the game's clock forward.
  engine_->Frame(5.f);  // the loop measured the time away
  EXPECT_EQ(engine_->clock().realtime, realtime) << "the first frame back counts nothing";
  EXPECT_TRUE(engine_->covered());
  // 9 frames were counted before the pause, so about 21 more finish the countdown. The rest run
  // uncovered and let out the message posted during the pause.
  Frames(40);
  EXPECT_FALSE(engine_->covered()) << "the countdown went on";
  EXPECT_TRUE(log.Has("W host message Reply for Nobody was dropped: no active object has that name"));
  EXPECT_FALSE(engine_->soundHeld());

  engine_->lifecycle().SetAudioFocus(false);
  const double before = engine_->clock().time;
  Frames(3);
  EXPECT_TRUE(engine_->soundHeld());
  EXPECT_GT(engine_->clock().time, before) << "time goes on without the audio focus";
  engine_->lifecycle().SetAudioFocus(true);
  Frames(1);
  EXPECT_FALSE(engine_->soundHeld());
  EXPECT_FALSE(engine_->endRequested());
  engine_->lifecycle().Finish();
  Frames(1);
  EXPECT_TRUE(engine_->endRequested());
}
