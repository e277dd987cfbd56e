// The game as a player sees it, drawn under a display: the column, the platforms, the ball and
// the score label in the picture of the window; the store screenshots holding real pictures of
// the camera; and the ringfall executable's own --screenshot run. Skips without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/content.h"
#include "content/drag_hint.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/desktop/render_gl.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/png_io.h"
#include "engine/render/render_model.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/column.h"
#include "game/menu.h"
#include "display_scene.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Distance(const engine::Color& c) const {
    return std::abs(r - int(c.r * 255)) + std::abs(g - int(c.g * 255)) +
           std::abs(b - int(c.b * 255));
  }
};

using displaytest::Folder;
using displaytest::NeedDisplay;

class DisplayGame : public displaytest::DisplayScene {
 protected:
  DisplayGame() : DisplayScene(1, Files::InFolder) {}
  // Runs `seconds` of game time in frames of a tenth of a second (drawing is slow on a software
  // renderer), then takes the picture at a frame of the usual step.
  void Seconds(float seconds) {
    for (float t = 0.f; t < seconds; t += 0.1f) {
      e->Frame(0.1f);
      display.window->Present();
    }
    Frames(1);
  }
  Rgb At(int x, int y) const {
    x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Pixels within a distance of a colour inside a rectangle.
  int Near(const engine::Color& c, int tolerance, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
        n += At(x, y).Distance(c) <= tolerance;
    return n;
  }
  static engine::MaterialPtr MaterialOf(const char* name) {
    for (engine::Renderer* r : engine::RenderModel::Renderers())
      if (auto m = r->sharedMaterial(); m && m->name == name) return m;
    return nullptr;
  }

};

TEST_P(DisplayGame, TheWindowShowsColumnPlatformsBallAndScore) {
  Frames(30);
  ASSERT_EQ(width, 540);
  ASSERT_EQ(height, 960);
  // Not blank and not one colour.
  std::set<int> colours;
  for (int y = 0; y < height; y += 4)
    for (int x = 0; x < width; x += 4) {
      Rgb p = At(x, y);
      colours.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16));
    }
  EXPECT_GT(colours.size(), 30u);

  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  // The column, the safe pieces and the ball each cover a fair part of the picture in the colours
  // of their materials (lighting shades them, so the match is loose).
  auto column = MaterialOf("Column"), safe = MaterialOf("Platform"), ball = MaterialOf("Ball");
  ASSERT_TRUE(column && safe && ball);
  const int all = width * height;
  EXPECT_GT(Near(column->color(), 90, 0, 0, width, height), all / 50) << "column";
  EXPECT_GT(Near(safe->color(), 90, 0, 0, width, height), all / 20) << "platforms";
  // The ball: around where the camera sees it.
  game::mc* player = game::mc::Instance();
  ASSERT_NE(player, nullptr);
  engine::Vec3 s = camera->WorldToScreenPoint(player->transform().position());
  const int atBall =
      Near(ball->color(), 70, int(s.x) - 25, int(s.y) - 25, int(s.x) + 25, int(s.y) + 25);
  // The same box at the screen's edge shows only the background.
  const int atEdge = Near(ball->color(), 70, 0, int(s.y) - 25, 50, int(s.y) + 25);
  EXPECT_GT(atBall, 300) << "ball at " << s.x << ", " << s.y;
  EXPECT_GT(atBall, 3 * atEdge + 100);
  // Hazard pieces are in a colour far from the safe one.
  if (auto hazard = MaterialOf("Hazard")) {
    const engine::Color h = hazard->color();
    const Rgb hazardRgb{int(h.r * 255), int(h.g * 255), int(h.b * 255)};
    EXPECT_GT(hazardRgb.Distance(safe->color()), 150);
  }

  // Text pixels where the score label is: its white strokes over the scene.
  ASSERT_TRUE(player->scoreText);
  engine::ui::Rect label = player->scoreText->rectTransform()->screenRect();
  const engine::Color textColour = player->scoreText->color;
  int strokes = Near(textColour, 30, int(label.x), int(label.y), int(label.x + label.width),
                     int(label.y + label.height));
  EXPECT_GT(strokes, 100) << "score label at " << label.x << ", " << label.y;
  EXPECT_LT(strokes, int(label.width * label.height) / 2);
}

