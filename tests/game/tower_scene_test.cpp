// The game scene as built by the content: platform templates, count lists, the column, the
// ball's idle bounce, the camera's view and the drag tuning on a phone-shaped screen.
#include <cmath>
#include <set>

#include "content/content.h"
#include "content/meshes.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/main_camera.h"
#include "game/menu.h"
#include "tower_test_support.h"

namespace towertest {
namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kDt = 1.f / 60.f;

class GameScene : public ::testing::Test {
 protected:
  GameScene() : engine_(engine::EngineConfig::InMemory()) {
    engine::Screen::SetSize(540, 960);
    content::Register(engine_);
  }
  void Load(int level, uint64_t seed = 5) {
    engine_.prefs().SetInt("currentLevel", level);
    engine::Random::Seed(seed);
    engine_.scenes().LoadNow(1);
    base_ = game::Base::Instance();
    ball_ = game::mc::Instance();
    ASSERT_NE(base_, nullptr);
    ASSERT_NE(ball_, nullptr);
  }
  float BallY() const { return ball_->transform().position().y; }

  engine::Engine engine_;
  game::Base* base_ = nullptr;
  game::mc* ball_ = nullptr;
};

// The angles (whole degrees, in the platform's own turn) that some piece of `platform` covers,
// and which of them a hazard covers.
struct Coverage {
  std::set<int> covered, hazard;
  int pieces = 0;
};
Coverage CoverageOf(const GameObject& platform) {
  Coverage c;
  const engine::Transform& t = platform.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    const GameObject& piece = t.GetChild(i)->gameObject();
    auto* filter = piece.GetComponent<engine::MeshFilter>();
    if (!filter || !filter->mesh) continue;
    ++c.pieces;
    float half = 0.f;
    for (const Vec3& p : filter->mesh->positions)
      half = std::max(half, std::fabs(std::atan2(p.x, p.z)) * 180.f / 3.14159265f);
    const float middle = YawOf(piece.transform().localRotation());
    for (int a = 0; a < 360; ++a) {
      float d = std::fmod(static_cast<float>(a) + 0.5f - middle + 720.f, 360.f);
      if (d > 180.f) d -= 360.f;
      if (std::fabs(d) < half) {
        c.covered.insert(a);
        if (piece.CompareTag("Fail")) c.hazard.insert(a);
      }
    }
  }
  return c;
}
// The gaps of a coverage as (width in degrees) runs, going round the ring.
std::vector<int> Gaps(const Coverage& c) {
  std::vector<int> gaps;
  int start = 0;
  while (start < 360 && !c.covered.count(start)) ++start;
  if (start == 360) return {360};
  int run = 0;
  for (int i = 1; i <= 360; ++i) {
    const int a = (start + i) % 360;
    if (!c.covered.count(a)) {
      ++run;
    } else if (run > 0) {
      gaps.push_back(run);
      run = 0;
    }
  }
  return gaps;
}

TEST_F(GameScene, PoolsHoldRingsOfPiecesThatDrawAndCollideWithOneMesh) {
  Load(0);
  const std::vector<engine::Ref<GameObject>>* pools[] = {&base_->begin, &base_->easy, &base_->mid,
                                                         &base_->hard};
  std::vector<const GameObject*> all;
  for (auto* pool : pools) {
    EXPECT_GE(pool->size(), 4u);
    for (auto& t : *pool) all.push_back(t.get());
  }
  all.push_back(base_->finish.get());
  all.push_back(base_->reviveBlock.get());
  for (const GameObject* tpl : all) {
    ASSERT_NE(tpl, nullptr);
    ASSERT_GT(tpl->transform().childCount(), 0) << tpl->name();
    for (int i = 0; i < tpl->transform().childCount(); ++i) {
      const GameObject& piece = tpl->transform().GetChild(i)->gameObject();
      auto* filter = piece.GetComponent<engine::MeshFilter>();
      auto* collider = piece.GetComponent<engine::MeshCollider>();
      ASSERT_TRUE(filter && collider && piece.GetComponent<engine::MeshRenderer>()) << tpl->name();
      EXPECT_EQ(filter->mesh, collider->mesh) << tpl->name();
      // The inner edge sits just outside the column (radius 0.5 x 9.9), the top 1.5 up.
      float inner = 1e9f, outer = 0.f;
      for (const Vec3& p : filter->mesh->positions) {
        inner = std::min(inner, std::hypot(p.x, p.z));
        outer = std::max(outer, std::hypot(p.x, p.z));
      }
      EXPECT_GT(inner, 4.95f);
      EXPECT_LT(inner, 5.5f);
      EXPECT_NEAR(outer, 12.f, 1e-3f);
      EXPECT_NEAR(filter->mesh->boundsMax.y, 1.5f, 1e-4f);
      EXPECT_NEAR(filter->mesh->boundsMin.y, 0.f, 1e-4f);
    }
  }
}

