// The kit's screens as they move and change: the home illustration turning and bouncing with
// the start button breathing, the loading bar filling with the loading's progress, the music
// switch's two looks, the illustration's far ring halves behind the column, and the pause
// panel's promotional picture painted for its size.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_canvas_controller.h"
#include "adkit/qx_pause_panel_manager.h"
#include "content/content.h"
#include "content/kit_art.h"
#include "content/kit_looks.h"
#include "content/launcher_tower.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/platform/android_bridge.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/lookup.h"
#include "engine/ui/selectable.h"
#include "game/ball.h"

using namespace engine;
using adkit::QX_CanvasController;

namespace {

class KitScreensTest : public ::testing::Test {
 protected:
  KitScreensTest() {
    SetBridge(nullptr);
    Screen::SetSize(540, 960);
    QX_CanvasController::instance = nullptr;
    QX_CanvasController::ALL_QX_Panel_Close.Clear();
    QX_CanvasController::ShowPausePanel.Clear();
    adkit::QX_BgmManager::instance = nullptr;
    adkit::QX_BgmManager::BGM_ON.Clear();
    adkit::QX_BgmManager::BGM_OFF.Clear();
    adkit::QX_PausePanelManager::instance = nullptr;
    adkit::QX_PausePanelManager::SceneNodeName = nullptr;
    adkit::QX_PausePanelManager::preSceneNodeName.clear();
    game::mc::score = 0;
    content::Register(engine_);
    engine_.scenes().LoadNow(0);
    Frames(1);
  }
  ~KitScreensTest() override { SetBridge(nullptr); }
  void Frames(int n) { engine_.Run(n, 1.f / 60.f); }
  bool Tap(const char* name) {
    auto at = ui::TapPointOf(name);
    if (!at) return false;
    engine_.QueueInput({InputEvent::Kind::PointerMove, *at});
    engine_.QueueInput({InputEvent::Kind::PointerDown, *at});
    Frames(1);
    engine_.QueueInput({InputEvent::Kind::PointerUp, *at});
    Frames(1);
    return true;
  }
  static Vec3 WorldOf(const char* name) {
    GameObject* o = GameObject::Find(name);
    return o ? o->transform().position() : Vec3{NAN};
  }
  Engine engine_{EngineConfig::InMemory()};
};

TEST_F(KitScreensTest, TheHomeIllustrationTurnsAndBouncesAndTheStartButtonBreathes) {
  GameObject* turning = GameObject::Find("Turning");
  GameObject* start = ui::FindUIObject("StartButton");
  ASSERT_NE(turning, nullptr);
  ASSERT_NE(start, nullptr);
  // Over one second, sampled every quarter: the column's turn, the ball's height and the
  // button's size all change, and each comes and goes rather than drifting off.
  float minTurn = 1e9f, maxTurn = -1e9f, minBall = 1e9f, maxBall = -1e9f, minScale = 1e9f,
        maxScale = -1e9f;
  for (int i = 0; i < 8; ++i) {
    Frames(8);
    const float turn = turning->transform().localEulerAngles().y;
    const float wrapped = turn > 180.f ? turn - 360.f : turn;
    minTurn = std::min(minTurn, wrapped), maxTurn = std::max(maxTurn, wrapped);
    const float ball = GameObject::Find("HomeBall")->transform().localPosition().y;
    minBall = std::min(minBall, ball), maxBall = std::max(maxBall, ball);
    const float scale = start->transform().localScale().x;
    minScale = std::min(minScale, scale), maxScale = std::max(maxScale, scale);
  }
  EXPECT_GT(maxTurn - minTurn, 5.f) << "the column does not turn";
  EXPECT_LT(maxTurn - minTurn, 120.f) << "the column turns too fast for a calm picture";
  EXPECT_GT(maxBall - minBall, 2.f) << "the ball does not bounce";
  EXPECT_GT(maxScale - minScale, 0.01f) << "the start button does not breathe";
  EXPECT_LT(maxScale, 1.06f);
  // The model fills the picture's place: the ball shows inside the picture's rectangle.
  auto* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  const Vec3 ball = camera->WorldToScreenPoint(WorldOf("HomeBall"));
  auto frame = ui::ScreenRectOf(ui::FindUIObject("TitlePicture"));
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->Contains({ball.x, ball.y})) << ball.x << ", " << ball.y;
  // Once the home panel goes, so does the model.
  ASSERT_TRUE(Tap("StartButton"));
  EXPECT_FALSE(GameObject::Find("Model") && GameObject::Find("Model")->activeInHierarchy());
}

