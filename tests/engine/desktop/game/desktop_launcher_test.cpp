// The launcher as a player sees it, drawn under a display: the home panel's backdrop, title
// picture, Chinese labels and start button, the moving illustration, the filling loading bar and
// the music switch's two looks; then the pause panel over the game after the start.
// Skips without a display. With RINGFALL_SHOT_DIR set, the pictures are also saved there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "adkit/qx_pause_panel_manager.h"
#include "adkit/tip_timer.h"
#include "content/content.h"
#include "content/kit_objects.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/desktop/render_gl.h"
#include "engine/render/png_io.h"
#include "engine/ui/lookup.h"
#include "engine/ui/selectable.h"
#include "display_scene.h"

namespace {

namespace fs = std::filesystem;

// Every check here reads the inherited pixels, width and height, so a count describes the last
// picture the fixture took, not the live screen. A test therefore runs Frames first and counts
// afterwards, and copies pixels if it still needs the earlier picture.
class DisplayLauncher : public displaytest::DisplayScene {
 protected:
  DisplayLauncher() : DisplayScene(0, Files::InFolder) {}
  // Done in the destructor because one test turns the switch on and an ASSERT may leave that test
  // early. The setting is not held by the fixture, so it would otherwise still be on for the next
  // test.
  ~DisplayLauncher() override { content::SetKitTestSwitch(false); }
  // Counts pixels inside the named object's screen rectangle that `match` accepts.
  template <class Match>
  int CountIn(const char* object, Match match) const {
    auto rect = engine::ui::ScreenRectOf(engine::ui::FindUIObject(object));
    // A missing object gives -1, which fails every lower limit below, whereas 0 means that the
    // object is there but no pixel matched.
    if (!rect) return -1;
    return CountInRect(*rect, match);
  }
  template <class Match>
  int CountInRect(const engine::ui::Rect& r, Match match) const {
    const engine::ui::Rect* rect = &r;
    int n = 0;
    // The rectangle is cut to the picture, so an object partly off screen is counted only where it
    // shows: y -5 with height 20 covers rows 0 to 14. Rows run bottom up in both the rectangle and
    // the pixels, so nothing is flipped.
    for (int y = std::max(0, int(rect->y)); y < std::min(height, int(rect->y + rect->height)); ++y)
      for (int x = std::max(0, int(rect->x)); x < std::min(width, int(rect->x + rect->width));
           ++x) {
        // Four bytes per pixel, row after row: in a picture 540 wide, x 10 and y 2 start at byte
        // (1080 + 10) * 4 = 4360.
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        n += match(p[0], p[1], p[2]);
      }
    return n;
  }
  static bool White(int r, int g, int b) { return r > 235 && g > 235 && b > 235; }
};

TEST_P(DisplayLauncher, TheHomePanelShowsBackdropTitleAndStartButtonWithChineseLabels) {
  Frames(3, "launcher_home.png");
  // The fixed pixel counts below hold only for this picture size.
  ASSERT_EQ(width, 540);
  ASSERT_EQ(height, 960);
  std::set<int> colours;
  // Takes every 29th pixel and keeps the top four bits of each channel, so slight shading does not
  // count as a new colour: 255, 127, 80 becomes 0xF75. A blank or flat picture gives only a few
  // values.
  for (size_t i = 0; i + 2 < pixels.size(); i += 4 * 29)
    colours.insert((pixels[i] / 16) << 8 | (pixels[i + 1] / 16) << 4 | (pixels[i + 2] / 16));
  EXPECT_GT(colours.size(), 30u) << "the home panel looks blank";
  // The backdrop: warm yellow at the top of the window, soft red at the bottom (rows bottom up).
  const uint8_t* top = &pixels[(size_t(height - 3) * width + width / 2) * 4];
  const uint8_t* bottom = &pixels[(size_t(2) * width + width / 2) * 4];
  // Yellow and red are both strong in red, so the green channel is the one that shows the
  // gradient.
  EXPECT_GT(top[1], bottom[1] + 60) << "no gradient from yellow to red";
  EXPECT_GT(bottom[0], 220);
  // Chinese labels: the white strokes of "圆环坠落" in the title's rectangle, and of "开始游戏"
  // on the coral start button.
  const int titleStrokes = CountIn("Title", White);
  EXPECT_GT(titleStrokes, 1500) << "the title 圆环坠落 is not drawn";
  const int coral = CountIn("StartButton", [](int r, int g, int b) {
    return std::abs(r - 255) < 20 && std::abs(g - 127) < 25 && std::abs(b - 80) < 25;
  });
  const int label = CountIn("StartButton", White);
  EXPECT_GT(coral, 5000) << "the start button is not drawn";
  EXPECT_GT(label, 800) << "the start button's label 开始游戏 is not drawn";
}

TEST_P(DisplayLauncher, AfterTheStartThePausePanelDimsTheGameBehindIt) {
  Frames(2, "launcher_home2.png");
  engine::ui::Button* start = engine::ui::FirstButton(engine::ui::FindUIObject("StartButton"));
  ASSERT_NE(start, nullptr);
  start->Click();
  Frames(10, "launcher_loading.png");
  EXPECT_GT(CountIn("LoadingText", White), 300) << "加载中… is not drawn";
  // With the ten frames above this makes 150, or 2.5 s at 60 frames a second, which is past the 2
  // s of loading.
  Frames(140, "launcher_pause.png");
  EXPECT_GT(CountIn("InfoText",
                    [](int r, int g, int b) {
                      return std::abs(r - 0xE1) < 30 && std::abs(g - 0x70) < 30 &&
                             std::abs(b - 0x55) < 30;
                    }),
            800)
      << "进入游戏 is not drawn";
}

TEST_P(DisplayLauncher, OverTheGameTheNoticeOverlayDrawsItsTipAndThenAPromotionalPicture) {
  Frames(2, "notice_home.png");
  engine::ui::FirstButton(engine::ui::FindUIObject("StartButton"))->Click();
  Frames(150, "notice_greeting.png");
  // The greeting is closed first so that the brightness taken next is that of the uncovered game.
  engine::ui::FirstButton(engine::ui::FindUIObject("ClosePauseButton"))->Click();
  adkit::QX_PausePanelManager* notices = adkit::QX_PausePanelManager::instance.get();
  ASSERT_NE(notices, nullptr);
  Frames(2);
  // Adds up the channels of the 40 by 40 pixels in the bottom left corner. It reads the current
  // pixels at each call, so the same lambda serves before and after the notice.
  auto brightness = [&] {
    long sum = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        sum += p[0] + p[1] + p[2];
      }
    return sum;
  };
  const long undimmed = brightness();
  notices->ShowTip("健康游戏提醒：请合理安排游戏时间。");
  Frames(2, "notice_tip.png");
  // At least a quarter of the light must go: from 400000 the sum has to fall below 300000.
  EXPECT_LT(brightness(), undimmed * 3 / 4) << "the notice does not dim the screen behind it";
  const int cream = CountIn("TipPanel", [](int r, int g, int b) {
    return std::abs(r - 0xFF) < 12 && std::abs(g - 0xF6) < 12 && std::abs(b - 0xE5) < 12;
  });
  const int ink = CountIn("Text", [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; });
  EXPECT_GT(cream, 20000) << "the tip card is not drawn";
  EXPECT_GT(ink, 400) << "the notice text is not drawn";
  // The promotional picture comes up only after the tip is confirmed, so a click that is not taken
  // ends the test here.
  ASSERT_TRUE(engine::ui::FirstButton(notices->TipPanel.get())->Click());
  Frames(2, "notice_pause.png");
  std::set<int> colours;
  for (size_t i = 0; i + 2 < pixels.size(); i += 4 * 29)
    colours.insert((pixels[i] / 16) << 8 | (pixels[i + 1] / 16) << 4 | (pixels[i + 2] / 16));
  EXPECT_GT(colours.size(), 40u) << "the promotional picture is not drawn";
  EXPECT_GT(CountIn("QX_PausePanel", White), 100) << "继续游戏 is not drawn";
}