TEST_F(GameScene, DifficultyGrowsFromBeginToHard) {
  Load(0);
  for (auto& t : base_->begin) {
    const Coverage c = CoverageOf(*t);
    EXPECT_TRUE(c.hazard.empty()) << t->name();
    ASSERT_EQ(Gaps(c).size(), 1u) << t->name();
    EXPECT_GE(Gaps(c)[0], 55) << t->name() << ": one wide gap";
    EXPECT_GE(c.pieces, 3) << t->name() << ": shatters into several pieces";
    // The idle ball rests at 180 degrees over the first platform, which is turned -20.
    for (int a = 190; a <= 210; ++a) EXPECT_TRUE(c.covered.count(a)) << t->name() << " " << a;
  }
  for (auto& t : base_->hard) {
    const Coverage c = CoverageOf(*t);
    EXPECT_GE(c.hazard.size(), 90u) << t->name() << ": several hazards";
    for (int g : Gaps(c)) EXPECT_LE(g, 31) << t->name() << ": narrow gaps";
    EXPECT_FALSE(Gaps(c).empty());
  }
  auto hazardShare = [](const std::vector<engine::Ref<GameObject>>& pool) {
    size_t h = 0;
    for (auto& t : pool) h += CoverageOf(*t).hazard.size();
    return static_cast<float>(h) / static_cast<float>(pool.size());
  };
  EXPECT_LT(hazardShare(base_->begin), hazardShare(base_->easy));
  EXPECT_LT(hazardShare(base_->easy), hazardShare(base_->mid));
  EXPECT_LT(hazardShare(base_->mid), hazardShare(base_->hard));

  const Coverage finish = CoverageOf(*base_->finish);
  EXPECT_EQ(finish.covered.size(), 360u);
  for (int i = 0; i < base_->finish->transform().childCount(); ++i)
    EXPECT_TRUE(base_->finish->transform().GetChild(i)->gameObject().CompareTag("Finish"));
  // The revive block is safe and has one wide gap, so a revived ball can drop through it.
  const Coverage block = CoverageOf(*base_->reviveBlock);
  EXPECT_EQ(block.covered.size(), 240u);
  EXPECT_TRUE(block.hazard.empty());
}

TEST_F(GameScene, LevelsGrowFromAboutTenToAboutThirtyFivePlatforms) {
  std::vector<size_t> sizes;
  for (int level = 0; level <= 4; ++level) {
    Load(level);
    sizes.push_back(base_->platforms.size() - 1);
    // The column reaches from the finish up to height 90.
    const engine::Transform& column = base_->mainBranch->transform();
    const float finishY = base_->platforms.back()->transform().position().y;
    EXPECT_NEAR(column.position().y - column.localScale().y, finishY, 1e-3f);
    EXPECT_NEAR(column.position().y + column.localScale().y, 90.f, 1e-3f);
    EXPECT_EQ(base_->platforms.back()->name(), "Platform_finish");
  }
  EXPECT_NEAR(static_cast<float>(sizes.front()), 10.f, 1.f);
  EXPECT_NEAR(static_cast<float>(sizes.back()), 35.f, 1.f);
  for (size_t i = 1; i < sizes.size(); ++i) EXPECT_GT(sizes[i], sizes[i - 1]);
  for (int level = 1; level <= 4; ++level)
    EXPECT_GT(base_->hardCount[static_cast<size_t>(level)],
              base_->hardCount[static_cast<size_t>(level - 1)]);
}

TEST_F(GameScene, IdleBallKeepsBouncingOnTheTopPlatformAtEveryLevel) {
  for (int level = 0; level <= 5; ++level) {
    Load(level, 11 + static_cast<uint64_t>(level));
    const float cameraY = engine::Camera::main()->transform().position().y;
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 600; ++i) {
      engine_.Frame(kDt);
      if (i > 120) {
        low = std::min(low, BallY());
        high = std::max(high, BallY());
      }
    }
    EXPECT_TRUE(ball_->isActive) << level;
    EXPECT_EQ(ball_->currentPlayformId, 0) << level;
    // Resting height: the top face (1.5) plus the ball's radius (0.908); a bounce rises ~10.
    EXPECT_NEAR(low, 2.4f, 0.3f) << level;
    EXPECT_NEAR(high - low, 10.f, 1.f) << level;
    EXPECT_FLOAT_EQ(engine::Camera::main()->transform().position().y, cameraY)
        << level << ": the bouncing ball does not move the camera";
  }
}