// The index of the wheel colour nearest to a pixel, and how near it is.
std::pair<int, int> NearestSector(const Rgb& p) {
  int best = -1, distance = 1 << 30;
  for (int k = 0; k < 8; ++k) {
    const int d = p.Distance(content::kWheelSectorColours[static_cast<size_t>(k)]);
    if (d < distance) best = k, distance = d;
  }
  return {best, distance};
}

TEST_P(DisplayGame, TheWheelIsDrawnTurnedAndThePrizeUnderThePointerIsThePrizePaid) {
  Frames(2);
  game::UI* ui = game::UI::Instance();
  ASSERT_NE(ui, nullptr);
  ui->WheelofFortune();
  auto* panel = ui->SpinWheel->GetComponent<engine::ui::RectTransform>();
  auto* wheel = ui->spinWheelRounded->GetComponent<engine::ui::RectTransform>();
  ASSERT_TRUE(panel && wheel);
  // A point just below the pointer at the top of the wheel, inside the sector that faces it.
  const engine::Vec2 under = panel->LocalToScreen(wheel->anchoredPosition() + engine::Vec2(0, 320));
  auto sectorUnderPointer = [&] {
    auto [k, distance] = NearestSector(At(int(under.x), int(under.y)));
    return distance < 40 ? k : -1;
  };
  for (int k = 0; k < 8; ++k) {
    ui->spinWheelRounded->transform().SetLocalEulerAngles({0, 0, 720.f + 45.f * float(k)});
    Frames(2);
    EXPECT_EQ(sectorUnderPointer(), k) << "wheel turned " << 45 * k;
  }

  // A real spin: the sector shown under the pointer when the wheel stops is the one paid.
  ui->spinWheelRounded->transform().SetLocalEulerAngles({0, 0, 0});
  for (uint64_t seed : {1u, 2u, 3u}) {
    game::mc* ball = game::mc::Instance();
    const int before = ball->currency;
    engine::Random::Seed(seed);
    ui->fortuneSpinButtonRounded->SetActive(true);
    ui->Spin();
    Seconds(2.3f);  // two seconds of turning, then the pause
    const int shown = sectorUnderPointer();
    ASSERT_GE(shown, 0) << "seed " << seed;
    Seconds(2.f);  // the prize panel and the count; the coins are paid
    EXPECT_EQ(ball->currency - before, game::UI::kPrizes[static_cast<size_t>(shown)])
        << "seed " << seed;
    Seconds(1.6f);  // the scene reloads after the payment
    ui = game::UI::Instance();
    ui->WheelofFortune();
    panel = ui->SpinWheel->GetComponent<engine::ui::RectTransform>();
  }
}

TEST_P(DisplayGame, TheSoundSwitchShowsItsOnAndOffLooks) {
  game::UI* ui = game::UI::Instance();
  ASSERT_NE(ui, nullptr);
  ui->SettingsClicked();  // shows the settings group with the sound switch
  ASSERT_TRUE(ui->soundButton->activeInHierarchy());
  auto* rt = ui->soundButton->GetComponent<engine::ui::RectTransform>();
  auto at = [&](engine::Vec2 local) {
    const engine::Vec2 p = rt->LocalToScreen(local);
    return At(int(p.x), int(p.y));
  };
  const engine::Color teal = engine::Color::Hex(0x3FC1C9), grey = engine::Color::Hex(0x8A9399),
                      red = engine::Color::Hex(0xD63031);
  Frames(3);
  EXPECT_LT(at({-35, 0}).Distance(teal), 40) << "on: the teal disc";
  EXPECT_GT(at({25, 25}).Distance(red), 120) << "on: no strike";
  ui->SoundsClicked();
  Frames(3);
  EXPECT_LT(at({-35, 0}).Distance(grey), 40) << "off: the grey disc";
  // The strike is a bar turned 45 degrees: drawn along the diagonal, not across the middle.
  EXPECT_LT(at({25, 25}).Distance(red), 40) << "off: the strike";
  EXPECT_GT(at({35, 0}).Distance(red), 120);
  ui->SoundsClicked();
  Frames(3);
  EXPECT_LT(at({-35, 0}).Distance(teal), 40) << "on again";
}

