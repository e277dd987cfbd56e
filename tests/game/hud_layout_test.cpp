// Where the run's labels and menus sit in the real game scene: the HUD off the bouncing ball's
// path, and every label, button and panel inside the window at phone, small-phone and landscape
// window sizes.
#include <algorithm>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/menu.h"
#include "tower_test_support.h"

namespace towertest {
namespace {

using engine::ui::Rect;

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class HudLayout : public ::testing::Test {
 protected:
  HudLayout() : engine_(engine::EngineConfig{{}, true, {}}) { content::Register(engine_); }
  ~HudLayout() override { engine::Screen::SetSize(540, 960); }
  void Load(int width, int height, int level = 0) {
    engine::Screen::SetSize(width, height);
    engine_.prefs().SetInt("currentLevel", level);
    engine_.scenes().LoadNow(1);
    engine_.Frame(1.f / 60.f);
  }
  // The screen rectangles of every drawn graphic under `root` (active, enabled, visible).
  static void Graphics(const engine::GameObject& root,
                       std::vector<std::pair<std::string, Rect>>& out) {
    if (!root.activeInHierarchy()) return;
    if (auto* g = root.GetComponent<engine::ui::Graphic>(); g && g->enabled() && g->color.a > 0.f)
      if (auto* rt = root.GetComponent<engine::ui::RectTransform>())
        out.emplace_back(root.name(), rt->screenRect());
    for (auto& child : root.children()) Graphics(*child, out);
  }

  engine::Engine engine_;
};

TEST_F(HudLayout, TheLabelsStayOffTheBallsBouncePath) {
  Load(540, 960);
  game::mc* ball = game::mc::Instance();
  engine::Camera* camera = engine::Camera::main();
  ASSERT_TRUE(ball && camera);
  // The band the bouncing ball sweeps on the screen over two bounces.
  Rect path{1e9f, 1e9f, 0.f, 0.f};
  float top = -1e9f, right = -1e9f;
  for (int i = 0; i < 90; ++i) {
    engine_.Frame(1.f / 60.f);
    const engine::Vec3 c = ball->transform().position();
    const engine::Vec3 s = camera->WorldToScreenPoint(c);
    const float r = camera->WorldToScreenPoint(c + engine::Vec3(0.f, 0.908f, 0.f)).y - s.y;
    path.x = std::min(path.x, s.x - r), path.y = std::min(path.y, s.y - r);
    right = std::max(right, s.x + r), top = std::max(top, s.y + r);
  }
  path.width = right - path.x, path.height = top - path.y;
  ASSERT_GT(path.height, 50.f) << "the ball bounces";
  for (const engine::Ref<engine::ui::Text>* label :
       {&ball->scoreText, &ball->best, &ball->currencyText, &ball->scoreNowText, &ball->levelFrom,
        &ball->levelTo}) {
    ASSERT_TRUE(*label);
    const Rect r = (*label)->rectTransform()->screenRect();
    EXPECT_FALSE(Overlap(r, path))
        << (*label)->gameObject().name() << " at " << r.x << ", " << r.y << " over the ball's path "
        << path.x << ", " << path.y << " to " << right << ", " << top;
  }
  const Rect bar = ball->progression->rectTransform()->screenRect();
  EXPECT_FALSE(Overlap(bar, path)) << "progress bar";
}

TEST_F(HudLayout, EverythingShownIsInsideTheWindowAtEachSize) {
  struct Size {
    int w, h;
  };
  for (Size size : {Size{540, 960}, Size{360, 640}, Size{1200, 700}, Size{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    Load(size.w, size.h);
    game::UI* ui = game::UI::Instance();
    game::mc* ball = game::mc::Instance();
    ASSERT_TRUE(ui && ball);
    // The start menu with its settings group, then the run's labels, the fail screen with the
    // revive offer, and the wheel.
    ui->SettingsClicked();
    std::vector<std::pair<std::string, Rect>> shown;
    auto check = [&](const char* screen) {
      shown.clear();
      Graphics(*ball->canvas, shown);
      ASSERT_FALSE(shown.empty()) << screen;
      for (const auto& [name, r] : shown) {
        EXPECT_GE(r.x, -0.5f) << screen << ": " << name;
        EXPECT_GE(r.y, -0.5f) << screen << ": " << name;
        EXPECT_LE(r.x + r.width, float(size.w) + 0.5f) << screen << ": " << name;
        EXPECT_LE(r.y + r.height, float(size.h) + 0.5f) << screen << ": " << name;
      }
    };
    check("start menu");
    ui->Play();
    ball->Fail();
    engine_.Frame(1.f / 60.f);
    check("fail screen");
    ball->restartMenu->SetActive(false);
    ui->reviveBlock->SetActive(false);
    ui->WheelofFortune();
    engine_.Frame(1.f / 60.f);
    check("wheel");
  }
}

TEST_F(HudLayout, TheEndlessLevelShowsNoNextLevelNumber) {
  Load(540, 960, game::Base::kEndlessLevel);
  game::mc* ball = game::mc::Instance();
  EXPECT_EQ(ball->levelFrom->text, "6");
  EXPECT_FALSE(ball->levelTo->gameObject().activeInHierarchy()) << "no \"7\" to reach";
  engine::GameObject* endless = engine::GameObject::Find("LevelToEndless");
  ASSERT_NE(endless, nullptr);
  EXPECT_TRUE(endless->activeInHierarchy());
  EXPECT_EQ(endless->GetComponent<engine::ui::Text>()->text, "∞");
  Load(540, 960, 4);
  EXPECT_TRUE(game::mc::Instance()->levelTo->gameObject().activeInHierarchy());
  EXPECT_EQ(engine::GameObject::Find("LevelToEndless"), nullptr);
}

}  // namespace
}  // namespace towertest