TEST_F(GameScene, EndlessLevelStartsOnABeginPlatformAndGeneratesBelowIt) {
  Load(game::Base::kEndlessLevel);
  ASSERT_GE(base_->platforms.size(), 2u);
  EXPECT_EQ(base_->platforms[0]->name().rfind("Platform_begin", 0), 0u);
  EXPECT_FLOAT_EQ(base_->platforms[0]->transform().position().y, 0.f);
  EXPECT_FLOAT_EQ(base_->platforms[1]->transform().position().y, -15.f);
  engine_.Run(120, kDt);
  // The generator keeps platforms 60 units below the resting ball, no more.
  const float lowest = base_->platforms.back()->transform().position().y;
  EXPECT_LE(lowest, 2.4f - 60.f);
  EXPECT_GT(lowest, 2.4f - 60.f - 18.f);
}

TEST_F(GameScene, CameraShowsTheBallHighAndTheNextPlatformsBelow) {
  Load(0);
  engine_.Run(60, kDt);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  auto* follow = camera->gameObject().GetComponent<game::MainCamera>();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->mc.get(), &ball_->gameObject());
  const Vec3 rest(0.f, 2.4f, -8.5f);
  const Vec3 view = camera->WorldToViewportPoint(rest);
  EXPECT_GT(view.y, 0.55f);
  EXPECT_LT(view.y, 0.8f);
  EXPECT_NEAR(view.x, 0.5f, 1e-3f);
  // The front edges of the next two platforms are on screen, and so is a whole ring's width.
  for (int k = 1; k <= 2; ++k) {
    const float y = base_->platforms[static_cast<size_t>(k)]->transform().position().y + 1.5f;
    const Vec3 p = camera->WorldToViewportPoint({0.f, y, -12.f});
    EXPECT_GT(p.y, 0.f) << k;
    EXPECT_LT(p.y, 1.f) << k;
  }
  EXPECT_GT(camera->WorldToViewportPoint({-12.f, 1.5f, 0.f}).x, 0.f);
  EXPECT_LT(camera->WorldToViewportPoint({12.f, 1.5f, 0.f}).x, 1.f);
}

TEST_F(GameScene, OnAPhoneScreenADragFollowsAndAFlickSpins) {
  Load(0);
  engine_.Run(10, kDt);
  // Start the run as the menu's play control does (it also hides the full-screen start menu).
  ASSERT_NE(game::UI::Instance(), nullptr);
  game::UI::Instance()->Play();
  ASSERT_TRUE(ball_->isGameStarted);
  auto pointer = [&](engine::InputEvent::Kind kind, float x) {
    engine_.QueueInput({kind, {x, 300.f}});
    engine_.Frame(kDt);
  };
  // A slow drag (2 px a frame) turns the column but leaves no spin.
  pointer(engine::InputEvent::Kind::PointerDown, 200.f);
  for (int i = 1; i <= 20; ++i) pointer(engine::InputEvent::Kind::PointerMove, 200.f + 2.f * i);
  pointer(engine::InputEvent::Kind::PointerUp, 242.f);
  EXPECT_LT(base_->currentAngle, -10.f);
  EXPECT_FLOAT_EQ(base_->currentAngleSpeed, 0.f);
  // A flick (30 px a frame, released while moving) spins on after the finger is gone.
  pointer(engine::InputEvent::Kind::PointerDown, 100.f);
  for (int i = 1; i <= 5; ++i) pointer(engine::InputEvent::Kind::PointerMove, 100.f + 30.f * i);
  pointer(engine::InputEvent::Kind::PointerUp, 280.f);
  EXPECT_LT(base_->currentAngleSpeed, -200.f);
  const float released = base_->currentAngle;
  engine_.Run(60, kDt);
  EXPECT_LT(base_->currentAngle, released - 30.f);
}

TEST_F(GameScene, ReloadFindsTheNewSceneSingletons) {
  Load(0);
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
  engine_.Run(5, kDt);
  engine::Ref<game::Base> oldBase = base_;
  engine::Ref<game::mc> oldBall = ball_;
  engine::Ref<game::MainCamera> oldCamera = game::MainCamera::Instance();
  ASSERT_TRUE(oldCamera);
  engine_.scenes().Load(1);
  engine_.Frame(kDt);  // the reload takes effect at the end of the frame
  EXPECT_FALSE(oldBase);
  EXPECT_FALSE(oldBall);
  EXPECT_FALSE(oldCamera);
  ASSERT_NE(game::Base::Instance(), nullptr);
  ASSERT_NE(game::mc::Instance(), nullptr);
  ASSERT_NE(game::MainCamera::Instance(), nullptr);
  EXPECT_EQ(game::Base::Instance()->platforms.size(), 11u);
}

TEST_F(GameScene, SameSeedBuildsTheSameLevel) {
  auto snapshot = [&] {
    std::vector<std::string> out;
    for (auto& p : base_->platforms)
      out.push_back(p->name() + "@" + std::to_string(YawOf(p->transform().rotation())));
    return out;
  };
  Load(3, 77);
  const auto first = snapshot();
  Load(3, 77);
  EXPECT_EQ(snapshot(), first);
  Load(3, 78);
  EXPECT_NE(snapshot(), first);
}

}  // namespace
}  // namespace towertest