TEST_P(DisplayGame, LabelsOverTheColumnReadAtEveryLevelsColours) {
  auto luma = [](const Rgb& p) { return (p.r * 299 + p.g * 587 + p.b * 114) / 1000; };
  for (int level = 0; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    e->prefs().SetInt("currentLevel", level);
    e->scenes().LoadNow(1);
    game::mc* ball = game::mc::Instance();
    ASSERT_NE(ball, nullptr);
    ball->scoreText->SetText("88");
    Frames(3);
    // The white strokes of the score against what is right beside them: at the stroke's edge,
    // the darkest pixel within 6 pixels must be clearly darker.
    const engine::ui::Rect r = ball->scoreText->rectTransform()->screenRect();
    int strokes = 0, edges = 0;
    long difference = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x) {
        const Rgb p = At(x, y);
        if (luma(p) < 235) continue;
        ++strokes;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          if (luma(At(x + dx, y + dy)) >= 235) continue;  // not at an edge this way
          int darkest = 255;
          for (int k = 1; k <= 6; ++k)
            darkest = std::min(darkest, luma(At(x + dx * k, y + dy * k)));
          ++edges;
          difference += luma(p) - darkest;
        }
      }
    ASSERT_GT(strokes, 50) << "the label is drawn";
    ASSERT_GT(edges, 50);
    // Plain white text over the column measures about 12 here; outlined text about 80.
    EXPECT_GT(difference / edges, 50) << "mean contrast at the strokes' edges";
  }
}

// The endless level's goal circle shows the infinity sign as a glyph: dark strokes inside the
// label's box with the light disc showing around and between them, not a dark blot.
TEST_P(DisplayGame, TheEndlessGoalCircleShowsTheInfinitySign) {
  e->prefs().SetInt("currentLevel", game::Base::kEndlessLevel);
  e->scenes().LoadNow(1);
  Frames(3);
  engine::GameObject* endless = engine::GameObject::Find("LevelToEndless");
  ASSERT_NE(endless, nullptr);
  const auto* text = endless->GetComponent<engine::ui::Text>();
  ASSERT_NE(text, nullptr);
  const engine::ui::Rect r = text->rectTransform()->screenRect();
  const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width), y1 = int(r.y + r.height);
  const int ink = Near(text->color, 60, x0, y0, x1, y1);
  const int light = Near(engine::Color{1, 1, 1, 1}, 60, x0, y0, x1, y1);
  EXPECT_GT(ink, 80) << "the glyph is drawn in its colour";
  EXPECT_GT(light, ink) << "the disc shows around the strokes";
  // The sign is wider than tall: its ink spreads across the box more than up and down it.
  int left = x1, right = x0, bottom = y1, top = y0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (At(x, y).Distance(text->color) <= 60)
        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y),
        top = std::max(top, y);
  EXPECT_GT(right - left, int(1.5f * float(top - bottom))) << "a wide sign";
  // Across its middle the two loops are open: ink, hole, crossing, hole, ink.
  int runs = 0;
  bool inInk = false;
  for (int x = left; x <= right; ++x) {
    const bool dark = At(x, (bottom + top) / 2).Distance(text->color) <= 150;
    runs += dark && !inInk;
    inInk = dark;
  }
  EXPECT_GE(runs, 3) << "the loops' holes show";
}

// The revive button carries the video mark: the white camera body with the play triangle cut
// out of it, the button's colour showing through the cut.
TEST_P(DisplayGame, TheReviveButtonShowsTheVideoMark) {
  game::UI* ui = game::UI::Instance();
  game::mc* ball = game::mc::Instance();
  ASSERT_TRUE(ui && ball);
  ui->Play();
  ball->Fail();
  Frames(3);
  ASSERT_TRUE(ui->reviveBlock->activeInHierarchy());
  engine::GameObject* icon = engine::GameObject::Find("VideoIcon");
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(icon->activeInHierarchy());
  EXPECT_EQ(icon->transform().parent()->gameObject().name(), "ReviveButton");
  const auto* rt = icon->GetComponent<engine::ui::RectTransform>();
  const auto* button = icon->transform().parent()->gameObject().GetComponent<engine::ui::Image>();
  ASSERT_TRUE(rt && button);
  const engine::ui::Rect r = rt->screenRect();
  const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width), y1 = int(r.y + r.height);
  const int area = (x1 - x0) * (y1 - y0);
  const int white = Near(engine::Color{1, 1, 1, 1}, 40, x0, y0, x1, y1);
  EXPECT_GT(white, area / 3) << "the camera body";
  // The play triangle: the left part of the body, around its middle height.
  const int cx = x0 + (x1 - x0) * 3 / 10, cy = (y0 + y1) / 2;
  EXPECT_LT(At(cx, cy).Distance(button->color), 60) << "the cut-out triangle";
  EXPECT_LT(At(cx, y0 + (y1 - y0) / 8).Distance(engine::Color{1, 1, 1, 1}), 60) << "body below";
  // The label beside the mark still reads 复活.
  auto* label = engine::GameObject::Find("ReviveLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::ui::Text>()->text, "复活");
}

