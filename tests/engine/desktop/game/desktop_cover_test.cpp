// The host's cover as the desktop draws it: an opaque full-screen panel over the game and its
// canvases, with the advertisement method's name, the seconds left on the countdown and a close
// button drawn where the cover takes its click; and the ringfall executable showing it when the
// Java host's advertisement covers the game. Skips without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/host_cover.h"
#include "engine/core/screen.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/desktop/render_gl.h"
#include "engine/render/camera.h"
#include "engine/render/png_io.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "display_scene.h"

namespace fs = std::filesystem;

namespace {

struct Pixel {
  int r, g, b;
  int luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

using displaytest::NeedDisplay;

// A picture read back from the screen or a PNG: rows bottom first (screen pixels), RGB.
struct Picture {
  int width = 0, height = 0, channels = 4;
  bool bottomFirst = true;
  std::vector<uint8_t> px;
  Pixel At(int x, int y) const {
    const int row = bottomFirst ? y : height - 1 - y;
    const uint8_t* p = &px[(size_t(row) * size_t(width) + size_t(x)) * size_t(channels)];
    return {p[0], p[1], p[2]};
  }
  // Pixels brighter than `luma` in the band of rows [y0, y1) (screen pixels, origin bottom left).
  int Bright(int y0, int y1, int luma, int x0 = 0, int x1 = -1) const {
    if (x1 < 0) x1 = width;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y).luma() > luma;
    return n;
  }
  // A fingerprint of a band of rows, to tell two drawings of it apart.
  std::vector<uint8_t> Band(int y0, int y1) const {
    std::vector<uint8_t> out;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < width; ++x) out.push_back(uint8_t(At(x, y).luma()));
    return out;
  }
};

void ExpectPanel(const Picture& pic, int x, int y, const char* where) {
  const Pixel p = pic.At(x, y);
  EXPECT_LT(p.luma(), 40) << where << " " << p.r << "," << p.g << "," << p.b;
  EXPECT_GT(p.b, p.r) << where << ": the panel's blue-grey";
}

// On both contexts: the core profile and OpenGL ES.
class DisplayCover : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY: drawing tests need a display";
    e.scenes().SetBuildList({{"test", [] {}}});
    e.scenes().LoadNow(0);
    display.Open(e, GetParam());
  }
  void TearDown() override { display.Close(); }
  Picture Frame() {
    e.Frame(1 / 60.f);
    Picture pic;
    EXPECT_TRUE(display.renderer->ReadScreen(pic.px, pic.width, pic.height));
    display.window->Present();
    return pic;
  }

  engine::Engine e;
  displaytest::DisplayWindow display;
};

TEST_P(DisplayCover, ThePanelHidesTheGameAndShowsTitleCountdownAndTheCloseButtonWhereItIsHit) {
  // A red background and a green canvas filling the screen: the game under the cover.
  auto* cam = engine::GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>(
      [](engine::Camera& c) { c.backgroundColor = engine::Color::Hex(0xE02020); });
  auto* canvasObject = engine::GameObject::Create("Canvas");
  canvasObject->SetLayer(engine::kUILayer);
  auto* canvas = canvasObject->AddComponent<engine::ui::Canvas>(
      [](engine::ui::Canvas& c) { c.sortingOrder = 30000; });
  auto* green = engine::GameObject::Create("Green", &canvas->transform());
  auto* rt = engine::ui::EnsureRect(green);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  green->AddComponent<engine::ui::Image>(
      [](engine::ui::Image& i) { i.color = engine::Color::Hex(0x20E020); });

  Picture game = Frame();
  const int w = game.width, h = game.height;
  ASSERT_GT(w, 100);
  EXPECT_GT(game.At(w / 2, h / 4).g, 180) << "the canvas shows before the cover";

  e.cover().Request("ShowVideo", 5.0);
  Picture covered = Frame();
  ASSERT_TRUE(e.covered());
  // Opaque everywhere outside the text and the button: corners, edges, the lower half.
  ExpectPanel(covered, 2, 2, "bottom left");
  ExpectPanel(covered, w - 3, 2, "bottom right");
  ExpectPanel(covered, 2, h - 3, "top left");
  ExpectPanel(covered, w / 2, h / 5, "lower middle");

  // The close button: light where the cover takes the click, with a dark cross through its middle.
  const engine::HostCover::Rect button = engine::HostCover::CloseButton(w, h);
  const int bx = int(button.x), by = int(button.y), side = int(button.size);
  EXPECT_GT(covered.At(bx + 3, by + 3).luma(), 180) << "inside the hit area, near its corner";
  EXPECT_GT(covered.At(bx + side - 4, by + side / 2).luma(), 180) << "its right edge";
  EXPECT_LT(covered.At(bx + side / 2, by + side / 2).luma(), 80) << "the cross in the middle";
  EXPECT_LT(covered.At(bx + side / 2 + side / 5, by + side / 2 + side / 5).luma(), 80)
      << "the cross along its diagonal";
  ExpectPanel(covered, bx - 4, by + side / 2, "just left of the button");
  ExpectPanel(covered, bx + side / 2, by - 4, "just below the button");

  // The title in white near the middle, the countdown in grey under it.
  const int titleSize = std::max(12, int(0.075f * float(std::min(w, h))));
  const int titleBase = int(0.55f * float(h));
  const int noteBase = titleBase - int(1.8f * float(titleSize));
  EXPECT_GT(covered.Bright(titleBase - titleSize / 3, titleBase + titleSize, 200), 40)
      << "the method's name";
  EXPECT_EQ(covered.Bright(titleBase - titleSize / 3, titleBase + titleSize, 200, 0, w / 8), 0)
      << "centred, away from the left edge";
  EXPECT_GT(covered.Bright(noteBase - titleSize / 4, noteBase + titleSize / 2, 110), 20)
      << "the countdown";
  const auto title = covered.Band(titleBase - titleSize / 3, titleBase + titleSize);
  const auto note = covered.Band(noteBase - titleSize / 4, noteBase + titleSize / 2);

  // 1.5 s later (real time runs under the cover): the countdown reads a different number, the
  // title does not change.
  for (int i = 0; i < 90; ++i) e.Frame(1 / 60.f);
  Picture later = Frame();
  EXPECT_EQ(later.Band(titleBase - titleSize / 3, titleBase + titleSize), title);
  EXPECT_NE(later.Band(noteBase - titleSize / 4, noteBase + titleSize / 2), note);

  // Closed: the game shows again.
  e.cover().CloseByPlayer();
  Picture after = Frame();
  EXPECT_FALSE(e.covered());
  EXPECT_GT(after.At(w / 2, h / 4).g, 180);
  EXPECT_LT(after.At(w / 2, h / 4).r, 100);
}

