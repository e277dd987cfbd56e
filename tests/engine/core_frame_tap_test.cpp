// The frame tap: it sees what each frame takes in from outside (frame time, screen size, covers,
// host messages, input) in frame order, and what it puts in their place is what the frame runs
// on, so a run written down by one tap runs again the same under another with nothing else fed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/platform/test_host.h"

using namespace engine;

namespace {

// Writes down what the host replies and the pointer it sees each frame.
class Witness : public Component {
 public:
  std::vector<std::string> seen;
  void Reply(const std::string& v) { seen.push_back(std::to_string(frame_) + " reply " + v); }
  void Update() override {
    ++frame_;
    if (Input::GetMouseButtonDown())
      seen.push_back(std::to_string(frame_) + " down " +
                     std::to_string(static_cast<int>(Input::mousePosition().x)));
    if (Time::deltaTime() == 0.f) seen.push_back(std::to_string(frame_) + " frozen");
  }
  const ReceiverTable& hostReplies() const override {
    static const auto table = ReceiverTable::Of<Witness>({{"Reply", &Witness::Reply}});
    return table;
  }

 private:
  int frame_ = 0;
};

struct FrameIntake {
  float dt = 0;
  int width = 0, height = 0;
  HostCover::Arrivals covers;
  std::vector<HostMessage> messages;
  std::vector<InputEvent> input;
};

// Records every frame's intake; with `replay` set, replaces it by the recorded one instead.
class TestTap : public FrameTap {
 public:
  std::vector<FrameIntake> frames;
  bool replay = false;
  std::vector<std::string> order;

  void FrameStart(float& dt) override {
    order.push_back("start");
    if (replay) {
      current_ = &frames.at(next_++);
      dt = current_->dt;
      Screen::SetSize(current_->width, current_->height);
    } else {
      frames.push_back({dt, Screen::width(), Screen::height(), {}, {}, {}});
      current_ = &frames.back();
    }
  }
  void CoverArrivals(HostCover::Arrivals& a) override {
    order.push_back("covers");
    Take(a, current_->covers);
  }
  void HostMessages(std::vector<HostMessage>& due) override {
    order.push_back("messages");
    Take(due, current_->messages);
  }
  void InputEvents(std::vector<InputEvent>& events) override {
    order.push_back("input");
    Take(events, current_->input);
  }
  void FrameEnd() override { order.push_back("end"); }

 private:
  template <class T>
  void Take(T& live, T& recorded) {
    if (replay)
      live = recorded;
    else
      recorded = live;
  }
  FrameIntake* current_ = nullptr;
  size_t next_ = 0;
};

class CoverHost : public TestHost {
 public:
  CoverHost() { AddClass(kPlayerClass, {"coverClosed"}); }
};

// One run of five frames: the real frame times vary, the screen turns, the host sends a reply and
// puts up a cover with a countdown, the player presses. Returns what the game saw and what the
// host was told.
std::vector<std::string> PlayFiveFrames(TestTap& tap, bool feed) {
  Engine engine(EngineConfig::InMemory());
  auto host = std::make_unique<CoverHost>();
  CoverHost* h = host.get();
  engine.SetBridge(std::move(host));
  engine.SetFrameTap(&tap);
  engine.scenes().SetBuildList({{"main", [] {}}});
  engine.scenes().LoadNow(0);
  Witness* w = GameObject::Create("Witness")->AddComponent<Witness>();
  const float times[] = {0.016f, 0.02f, 0.5f, 0.01f, 0.3f};
  for (int f = 0; f < 5; ++f) {
    if (feed) {
      Screen::SetSize(f < 2 ? 540 : 960, f < 2 ? 960 : 540);
      if (f == 0) engine.PostHostMessage("Witness", "Reply", "paid");
      if (f == 1) engine.QueueInput({InputEvent::Kind::PointerDown, {120, 300}, Key::Unknown});
      if (f == 2) engine.cover().Request("ShowVideo", 0.2);
    } else {
      Screen::SetSize(1, 1);
    }
    engine.Frame(feed ? times[f] : 1.f);
  }
  std::vector<std::string> out = w->seen;
  out.push_back("realtime " + std::to_string(engine.clock().realtime));
  out.push_back("screen " + std::to_string(Screen::width()) + "x" +
                std::to_string(Screen::height()));
  for (auto& c : h->calls)
    if (c.method == "coverClosed") out.push_back("cover " + c.args[0] + " " + c.args[1]);
  engine.SetFrameTap(nullptr);
  return out;
}

}  // namespace

TEST(FrameTap, ARunItWroteDownRunsAgainTheSameFromWhatItWrote) {
  TestTap tap;
  const std::vector<std::string> live = PlayFiveFrames(tap, true);
  ASSERT_EQ(tap.frames.size(), 5u);
  EXPECT_EQ(tap.frames[2].dt, 0.5f);
  EXPECT_EQ(tap.frames[2].width, 960);
  ASSERT_EQ(tap.frames[0].messages.size(), 1u);
  EXPECT_EQ(tap.frames[0].messages[0].value, "paid");
  ASSERT_EQ(tap.frames[1].input.size(), 1u);
  ASSERT_EQ(tap.frames[2].covers.requests.size(), 1u);
  EXPECT_EQ(tap.frames[2].covers.requests[0].title, "ShowVideo");
  EXPECT_EQ(std::vector<std::string>(tap.order.begin(), tap.order.begin() + 5),
            (std::vector<std::string>{"start", "covers", "messages", "input", "end"}));
  // Frames 3 and 4 are covered: no host messages are taken in then.
  EXPECT_EQ(std::count(tap.order.begin(), tap.order.end(), "messages"), 3);
  EXPECT_NE(std::find(live.begin(), live.end(), "4 frozen"), live.end());
  EXPECT_NE(std::find(live.begin(), live.end(), "cover 1 ended"), live.end());

  tap.replay = true;
  tap.order.clear();
  const std::vector<std::string> again = PlayFiveFrames(tap, false);
  EXPECT_EQ(again, live);
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}