// On a first run the drag hint is drawn over the column: its white hand inside its box, its card
// darkening what lies behind it; after the first drag none of it is drawn.
TEST_P(DisplayGame, TheFirstRunsDragHintIsDrawnUntilTheDrag) {
  game::mc* ball = game::mc::Instance();
  ASSERT_NE(ball, nullptr);
  auto* body = ball->GetComponent<engine::Rigidbody>();
  body->isKinematic = true;  // nothing else moves on the screen
  body->SetVelocity({0.f, 0.f, 0.f});
  Frames(3);
  engine::GameObject* hand = engine::GameObject::Find("DragHintHandImage");
  engine::GameObject* card = engine::GameObject::Find("DragHintCard");
  ASSERT_TRUE(hand && card) << "a first run shows the hint";
  const engine::ui::Rect h = hand->GetComponent<engine::ui::RectTransform>()->screenRect();
  const int white = Near(engine::Color{1, 1, 1, 1}, 30, int(h.x), int(h.y), int(h.x + h.width),
                         int(h.y + h.height));
  EXPECT_GT(white, int(h.width * h.height) / 5) << "the hand";
  const engine::ui::Rect r = card->GetComponent<engine::ui::RectTransform>()->screenRect();
  const std::vector<uint8_t> shown = pixels;
  content::DragHintMemory::Get().MarkDone();
  Frames(2);
  EXPECT_EQ(engine::GameObject::Find("DragHintCard"), nullptr);
  int lighter = 0, area = 0;
  for (int y = int(r.y) + 4; y < int(r.y + r.height) - 4; ++y)
    for (int x = int(r.x) + 4; x < int(r.x + r.width) - 4; ++x, ++area) {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
      lighter += int(pixels[i + 1]) - int(shown[i + 1]) > 20;
    }
  EXPECT_GT(lighter, area / 2) << "the card's shade is gone";
}

// A "+N" pop-up shows beside the ball: the pixels that change when one appears (the ball held
// still) lie around the ball's place on the screen, not in the middle of the picture or up in
// the HUD.
TEST_P(DisplayGame, APopUpIsDrawnBesideTheBall) {
  game::UI* ui = game::UI::Instance();
  game::mc* ball = game::mc::Instance();
  engine::Camera* camera = engine::Camera::main();
  ASSERT_TRUE(ui && ball && camera);
  ui->Play();
  auto* body = ball->GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  body->isKinematic = true;
  body->SetVelocity({0.f, 0.f, 0.f});
  // A player who has dragged before: the first-run hint, which moves, stays away.
  content::DragHintMemory::Get().MarkDone();
  Frames(30);
  const std::vector<uint8_t> before = pixels;
  ball->StartTask(ball->plusTask(5));
  Frames(3);
  const engine::Vec3 at = camera->WorldToScreenPoint(ball->transform().position());
  int changed = 0, x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(pixels[i + c]) - int(before[i + c])));
      if (d < 60) continue;
      ++changed;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  ASSERT_GT(changed, 100) << "the pop-up is drawn";
  const float cx = 0.5f * float(x0 + x1), cy = 0.5f * float(y0 + y1);
  EXPECT_LT(std::hypot(cx - at.x, cy - at.y), 0.12f * float(height))
      << "pop-up drawn around " << cx << ", " << cy << "; the ball is at " << at.x << ", " << at.y;
  EXPECT_LT(x1 - x0, width / 2) << "one small label, not a change across the picture";
  EXPECT_LT(y1 - y0, height / 4);
}