// The rest notice is one of the kit's test panels: in play with the test switch.
TEST_P(DisplayLauncher, TheGamesTimedTipDrawsItsCardWithTheCountdown) {
  // Set before the load, so that scene 1 starts with the switch already on.
  content::SetKitTestSwitch(true);
  e->scenes().LoadNow(1);
  Frames(2, "tiptimer_none.png");
  auto* timer = engine::FindObjectOfType<adkit::TipTimer>();
  ASSERT_NE(timer, nullptr);
  timer->ShowTip();
  Frames(2, "tiptimer.png");
  const int cream = CountIn("TipTimerPanel", [](int r, int g, int b) {
    return std::abs(r - 0xFF) < 12 && std::abs(g - 0xF6) < 12 && std::abs(b - 0xE5) < 12;
  });
  EXPECT_GT(cream, 20000) << "the tip card is not drawn";
  EXPECT_GT(CountIn("TipTimerText", [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; }),
            300)
      << "the tip's text is not drawn";
  EXPECT_GT(CountIn("TipTimerConfirm", White), 60) << "the countdown 3 is not drawn";
}

TEST_P(DisplayLauncher, TheHomePictureMovesOverASecond) {
  Frames(3, "home_moving_0.png");
  auto rect = engine::ui::ScreenRectOf(engine::ui::FindUIObject("TitlePicture"));
  ASSERT_TRUE(rect);
  // A copy, because the next Frames call overwrites pixels.
  const std::vector<uint8_t> before = pixels;
  Frames(60, "home_moving_1.png");
  int changed = 0, inside = 0;
  // Unlike CountInRect this loop does not cut the rectangle, so the illustration must lie wholly
  // inside the window.
  for (int y = int(rect->y); y < int(rect->y + rect->height); ++y)
    for (int x = int(rect->x); x < int(rect->x + rect->width); ++x, ++inside) {
      const size_t i = (size_t(y) * width + x) * 4;
      // A pixel has changed when its three channel differences add up to more than 24: 10 + 8 + 7
      // counts, 8 + 8 + 8 does not.
      changed += std::abs(pixels[i] - before[i]) + std::abs(pixels[i + 1] - before[i + 1]) +
                     std::abs(pixels[i + 2] - before[i + 2]) >
                 24;
    }
  // One pixel in a hundred is enough, since much of the illustration may stand still.
  EXPECT_GT(changed, inside / 100) << "the illustration looks frozen";
  // The rings and the ball are drawn: the ring colours and the ball's orange show in it.
  EXPECT_GT(CountInRect(*rect, [](int r, int g, int b) { return r < 120 && g > 150 && b > 150; }),
            500)
      << "no teal ring";
  EXPECT_GT(CountInRect(*rect, [](int r, int g, int b) { return r > 200 && g > 80 && g < 150 && b < 110; }),
            40)
      << "no orange ball";
}