TEST_F(KitScreensTest, TheIllustrationStaysInsideItsFrameThroughTheBounceAndTheSwing) {
  // The points that reach furthest on the screen: the ball's top and bottom, the column's ends
  // and the rims of the four rings, over two bounces and, further on, at the swing's far ends.
  auto* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  auto frame = ui::ScreenRectOf(ui::FindUIObject("TitlePicture"));
  ASSERT_TRUE(frame);
  auto inside = [&](const Vec3& world, const std::string& what) {
    const Vec3 p = camera->WorldToScreenPoint(world);
    EXPECT_TRUE(p.x >= frame->x - 2 && p.x <= frame->x + frame->width + 2 && p.y >= frame->y - 2 &&
                p.y <= frame->y + frame->height + 2)
        << what << " at (" << p.x << ", " << p.y << ") leaves the frame (" << frame->x << ", "
        << frame->y << ") " << frame->width << " x " << frame->height;
  };
  for (int step = 0; step < 60; ++step) {
    Frames(step < 45 ? 2 : 60);
    const Transform& ball = GameObject::Find("HomeBall")->transform();
    inside(ball.TransformPoint({0, 0.5f, 0}), "the ball's top");
    inside(ball.TransformPoint({0, -0.5f, 0}), "the ball's bottom");
    const Transform& column = GameObject::Find("HomeColumn")->transform();
    inside(column.TransformPoint({0, 1, 0}), "the column's top");
    inside(column.TransformPoint({0, -1, 0}), "the column's foot");
    for (int ring = 0; ring < 4; ++ring) {
      const Transform& r = GameObject::Find("HomeRing" + std::to_string(ring))->transform();
      for (int a = 0; a < 360; a += 30) {
        const float rad = static_cast<float>(a) * 3.14159265f / 180.f;
        for (float y : {0.f, 1.5f})
          inside(r.TransformPoint({12.f * std::sin(rad), y, 12.f * std::cos(rad)}),
                 "ring " + std::to_string(ring) + "'s rim");
      }
    }
    if (HasFailure()) break;
  }
}

TEST_F(KitScreensTest, TheLoadingBarFillsWithTheLoadingsProgressAndNeverGoesBack) {
  ASSERT_TRUE(Tap("StartButton"));
  QX_CanvasController& canvas = *QX_CanvasController::instance;
  auto* bar = FindObjectOfType<content::LoadingBarFill>();
  ASSERT_NE(bar, nullptr);
  ui::Image* fill = bar->fill.get();
  ASSERT_NE(fill, nullptr);
  // The game scene loads at once, so the bar fills over the two seconds the panel stays up.
  float last = fill->fillAmount();
  for (int i = 1; i <= 10 && canvas.LoadingPanel->activeInHierarchy(); ++i) {
    Frames(12);
    const float now = fill->fillAmount();
    EXPECT_GE(now, last) << "the bar went back";
    EXPECT_NEAR(now, i * 0.2f / canvas.MINI_LOADING_TIME * 1.f, 0.06f) << "at " << i * 0.2f << " s";
    last = now;
  }
  EXPECT_GT(last, 0.9f);
  // While a load is still running, the bar shows no more than its progress.
  canvas.LoadingPanel->SetActive(false);
  canvas.async = std::make_shared<AsyncOperation>();
  canvas.async->progress = 0.3f;
  canvas.progressValue = 0.3f;
  canvas.LoadingPanel->SetActive(true);
  Frames(90);
  EXPECT_NEAR(fill->fillAmount(), 0.3f, 1e-4f);
  // Done after 1.5 s: the bar fills on with the time until the shortest loading time is up.
  canvas.async->isDone = true;
  Frames(6);
  EXPECT_NEAR(fill->fillAmount(), 1.6f / canvas.MINI_LOADING_TIME, 0.02f);
  Frames(30);
  EXPECT_GT(fill->fillAmount(), 0.99f) << "past the shortest loading time a finished load shows a full bar";
}