// After bounces on the top ring, at each step of a turn of the column, every pixel a splash mark
// draws lies inside the outline of the piece it was left on. The outline is taken from the
// drawing itself (the piece drawn alone), so a mark left behind in the world while its piece turns
// away, or one standing up out of the top face past the piece's edge, shows as pixels outside.
TEST_P(DisplayGame, SplashMarksAreDrawnOnTheirPieceAfterATurn) {
  // One seed: the same rings, marks and spins on both contexts.
  engine::Random::Seed(1);
  e->scenes().LoadNow(1);
  game::mc* ball = game::mc::Instance();
  game::Base* base = game::Base::Instance();
  ASSERT_TRUE(ball && base && !base->platforms.empty());
  Frames(120);  // a few bounces on the top ring
  auto* body = ball->GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  body->isKinematic = true;
  body->SetVelocity({0.f, 0.f, 0.f});
  for (engine::Renderer* r : ball->gameObject().GetComponentsInChildren<engine::Renderer>())
    r->SetEnabled(false);
  Frames(60);  // the splash bursts die out
  // Still pictures: a frame of no time, so nothing moves between the pictures compared.
  auto still = [&] {
    e->Frame(0.f);
    int w = 0, h = 0;
    EXPECT_TRUE(display.renderer->ReadScreen(pixels, w, h));
    display.window->Present();
    return pixels;
  };
  auto differs = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
    return d > 24;
  };
  // The pieces of the top ring that carry marks, with the marks' renderers.
  struct Marked {
    engine::MeshRenderer* ring;
    std::vector<engine::Renderer*> marks;
  };
  std::vector<Marked> marked;
  engine::GameObject& top = *base->platforms[0];
  for (int i = 0; i < top.transform().childCount(); ++i) {
    engine::GameObject& piece = top.transform().GetChild(i)->gameObject();
    Marked m{piece.GetComponent<engine::MeshRenderer>(), {}};
    for (int j = 0; j < piece.transform().childCount(); ++j)
      for (engine::Renderer* r :
           piece.transform().GetChild(j)->gameObject().GetComponentsInChildren<engine::Renderer>())
        m.marks.push_back(r);
    if (m.ring && !m.marks.empty()) marked.push_back(std::move(m));
  }
  ASSERT_FALSE(marked.empty()) << "marks were left on the top ring";
  // Round the column in steps; each piece is seen from the front, the sides and behind the
  // column. Views where the piece or its marks are out of sight are not judged.
  int judged = 0;
  for (int turn = 60; turn < 360; turn += 60) {
    base->currentAngle += 60.f;
    Frames(10);
    for (const Marked& m : marked) {
      // The piece's outline: the piece drawn alone against nothing drawn at all, so the rings
      // below (often of the same colour) cannot hide parts of it.
      const std::vector<engine::Renderer*> shown = engine::RenderModel::Renderers();
      for (engine::Renderer* r : shown) r->SetEnabled(false);
      const std::vector<uint8_t> without = still();
      m.ring->SetEnabled(true);
      const std::vector<uint8_t> alone = still();
      for (engine::Renderer* r : shown) r->SetEnabled(true);
      // The marks' own pixels: the whole scene with and without them.
      for (engine::Renderer* r : m.marks) r->SetEnabled(false);
      const std::vector<uint8_t> bare = still();
      for (engine::Renderer* r : m.marks) r->SetEnabled(true);
      const std::vector<uint8_t> withMarks = still();
      // The piece's pixels, widened by a few pixels: a flat mark at the very edge of the face
      // may round onto the outline's neighbours, a mark standing up out of it reaches far past.
      constexpr int kSlack = 3;
      std::vector<uint8_t> onPiece(size_t(width) * size_t(height), 0);
      int area = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          if (!differs(without, alone, (size_t(y) * width + x) * 4)) continue;
          ++area;
          for (int qy = std::max(0, y - kSlack); qy <= std::min(height - 1, y + kSlack); ++qy)
            for (int qx = std::max(0, x - kSlack); qx <= std::min(width - 1, x + kSlack); ++qx)
              onPiece[size_t(qy) * width + qx] = 1;
        }
      int drawn = 0, outside = 0;
      for (size_t k = 0; k < onPiece.size(); ++k) {
        if (!differs(bare, withMarks, k * 4)) continue;
        ++drawn;
        outside += !onPiece[k];
      }
      if (drawn < 50) continue;
      ++judged;
      EXPECT_LE(outside, drawn / 100)
          << "turned " << turn << " degrees: " << outside << " of " << drawn
          << " mark pixels lie outside their piece (" << area << " px)";
    }
  }
  EXPECT_GT(judged, 0) << "no view showed a mark";
}

