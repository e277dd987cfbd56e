// The window's input: mouse and first-touch events become pointer events in screen pixels with
// the origin at the bottom left, a second finger is ignored, keys map to engine keys, and a close
// request ends the event pump. Events are injected into the window system's queue, as the
// desktop would deliver them. Needs a display.
#include "engine/desktop/platform_sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace {

using Kind = engine::InputEvent::Kind;

class DisplayPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("RINGFALL_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY under the virtual display";
      GTEST_SKIP() << "no DISPLAY: window tests need a display (run under xvfb-run)";
    }
    platform = engine::MakeSdlWindow();
    engine::WindowConfig w;
    w.vsync = false;
    ASSERT_TRUE(platform->Open(w));
    platform->PumpEvents();
    std::vector<engine::InputEvent> drop;
    platform->Poll(drop);
  }
  std::vector<engine::InputEvent> Pump() {
    std::vector<engine::InputEvent> out;
    EXPECT_TRUE(platform->PumpEvents());
    platform->Poll(out);
    return out;
  }
  static void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
  }
  static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  std::unique_ptr<engine::Window> platform;
};

TEST_F(DisplayPlatform, MouseIsThePointerInBottomLeftPixels) {
  ASSERT_EQ(platform->width(), 540);
  ASSERT_EQ(platform->height(), 960);
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 10);
  Mouse(SDL_MOUSEMOTION, 120, 20);
  Mouse(SDL_MOUSEBUTTONUP, 130, 30);
  auto events = Pump();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Kind::PointerDown);
  EXPECT_EQ(events[0].position, engine::Vec2(100, 950));
  EXPECT_EQ(events[1].kind, Kind::PointerMove);
  EXPECT_EQ(events[1].position, engine::Vec2(120, 940));
  EXPECT_EQ(events[2].kind, Kind::PointerUp);
  EXPECT_EQ(events[2].position, engine::Vec2(130, 930));
}

TEST_F(DisplayPlatform, OnlyTheFirstTouchIsThePointer) {
  Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger: ignored
  Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
  Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
  Finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
  Finger(SDL_FINGERDOWN, 8, 0.f, 1.f);  // after the first lifts, the next touch leads
  auto events = Pump();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Kind::PointerDown);
  EXPECT_EQ(events[0].position, engine::Vec2(270, 720));
  EXPECT_EQ(events[1].kind, Kind::PointerMove);
  EXPECT_EQ(events[1].position, engine::Vec2(270, 480));
  EXPECT_EQ(events[2].kind, Kind::PointerUp);
  EXPECT_EQ(events[2].position, engine::Vec2(135, 480));
  EXPECT_EQ(events[3].kind, Kind::PointerDown);
  EXPECT_EQ(events[3].position, engine::Vec2(0, 0));
}

TEST_F(DisplayPlatform, KeysMapToEngineKeysAndRepeatsAreDropped) {
  struct Case {
    SDL_Keycode code;
    engine::Key key;
  };
  for (Case c :
       {Case{SDLK_c, engine::Key::C}, Case{SDLK_p, engine::Key::P}, Case{SDLK_7, engine::Key::Num7},
        Case{SDLK_ESCAPE, engine::Key::Escape}, Case{SDLK_SPACE, engine::Key::Space}}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.code;
    SDL_PushEvent(&e);
    e.key.repeat = 1;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.repeat = 0;
    SDL_PushEvent(&e);
    auto events = Pump();
    ASSERT_EQ(events.size(), 2u) << engine::KeyName(c.key);
    EXPECT_EQ(events[0].kind, Kind::KeyDown);
    EXPECT_EQ(events[0].key, c.key);
    EXPECT_EQ(events[1].kind, Kind::KeyUp);
  }
}

TEST_F(DisplayPlatform, ClosingTheWindowEndsTheEventPump) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(platform->PumpEvents());
}

}  // namespace

namespace {

// A resized window reports its new drawable size after the next event pump.
TEST_F(DisplayPlatform, ResizingTheWindowChangesTheScreenSize) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 720, 1280);
  for (int i = 0; i < 50 && platform->width() != 720; ++i) {
    SDL_Delay(10);
    Pump();
  }
  EXPECT_EQ(platform->width(), 720);
  EXPECT_EQ(platform->height(), 1280);
}

}  // namespace

namespace {

// Puts an environment variable back as it was when the scope ends.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// With no display server to talk to, opening the window fails and says why, instead of running
// on an off-screen stand-in that nobody sees and that never takes a new size. Needs no display.
TEST(WindowWithoutDisplay, OpeningFailsWithAReasonInsteadOfRunningUnseen) {
  EnvScope display("DISPLAY", ":4093");  // no server listens there
  EnvScope wayland("WAYLAND_DISPLAY", nullptr);
  EnvScope driver("SDL_VIDEODRIVER", nullptr);
  engine::LogCapture log;
  auto window = engine::MakeSdlWindow();
  engine::WindowConfig w;
  w.hidden = true;
  EXPECT_FALSE(window->Open(w));
  EXPECT_EQ(log.Count("E Window: "), 1) << "one error line";
  EXPECT_EQ(log.Count("no display server took the connection"), 1);
  EXPECT_FALSE(window->hasContext());
}

// The game takes keys, never composed text: a window spares the start the input method's
// compose table unless the user chose one. Needs no display.
TEST(WindowWithoutDisplay, TheComposeTableIsSkippedUnlessTheUserChoseOne) {
  const struct {
    const char* chosen;
    const char* used;
  } cases[] = {{nullptr, "/dev/null"}, {"/home/player/.XCompose", "/home/player/.XCompose"}};
  for (const auto& c : cases) {
    EnvScope compose("XCOMPOSEFILE", c.chosen);
    auto window = engine::MakeSdlWindow();
    ASSERT_NE(std::getenv("XCOMPOSEFILE"), nullptr);
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), c.used);
  }
}

}  // namespace