TEST_F(KitScreensTest, TheMusicSwitchShowsOnAndOffByItsKnobAndColour) {
  ASSERT_TRUE(Tap("SettingsButton"));
  GameObject* toggleObject = ui::FindUIObject("MusicToggle");
  ASSERT_NE(toggleObject, nullptr);
  auto* toggle = toggleObject->GetComponent<ui::Toggle>();
  GameObject* knob = ui::FindUIObject("Knob");
  ASSERT_TRUE(toggle && knob);
  ASSERT_TRUE(toggle->isOn());
  auto track = ui::ScreenRectOf(toggleObject);
  auto knobOn = ui::ScreenRectOf(knob);
  ASSERT_TRUE(track && knobOn);
  EXPECT_GT(knobOn->center().x, track->center().x + track->width * 0.2f) << "on: knob not right";
  EXPECT_TRUE(toggle->graphic->enabled()) << "on: the track is not coloured";
  ASSERT_TRUE(Tap("MusicToggle"));
  Frames(20);
  auto knobOff = ui::ScreenRectOf(knob);
  EXPECT_LT(knobOff->center().x, track->center().x - track->width * 0.2f) << "off: knob not left";
  EXPECT_FALSE(toggle->graphic->enabled()) << "off: the track keeps the on colour";
}

TEST(KitArtTest, TheIllustrationsFarRingHalvesLieBehindTheColumn) {
  // In the title picture (240 x 300, rows bottom up) the column stands in the middle and the
  // rings' centres lie 58 apart from y = 210 down. On the column's centre line each ring's
  // far band (about 20 above its centre) is hidden by the column, and its near band (about 20
  // below) is painted over it.
  const ui::Sprite& s = *content::KitTowerPicture();
  ASSERT_EQ(s.width, 240);
  ASSERT_EQ(s.height, 300);
  // The picture is painted when first asked for.
  const std::vector<uint8_t>& rgba = s.Pixels();
  ASSERT_EQ(rgba.size(), size_t{240} * 300 * 4);
  auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * s.width + x) * 4]; };
  auto columnColour = [](const uint8_t* p) { return p[0] > 225 && p[1] > 225 && p[2] > 225; };
  for (int ring = 0; ring < 4; ++ring) {
    const int centre = 210 - 58 * ring;
    EXPECT_TRUE(columnColour(at(120, centre + 20))) << "ring " << ring << "'s far half is in front";
    EXPECT_FALSE(columnColour(at(120, centre - 20))) << "ring " << ring << "'s near half is missing";
  }
}

TEST_F(KitScreensTest, ThePromotionalPictureIsPaintedForItsSizeAboveItsButton) {
  adkit::QX_PausePanelManager* notices = adkit::QX_PausePanelManager::instance.get();
  ASSERT_NE(notices, nullptr);
  notices->ShowTip();
  Frames(1);
  ui::FirstButton(notices->TipPanel.get())->Click();
  Frames(2);
  GameObject* picture = ui::FindUIObject("PromoPicture");
  ASSERT_NE(picture, nullptr);
  auto* image = picture->GetComponent<ui::Image>();
  ASSERT_TRUE(image && image->sprite);
  auto rect = ui::ScreenRectOf(picture);
  // As wide as the picture shows (its shape kept inside the box), within the 32-pixel steps.
  const float shownWidth = std::min(rect->width, rect->height * 180.f / 320.f);
  EXPECT_NEAR(image->sprite->width, shownWidth, 32.f);
  EXPECT_NEAR(static_cast<float>(image->sprite->height) / image->sprite->width, 320.f / 180.f, 0.02f);
  auto button = ui::ScreenRectOf(&ui::FirstButton(notices->PausePanel.get())->gameObject());
  EXPECT_LT(button->y + button->height, rect->y) << "the button lies on the picture";
}

}  // namespace