TEST_P(DisplayGame, StoreScreenshotsHoldPicturesOfTheCamera) {
  Frames(5);
  e->QueueInput({engine::InputEvent::Kind::KeyDown, {0, 0}, engine::Key::C});
  Frames(1);
  e->QueueInput({engine::InputEvent::Kind::KeyUp, {0, 0}, engine::Key::C});
  Frames(4);
  ASSERT_EQ(e->prefs().GetInt("ScreenShotNumber"), 1);
  for (const char* name : {"iPhonePlus_1.png", "iPadPro_1.png"}) {
    engine::PngImage img = engine::ReadPngFile(dir / name);
    ASSERT_FALSE(img.empty()) << name;
    EXPECT_EQ(img.channels, 3) << name;
    std::set<int> colours;
    for (size_t i = 0; i + 2 < img.pixels.size(); i += 3 * 97)
      colours.insert((img.pixels[i] / 16) << 8 | (img.pixels[i + 1] / 16) << 4 |
                     (img.pixels[i + 2] / 16));
    EXPECT_GT(colours.size(), 10u) << name << " looks blank";
  }
  // Sizes are the targets' own, not the window's.
  EXPECT_NE(engine::ReadPngFile(dir / "iPadPro_1.png").width, width);
}

INSTANTIATE_TEST_SUITE_P(Gl, DisplayGame, ::testing::Values(false, true),
                         displaytest::ContextName);

#ifdef RINGFALL_EXE
// --gles draws the same game on an OpenGL ES 3.0 context: the same frame of the same seed as on
// the core profile, but for rounding at a few edges.
TEST(DisplayExecutable, ScreenshotWithGlesShowsTheSamePicture) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  fs::path dir = Folder("gles");
  std::vector<engine::PngImage> shots;
  for (const char* flavour : {"", " --gles"}) {
    fs::path data = dir / (*flavour ? "es" : "core");
    std::string cmd = "XDG_CACHE_HOME=" + (dir / "cache").string() + " " +
                      std::string(RINGFALL_EXE) + " --data-dir " + data.string() +
                      " --scene game --seed 3 --screenshot " + (data / "shot.png").string() +
                      " --frames 20" + flavour + " > " + (dir / "out.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    shots.push_back(engine::ReadPngFile(data / "shot.png"));
    ASSERT_FALSE(shots.back().empty()) << flavour;
  }
  ASSERT_EQ(shots[0].pixels.size(), shots[1].pixels.size());
  size_t far = 0;
  double sum = 0;
  for (size_t i = 0; i < shots[0].pixels.size(); ++i) {
    const int d = std::abs(int(shots[0].pixels[i]) - int(shots[1].pixels[i]));
    sum += d;
    far += d > 32;
  }
  const double n = double(shots[0].pixels.size());
  EXPECT_LT(sum / n, 1.0);
  EXPECT_LT(double(far) / n, 0.01);
  fs::remove_all(dir);
}

TEST(DisplayExecutable, ScreenshotFlagSavesWhatTheWindowShows) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  fs::path dir = Folder("executable");
  // Twice: the first start links its shader programs and stores them in the cache folder, the
  // second loads them from there; both must show the game.
  for (const char* shot : {"shot1.png", "shot2.png"}) {
    std::string cmd = "XDG_CACHE_HOME=" + (dir / "cache").string() + " " +
                      std::string(RINGFALL_EXE) + " --data-dir " + dir.string() + " --screenshot " +
                      (dir / shot).string() + " --frames 20 > " + (dir / "out.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    engine::PngImage img = engine::ReadPngFile(dir / shot);
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(img.width, 540);
    EXPECT_EQ(img.height, 960);
    EXPECT_EQ(img.channels, 3);
    std::set<int> colours;
    for (size_t i = 0; i + 2 < img.pixels.size(); i += 3 * 31)
      colours.insert((img.pixels[i] / 16) << 8 | (img.pixels[i + 1] / 16) << 4 |
                     (img.pixels[i + 2] / 16));
    EXPECT_GT(colours.size(), 30u) << shot;
  }
  EXPECT_TRUE(fs::exists(dir / "cache" / "ringfall" / "shaders"));
  fs::remove_all(dir);
}