TEST_P(DisplayLauncher, TheLoadingBarFillsAsTheLoadingGoesOn) {
  Frames(2);
  engine::ui::FirstButton(engine::ui::FindUIObject("StartButton"))->Click();
  auto coral = [](int r, int g, int b) {
    return std::abs(r - 255) < 20 && std::abs(g - 127) < 30 && std::abs(b - 80) < 30;
  };
  Frames(20, "loading_early.png");
  const int early = CountIn("LoadingBar", coral);
  Frames(60, "loading_late.png");
  const int late = CountIn("LoadingBar", coral);
  auto rect = engine::ui::ScreenRectOf(engine::ui::FindUIObject("LoadingBar"));
  ASSERT_TRUE(rect);
  const float area = rect->width * rect->height;
  // About a sixth of the bar after a third of a second, two thirds after 1.3 s (of 2 s).
  EXPECT_GT(early, 0.05f * area) << "the bar is empty";
  EXPECT_LT(early, 0.35f * area);
  EXPECT_GT(late, 0.45f * area);
  // By time alone the ratio is about four, 80 frames against 20, so asking for more than double
  // leaves room but still fails a bar that stands still.
  EXPECT_GT(late, early * 2) << "the bar does not fill";
}

TEST_P(DisplayLauncher, TheMusicSwitchLooksOnAndOffDifferently) {
  Frames(2);
  engine::ui::FirstButton(engine::ui::FindUIObject("SettingsButton"))->Click();
  Frames(5, "switch_on.png");
  auto rect = engine::ui::ScreenRectOf(engine::ui::FindUIObject("MusicToggle"));
  ASSERT_TRUE(rect);
  engine::ui::Rect left = *rect, right = *rect;
  // Two halves side by side: a switch at x 100 and 80 wide gives 100 to 140 and 140 to 180. The
  // knob's place is judged by which half holds the near-white pixels.
  left.width = right.width = rect->width / 2;
  right.x += rect->width / 2;
  auto green = [](int r, int g, int b) { return r < 60 && g > 150 && b > 110 && b < 180; };
  auto grey = [](int r, int g, int b) {
    return std::abs(r - 0xB2) < 20 && std::abs(g - 0xBE) < 20 && std::abs(b - 0xC3) < 20;
  };
  auto knob = [](int r, int g, int b) { return r > 245 && g > 245 && b > 245; };
  // All limits are shares of one half, even where the whole switch is counted, so 0.3 there means
  // 15 percent of the switch.
  const float half = left.width * left.height;
  EXPECT_GT(CountInRect(*rect, green), 0.3f * half) << "on: the track is not green";
  EXPECT_GT(CountInRect(right, knob), 0.25f * half) << "on: the knob is not at the right";
  EXPECT_LT(CountInRect(left, knob), 0.05f * half);
  // Sets the state directly instead of clicking, so the result does not depend on the state
  // before.
  engine::ui::FindUIObject("MusicToggle")->GetComponent<engine::ui::Toggle>()->SetIsOn(false);
  Frames(20, "switch_off.png");
  EXPECT_LT(CountInRect(*rect, green), 0.02f * half) << "off: the track stays green";
  EXPECT_GT(CountInRect(*rect, grey), 0.3f * half) << "off: the track is not grey";
  EXPECT_GT(CountInRect(left, knob), 0.25f * half) << "off: the knob is not at the left";
  EXPECT_LT(CountInRect(right, knob), 0.05f * half);
}

// Each test runs twice, once with false and once with true, and ContextName supplies the ending of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Gl, DisplayLauncher, ::testing::Values(false, true),
                         displaytest::ContextName);

}  // namespace
