// Where the run's labels, menus and debris sit in the real game scene: the HUD off the bouncing
// ball's path, every label, button and panel inside the window at phone, small-phone and
// landscape window sizes, and shattered rings flying off without coming at the camera or over
// the HUD.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/kit_art.h"
#include "content/run_parts.h"
#include "content/smash_flash.h"
#include "engine/anim/particle_system.h"
#include "engine/core/mesh.h"
#include "engine/core/screen.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/column.h"
#include "game/menu.h"
#include "game/tower_platform.h"
#include "tower_test_support.h"

namespace towertest {
namespace {

using engine::ui::Rect;

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class HudLayout : public ::testing::Test {
 protected:
  HudLayout() : engine_(engine::EngineConfig::InMemory()) { content::Register(engine_); }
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

// The fail screen leaves the ball and the hazard it touched in view: none of its texts and
// buttons covers the band the ball bounces in, the buttons are pills a comfortable gap apart,
// and the revive button is marked with the video icon.
TEST_F(HudLayout, TheFailScreenKeepsTheBallInViewAndItsButtonsApart) {
  Load(540, 960);
  game::UI* ui = game::UI::Instance();
  game::mc* ball = game::mc::Instance();
  engine::Camera* camera = engine::Camera::main();
  ASSERT_TRUE(ui && ball && camera);
  ui->Play();
  // A fail comes at a contact, at the bottom of a bounce: the ball's place there, squashed
  // (2.3 / 1.816 times as wide), and the ring under it.
  Rect path{0.f, 1e9f, 0.f, 0.f};
  for (int i = 0; i < 90; ++i) {
    engine_.Frame(1.f / 60.f);
    const engine::Vec3 c = ball->transform().position();
    const engine::Vec3 s = camera->WorldToScreenPoint(c);
    const float r = 1.3f * (camera->WorldToScreenPoint(c + engine::Vec3(0.f, 0.908f, 0.f)).y - s.y);
    if (s.y - r < path.y) path = Rect{s.x - r, s.y - r - 40.f, 2.f * r, 2.f * r + 40.f};
  }
  const float top = path.y + path.height;
  game::mc::score = 25;  // above the stored best: the record shows
  ball->Fail();
  engine_.Frame(1.f / 60.f);
  ASSERT_TRUE(ball->newRecord->gameObject().activeInHierarchy());
  for (const char* name :
       {"NewRecord", "RestartPercentage", "RestartButton", "ReviveButton", "ReviveRing"}) {
    engine::GameObject* o = engine::GameObject::Find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->activeInHierarchy()) << name;
    const Rect r = o->GetComponent<engine::ui::RectTransform>()->screenRect();
    EXPECT_FALSE(Overlap(r, path)) << name << " at " << r.x << ", " << r.y << " size " << r.width
                                   << " x " << r.height << " over the ball's band " << path.y
                                   << " to " << top;
  }
  auto rectOf = [](const char* name) {
    return engine::GameObject::Find(name)->GetComponent<engine::ui::RectTransform>()->screenRect();
  };
  const Rect revive = rectOf("ReviveButton"), restart = rectOf("RestartButton");
  EXPECT_GE(revive.y - (restart.y + restart.height), 24.f) << "the gap between the buttons";
  const engine::ui::Image* reviveImage =
      engine::GameObject::Find("ReviveButton")->GetComponent<engine::ui::Image>();
  const engine::ui::Image* restartImage =
      engine::GameObject::Find("RestartButton")->GetComponent<engine::ui::Image>();
  ASSERT_TRUE(reviveImage && restartImage);
  EXPECT_EQ(reviveImage->sprite, content::KitPill()) << "the kit's pill";
  EXPECT_EQ(restartImage->sprite, content::KitPill());
  engine::GameObject* icon = engine::GameObject::Find("VideoIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(&icon->transform().parent()->gameObject(), &reviveImage->gameObject());
  const Rect iconRect = rectOf("VideoIcon"), label = rectOf("ReviveLabel");
  EXPECT_FALSE(Overlap(iconRect, label)) << "the icon beside the label";
  EXPECT_TRUE(iconRect.x >= revive.x && iconRect.x + iconRect.width <= revive.x + revive.width);
}

// A smash and the finish flash the screen briefly; the flash is a picture over the run and
// nothing else: between flashes it is not drawn at all.
TEST_F(HudLayout, ASmashAndTheFinishFlashTheScreenBriefly) {
  Load(540, 960);
  game::UI* ui = game::UI::Instance();
  game::mc* ball = game::mc::Instance();
  engine::GameObject* flashObject = engine::GameObject::Find("SmashFlash");
  ASSERT_TRUE(ui && ball && flashObject);
  auto* flash = flashObject->GetComponent<content::SmashFlash>();
  auto* image = flashObject->GetComponent<engine::ui::Image>();
  ASSERT_TRUE(flash && image);
  engine::ParticleSystem* burst = ball->extraSplash.get();
  ASSERT_TRUE(ball->psSplash && burst);
  ui->Play();
  // Plain bounces play the ball's splash and neither flash nor start the smash burst. Three
  // seconds of play: the ball lands and bounces on the first ring.
  const int32_t scoreBefore = game::mc::score;
  int bounces = 0, splashParticles = 0;
  for (int i = 0; i < 180; ++i) {
    const bool splashing = ball->psSplash->isPlaying();
    engine_.Frame(1.f / 60.f);
    bounces += !splashing && ball->psSplash->isPlaying();
    splashParticles = std::max(splashParticles, ball->psSplash->particleCount());
    ASSERT_FALSE(image->enabled()) << "no flash in plain play, frame " << i;
    ASSERT_FALSE(burst->isPlaying()) << "no smash burst in plain play, frame " << i;
    ASSERT_EQ(burst->particleCount(), 0) << "frame " << i;
  }
  ASSERT_GT(bounces, 1) << "the ball bounced";
  EXPECT_GT(splashParticles, 0) << "with its splash";
  ASSERT_EQ(game::mc::score, scoreBefore) << "and smashed nothing";
  auto flashFrames = [&] {
    int frames = 0;
    float last = 1.f;
    for (int i = 0; i < 60 && image->enabled(); ++i, ++frames) {
      EXPECT_LE(image->color.a, last) << "it fades";
      last = image->color.a;
      engine_.Frame(1.f / 60.f);
    }
    return frames;
  };
  ball->scoreInRow = 10;
  ball->ForceDestroy();
  engine_.Frame(1.f / 60.f);
  EXPECT_GT(burst->particleCount(), 0) << "a smash bursts";
  ASSERT_TRUE(image->enabled()) << "a smash flashes";
  EXPECT_GT(image->color.a, 0.2f);
  EXPECT_GT(image->color.g, 0.9f) << "white";
  const int smashFrames = flashFrames();
  EXPECT_GT(smashFrames, 4);
  EXPECT_LT(smashFrames, 20) << "a short flash";
  ball->Win();
  engine_.Frame(1.f / 60.f);
  ASSERT_TRUE(image->enabled()) << "the finish flashes";
  EXPECT_LT(image->color.b, 0.6f) << "gold";
  EXPECT_GT(flashFrames(), smashFrames);
}

// The combo label keeps under the HUD even when the ball flies up beside it, for its whole
// float, with the praise line under the points and apart from them.
TEST_F(HudLayout, TheComboLabelStaysUnderTheHud) {
  Load(540, 960);
  game::UI* ui = game::UI::Instance();
  game::mc* ball = game::mc::Instance();
  engine::Camera* camera = engine::Camera::main();
  ASSERT_TRUE(ui && ball && camera);
  ui->Play();
  engine_.Frame(1.f / 60.f);
  float hudBottom = 1e9f;
  for (const char* name : {"ScoreText", "LevelFrom", "LevelTo", "Coins", "BounceChip"})
    hudBottom = std::min(
        hudBottom,
        engine::GameObject::Find(name)->GetComponent<engine::ui::RectTransform>()->screenRect().y);
  // The ball held high on the screen, level with the HUD.
  auto* body = ball->GetComponent<engine::Rigidbody>();
  body->isKinematic = true;
  ball->transform().SetPosition(ball->transform().position() + engine::Vec3(0.f, 14.f, 0.f));
  ASSERT_GT(camera->WorldToScreenPoint(ball->transform().position()).y, hudBottom - 40.f);
  ball->scoreInRow = 3;  // 3u: the praise line comes too
  ball->StartTask(ball->plusTask(3));
  for (int frame = 0; frame < 54; ++frame) {
    engine_.Frame(1.f / 60.f);
    std::vector<Rect> lines;
    for (auto& c : ball->canvas->children()) {
      if (c->name() != "PlusPopup" && c->name() != "PlusAwesome") continue;
      engine::GameObject& text = c->transform().GetChild(0)->gameObject();
      ASSERT_TRUE(text.activeInHierarchy()) << c->name();
      const Rect r = text.GetComponent<engine::ui::RectTransform>()->screenRect();
      // The text's ink is about its font size tall around the middle of its box.
      const float ink = 0.7f * text.GetComponent<engine::ui::Text>()->fontSize *
                        text.GetComponent<engine::ui::RectTransform>()->screenScale().y;
      const Rect inked{r.x, r.y + 0.5f * (r.height - ink), r.width, ink};
      EXPECT_LE(inked.y + inked.height, hudBottom) << c->name() << " over the HUD, frame " << frame;
      lines.push_back(inked);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(Overlap(lines[0], lines[1])) << "the two lines apart, frame " << frame;
    EXPECT_LT(lines[1].y, lines[0].y) << "the praise under the points";
  }
}

// The level-up purchase says what it buys and what it costs, behind a coin mark; the ornament
// it buys is then in plain sight, beside the column and in front of the rings, all the way down
// the level.
TEST_F(HudLayout, TheLevelUpPurchaseShowsItsPriceAndTheOrnamentItBuys) {
  engine_.prefs().SetInt("currency", 300);
  Load(540, 960);
  game::mc* ball = game::mc::Instance();
  engine::Camera* camera = engine::Camera::main();
  ASSERT_TRUE(ball && camera);
  ASSERT_TRUE(ball->AnimatedButton->activeInHierarchy());
  auto text = [](const char* name) {
    return engine::GameObject::Find(name)->GetComponent<engine::ui::Text>()->text;
  };
  EXPECT_EQ(text("LevelUpCaption"), "解锁装饰");
  EXPECT_EQ(text("LevelUpText"), "100");
  engine::GameObject* coin = engine::GameObject::Find("LevelUpCoin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->GetComponent<engine::ui::Image>()->sprite, content::run::CoinIcon());
  EXPECT_EQ(&coin->transform().parent()->gameObject(), ball->AnimatedButton.get());

  ball->LevelUp();
  EXPECT_EQ(ball->levelUpText->text, "250") << "the next price";
  engine::GameObject* ornament = ball->objects[0].get();
  ASSERT_TRUE(ornament && ornament->activeInHierarchy());
  game::UI::Instance()->Play();
  const engine::Mesh& mesh = *ornament->GetComponent<engine::MeshFilter>()->mesh;
  for (int frame = 0; frame < 240; frame += 20) {
    engine_.Run(20, 1.f / 60.f);
    SCOPED_TRACE("frame " + std::to_string(frame));
    // Its drawn box on the screen: inside the picture, tens of pixels across, and nearer the
    // camera than the column.
    Rect box{1e9f, 1e9f, 0.f, 0.f};
    float right = -1e9f, top = -1e9f;
    const engine::Mat4& toWorld = ornament->transform().localToWorldMatrix();
    for (const engine::Vec3& p : mesh.positions) {
      const engine::Vec3 s = camera->WorldToScreenPoint(engine::Vec3(toWorld * engine::Vec4(p, 1.f)));
      ASSERT_GT(s.z, camera->nearClipPlane);
      EXPECT_LT(s.z, 45.f) << "in front of the rings";
      box.x = std::min(box.x, s.x), box.y = std::min(box.y, s.y);
      right = std::max(right, s.x), top = std::max(top, s.y);
    }
    EXPECT_GE(box.x, 0.f);
    EXPECT_LE(right, 540.f);
    EXPECT_GE(box.y, 0.f);
    EXPECT_LE(top, 960.f);
    EXPECT_GT(right - box.x, 35.f) << "large enough to see";
    EXPECT_TRUE(right < 200.f || box.x > 340.f) << "beside the column, not over the ball's path";
  }
}

TEST_F(HudLayout, EverythingShownIsInsideTheWindowAtEachSize) {
  struct Size {
    int w, h;
  };
  // 525 x 700 is the screen the desktop window shows at 1200 x 700 (3:4 between bars); the wide
  // sizes themselves stay in the table for a screen that fills such a window.
  for (Size size : {Size{540, 960}, Size{360, 640}, Size{525, 700}, Size{1200, 700},
                    Size{1920, 1080}}) {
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

// A streak at full speed: the ball drops through ring after ring at 100 units per second, the
// camera following it down, with the column turned so that each ring's pieces start at every
// side of it in turn (the front ones heading straight at the camera). Every flying piece must
// keep its distance from the camera and stay off the score, the progress bar and the labels. A
// piece is put away before its flight ends only once it is wholly out of the view.
TEST_F(HudLayout, ShatteredPiecesFlyOffWithoutComingAtTheCameraOrOverTheHudAndGoOnceOutOfView) {
  for (float turn : {0.f, 30.f, 75.f, 120.f, 165.f, 210.f, 255.f, 300.f, 345.f}) {
    SCOPED_TRACE("column turned " + std::to_string(turn));
    Load(540, 960, 3);
    game::UI* ui = game::UI::Instance();
    game::mc* ball = game::mc::Instance();
    game::Base* column = game::Base::Instance();
    ASSERT_TRUE(ui && ball && column);
    ui->Play();
    engine_.Frame(1.f / 60.f);
    // The HUD of the run, before any pop-up (those show beside the ball, where debris is).
    std::vector<std::pair<std::string, Rect>> hud;
    Graphics(*ball->canvas, hud);
    ASSERT_FALSE(hud.empty());
    std::vector<engine::Ref<engine::GameObject>> pieces;
    for (auto& platform : column->platforms)
      if (platform)
        if (auto* tracked = platform->GetComponent<game::TowerPlatform>())
          pieces.insert(pieces.end(), tracked->pieces.begin(), tracked->pieces.end());
    ASSERT_GT(pieces.size(), 20u);
    column->transform().SetEulerAngles({0.f, turn, 0.f});
    // Moved by the test and touching nothing: every ring is passed cleanly.
    ball->GetComponent<engine::Rigidbody>()->isKinematic = true;
    for (auto* collider : ball->gameObject().GetComponentsInChildren<engine::Collider>(true))
      collider->SetEnabled(false);

    std::map<const engine::GameObject*, float> startDistance;
    std::map<const engine::GameObject*, int> flyingSince;
    std::set<const engine::GameObject*> away;
    int flewAway = 0, putAwayEarly = 0;
    for (int frame = 0; frame < 90; ++frame) {
      engine::Transform& b = ball->transform();
      b.SetPosition(b.position() + engine::Vec3(0.f, -100.f / 60.f, 0.f));
      engine_.Frame(1.f / 60.f);
      engine::Camera* camera = engine::Camera::main();
      ASSERT_NE(camera, nullptr);
      const engine::Vec3 eye = camera->transform().position();
      const engine::Rect view = camera->pixelRect();
      for (auto& ref : pieces) {
        engine::GameObject* piece = ref.get();
        if (!piece || piece->transform().parent()) continue;
        const int since = flyingSince.try_emplace(piece, frame).first->second;
        if (!piece->activeSelf()) {
          // The flight lasts a second; before that a piece goes only when nothing of it shows.
          if (away.insert(piece).second && frame - since < 55) {
            const engine::Mesh& mesh = *piece->GetComponent<engine::MeshFilter>()->mesh;
            const engine::Mat4& toWorld = piece->transform().localToWorldMatrix();
            bool shows = false;
            for (const engine::Vec3& p : mesh.positions) {
              const engine::Vec3 s =
                  camera->WorldToScreenPoint(engine::Vec3(toWorld * engine::Vec4(p, 1.f)));
              shows = shows || (s.x >= view.x && s.x <= view.x + view.width && s.y >= view.y &&
                                s.y <= view.y + view.height);
            }
            EXPECT_FALSE(shows) << "a piece in view was put away at frame " << frame;
            ++putAwayEarly;
          }
          continue;
        }
        const engine::Mesh& mesh = *piece->GetComponent<engine::MeshFilter>()->mesh;
        const engine::Mat4& toWorld = piece->transform().localToWorldMatrix();
        float nearest = 1e9f;
        Rect drawn{1e9f, 1e9f, 0.f, 0.f};
        float right = -1e9f, top = -1e9f;
        bool behind = false;
        for (const engine::Vec3& p : mesh.positions) {
          const engine::Vec3 w = engine::Vec3(toWorld * engine::Vec4(p, 1.f));
          nearest = std::min(nearest, glm::length(w - eye));
          const engine::Vec3 s = camera->WorldToScreenPoint(w);
          behind = behind || s.z <= camera->nearClipPlane;
          drawn.x = std::min(drawn.x, s.x), drawn.y = std::min(drawn.y, s.y);
          right = std::max(right, s.x), top = std::max(top, s.y);
        }
        drawn.width = right - drawn.x, drawn.height = top - drawn.y;
        auto [start, first] = startDistance.try_emplace(piece, nearest);
        ASSERT_FALSE(behind) << "a piece reached the camera at frame " << frame;
        EXPECT_GT(nearest, 0.95f * start->second)
            << "a piece came at the camera at frame " << frame << ": " << nearest << " from "
            << start->second;
        if (!first && nearest > start->second + 20.f) ++flewAway;
        for (const auto& [name, r] : hud)
          EXPECT_FALSE(Overlap(drawn, r))
              << "a piece over " << name << " at frame " << frame << ": " << drawn.x << ", "
              << drawn.y << " to " << right << ", " << top;
      }
    }
    EXPECT_GE(startDistance.size(), 12u) << "several rings shattered";
    EXPECT_GT(flewAway, 0) << "the pieces fly off";
    EXPECT_GT(putAwayEarly, 0) << "pieces out of view stay until the flight's end";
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