// A first start whose cache folder cannot be made (a plain file stands in its way) shows the same
// game as one that keeps its programs, and links each program once: one warning for each
// program the other start stored, none for a second link in the renewed context.
TEST(DisplayExecutable, AStartWhoseCacheCannotBeWrittenShowsTheSameGame) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  fs::path dir = Folder("unkept");
  std::ofstream(dir / "plain") << "not a folder";
  std::vector<engine::PngImage> shots;
  std::vector<std::string> outputs;
  for (const fs::path& cache : {dir / "cache", dir / "plain" / "cache"}) {
    const fs::path run = dir / ("run" + std::to_string(shots.size()));
    std::string cmd = "XDG_CACHE_HOME=" + cache.string() + " " + std::string(RINGFALL_EXE) +
                      " --data-dir " + run.string() + " --scene game --seed 3 --screenshot " +
                      (run / "shot.png").string() + " --frames 20 > " +
                      (run.string() + ".txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    shots.push_back(engine::ReadPngFile(run / "shot.png"));
    ASSERT_FALSE(shots.back().empty());
    std::ifstream in(run.string() + ".txt");
    outputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(shots[0].pixels.size(), shots[1].pixels.size());
  double sum = 0;
  for (size_t i = 0; i < shots[0].pixels.size(); ++i)
    sum += std::abs(int(shots[0].pixels[i]) - int(shots[1].pixels[i]));
  EXPECT_LT(sum / double(shots[0].pixels.size()), 0.5);
  const auto stored = std::distance(fs::directory_iterator(dir / "cache" / "ringfall" / "shaders"),
                                    fs::directory_iterator());
  EXPECT_GT(stored, 0);
  size_t warnings = 0;
  for (size_t at = 0; (at = outputs[1].find("cannot store the shader program", at)) !=
                      std::string::npos;
       ++at)
    ++warnings;
  EXPECT_EQ(warnings, size_t(stored)) << outputs[1];
  fs::remove_all(dir);
}

// Multisampling smooths the edges of the rings, the column and the ball: the same frame (a fixed
// seed and frame count) has far fewer hard brightness steps with it than with --no-msaa.
TEST(DisplayExecutable, MultisamplingSmoothsEdgesAndTheFlagTurnsItOff) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  fs::path dir = Folder("msaa");
  auto shoot = [&](const char* name, const char* flags) {
    std::string cmd = "XDG_CACHE_HOME=" + (dir / "cache").string() + " " +
                      std::string(RINGFALL_EXE) + " --scene game --seed 4 --data-dir " +
                      (dir / name).string() + " --screenshot " + (dir / name).string() +
                      ".png --frames 10 " + flags + " > " + (dir / name).string() + ".txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream log(dir / (std::string(name) + ".txt"));
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    engine::PngImage img = engine::ReadPngFile(dir / (std::string(name) + ".png"));
    EXPECT_FALSE(img.empty()) << name;
    // Hard steps: neighbours along a row that differ by a large jump in brightness, as the
    // stair-stepped edge of an aliased shape does; a smoothed edge goes through in-between shades.
    auto luma = [&](size_t i) {
      return (img.pixels[i] * 299 + img.pixels[i + 1] * 587 + img.pixels[i + 2] * 114) / 1000;
    };
    // The bottom fifth of the picture holds rings and the column but no text (glyphs are
    // smoothed by their own pictures, not by the samples).
    size_t steps = 0;
    double brightness = 0;
    for (int y = img.height * 4 / 5; y < img.height; ++y)
      for (int x = 0; x + 1 < img.width; ++x) {
        const size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 3;
        steps += std::abs(luma(i) - luma(i + 3)) > 60;
        brightness += luma(i);
      }
    if (img.width > 1) brightness /= double(img.height - img.height * 4 / 5) * (img.width - 1);
    return std::make_tuple(text, steps, brightness);
  };
  // On both kinds of context: under ES the multisampled picture is resolved into the window only
  // when both have the same format, so a mismatch there shows as an empty picture.
  for (const std::string flavour : {"core", "es"}) {
    SCOPED_TRACE(flavour);
    const std::string extra = flavour == "es" ? " --gles" : "";
    auto [onLog, on, onBrightness] = shoot((flavour + "-on").c_str(), ("--msaa 4" + extra).c_str());
    auto [offLog, off, offBrightness] =
        shoot((flavour + "-off").c_str(), ("--no-msaa" + extra).c_str());
    if (onLog.find("I Renderer: no multisampling") != std::string::npos) {
      std::printf("this display's driver offers no multisampling on %s\n", flavour.c_str());
      continue;
    }
    EXPECT_GT(off, 100u) << "the aliased picture holds the rings' edges";
    EXPECT_LT(on * 10, off * 7) << "hard steps with and without multisampling";
    // The same scene either way: smoothing moves edge shades, not the picture's brightness.
    EXPECT_NEAR(onBrightness, offBrightness, 4.0);
  }
  fs::remove_all(dir);
}