TEST_P(DisplayCover, ACoverWithoutCountdownShowsItsTitleAndNoCountdown) {
  e.cover().Request("ShowADOnFinish", 0.0);
  Picture pic = Frame();
  const int w = pic.width, h = pic.height;
  const int titleSize = std::max(12, int(0.075f * float(std::min(w, h))));
  const int titleBase = int(0.55f * float(h));
  const int noteBase = titleBase - int(1.8f * float(titleSize));
  EXPECT_GT(pic.Bright(titleBase - titleSize / 3, titleBase + titleSize, 200), 40);
  EXPECT_EQ(pic.Bright(noteBase - titleSize / 4, noteBase + titleSize / 2, 60), 0);
}

INSTANTIATE_TEST_SUITE_P(Gl, DisplayCover, ::testing::Values(false, true),
                         displaytest::ContextName);

#if defined(RINGFALL_EXE) && defined(RINGFALL_JAVA_HOST)
// The whole program: the bot's first tap starts play, which asks for the play advertisement; the
// Java host covers the game with it for 30 s, and the window shows the cover's panel.
TEST(DisplayExecutable, TheJavaHostsAdvertisementCoversTheGameWithThePanel) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  const fs::path dir = displaytest::Folder("cover");
  { std::ofstream(dir / "host.json") << R"({"adSeconds": 30, "fillRate": 1})"; }
  // The Java VM catches SIGSEGV itself; under the address sanitizer its handler must stay.
  const std::string cmd =
      "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 XDG_CACHE_HOME=" +
      (dir / "cache").string() + " " + RINGFALL_EXE + " --scene game --autoplay lose --host java --host-config " +
      (dir / "host.json").string() + " --data-dir " + dir.string() + " --screenshot " +
      (dir / "shot.png").string() + " --frames 20 > " + (dir / "out.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  engine::PngImage img = engine::ReadPngFile(dir / "shot.png");
  ASSERT_FALSE(img.empty());
  Picture pic;
  pic.width = img.width, pic.height = img.height, pic.channels = img.channels;
  pic.bottomFirst = false;
  pic.px = img.pixels;
  const int w = pic.width, h = pic.height;
  ExpectPanel(pic, 2, 2, "bottom left");
  ExpectPanel(pic, w / 2, h / 5, "lower middle");
  ExpectPanel(pic, 2, h - 3, "top left");
  const engine::HostCover::Rect button = engine::HostCover::CloseButton(w, h);
  EXPECT_GT(pic.At(int(button.x) + 3, int(button.y) + 3).luma(), 180) << "the close button";
  const int titleSize = std::max(12, int(0.075f * float(std::min(w, h))));
  const int titleBase = int(0.55f * float(h));
  EXPECT_GT(pic.Bright(titleBase - titleSize / 3, titleBase + titleSize, 200), 40)
      << "the method's name";
  fs::remove_all(dir);
}
#endif

}  // namespace