// Window shapes. A landscape window shows the portrait game at its full height in the middle,
// the same picture a window of just that size shows, with nothing but black beside it; a small
// phone-shaped window shows the whole layout of the large one, scaled down.
TEST(DisplayExecutable, AWideWindowShowsTheGameBetweenBarsAndASmallOneTheWholeLayout) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  fs::path dir = Folder("shapes");
  auto shoot = [&](int width, int height) {
    const std::string name = std::to_string(width) + "x" + std::to_string(height);
    std::string cmd = "XDG_CACHE_HOME=" + (dir / "cache").string() + " " +
                      std::string(RINGFALL_EXE) + " --scene game --seed 3 --no-msaa --data-dir " +
                      (dir / name).string() + " --width " + std::to_string(width) +
                      " --height " + std::to_string(height) + " --screenshot " +
                      (dir / name).string() + ".png --frames 20 > " + (dir / name).string() +
                      ".txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    engine::PngImage img = engine::ReadPngFile(dir / (name + ".png"));
    EXPECT_EQ(img.width, width);
    EXPECT_EQ(img.height, height);
    return img;
  };
  auto at = [](const engine::PngImage& img, int x, int y) {
    return &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
  };
  // Mean difference per channel between `a` and `b` sampled on a grid of `a`'s size, `b` read
  // at (x + bx) * scale; and the share of samples that differ a lot.
  auto compare = [&](const engine::PngImage& a, const engine::PngImage& b, int bx, double scale) {
    double sum = 0;
    size_t far = 0, n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const int sx = int((x + 0.5) * scale) + bx, sy = int((y + 0.5) * scale);
        if (sx >= b.width || sy >= b.height) continue;
        const uint8_t *p = at(a, x, y), *q = at(b, sx, sy);
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(q[c])));
        sum += d, far += d > 48, ++n;
      }
    return std::make_pair(n ? sum / double(n) : 1e9, n ? double(far) / double(n) : 1.0);
  };

  // 1200 x 700: a 3:4 screen of 525 x 700 from x = 337.
  const engine::PngImage wide = shoot(1200, 700), column = shoot(525, 700);
  ASSERT_FALSE(wide.empty() || column.empty());
  size_t lit = 0;
  for (int y = 0; y < 700; ++y)
    for (int x : {0, 100, 336, 862, 1000, 1199}) {
      const uint8_t* p = at(wide, x, y);
      lit += p[0] + p[1] + p[2] > 0;
    }
  EXPECT_EQ(lit, 0u) << "something drawn in the bars beside the game";
  auto [mean, far] = compare(column, wide, 337, 1.0);
  EXPECT_LT(mean, 1.0) << "the middle of the wide window is the 525 x 700 picture";
  EXPECT_LT(far, 0.01);

  // 360 x 640 against 540 x 960: the same layout two thirds the size.
  const engine::PngImage small = shoot(360, 640), phone = shoot(540, 960);
  ASSERT_FALSE(small.empty() || phone.empty());
  auto [smallMean, smallFar] = compare(small, phone, 0, 1.5);
  std::printf("360 x 640 against 540 x 960: mean %.2f, far %.4f\n", smallMean, smallFar);
  EXPECT_LT(smallMean, 5.0);
  EXPECT_LT(smallFar, 0.04);
  fs::remove_all(dir);
}

// A request to close (the window manager's close, or a terminate signal, which the window
// library turns into the same quit event) ends the loop cleanly: exit status 0, store on disk.
TEST(DisplayExecutable, QuittingEndsCleanlyAndFlushesTheStore) {
  if (!NeedDisplay()) GTEST_SKIP() << "no DISPLAY";
  fs::path dir = Folder("quit");
  std::string cmd = "cd " + dir.string() + " && (XDG_CACHE_HOME=" + dir.string() + " " +
                    std::string(RINGFALL_EXE) + " --data-dir " + dir.string() +
                    " --pref QuitProbe=7 > out.txt 2>&1 & pid=$!; sleep 2; kill -TERM $pid; "
                    "wait $pid)";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream prefs(dir / "prefs.json");
  std::string text((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"QuitProbe\": 7"), std::string::npos) << text;
  fs::remove_all(dir);
}
#endif

}  // namespace
