// The ball on its line in the real game scene: whatever the player's drags do to the column, the
// ball keeps x = 0 and its z, is never pushed or held inside a ring, and a ball below the lowest
// platform ends the run. A bounce on the seam of two pieces is one bounce.
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_twins.h"
#include "game/menu.h"
#include "tower_test_support.h"

namespace towertest {
namespace {

using engine::InputEvent;
using engine::Vec2;

constexpr float kDt = 1.f / 60.f;
constexpr float kWidth = 540.f, kHeight = 960.f;

// How a session moves the finger.
enum class Drag {
  Slow,   // long drags of 1-4 px a frame
  Fast,   // drags of 10-40 px a frame, the reported fault
  Flick,  // short bursts of 30-60 px a frame released while moving
};

struct Session {
  const char* name;
  int level;
  Drag drag;
  bool onColumn;  // presses on the column (the middle of the screen) or beside it, near the edges
  uint64_t seed;
  int frames;
};

std::string Name(const ::testing::TestParamInfo<Session>& info) { return info.param.name; }
void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

class BallLine : public ::testing::TestWithParam<Session> {
 protected:
  BallLine() : engine_(engine::EngineConfig::InMemory()) {
    engine::Screen::SetSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    content::Register(engine_);
  }

  void Load(int level) {
    engine_.prefs().SetInt("currentLevel", level);
    engine_.scenes().LoadNow(1);
    engine_.Frame(kDt);
    ASSERT_NE(game::UI::Instance(), nullptr);
    game::UI::Instance()->Play();
  }

  static float LowestPlatform() {
    float lowest = std::numeric_limits<float>::max();
    for (auto& p : game::Base::Instance()->platforms)
      if (p) lowest = std::min(lowest, p->transform().position().y);
    return lowest;
  }

  // Whether a ball centred at height y overlaps the band of some platform (resting on a top
  // face, the centre is 0.908 above it and does not count).
  static bool InsideSomeRing(float y) {
    for (auto& p : game::Base::Instance()->platforms) {
      if (!p || !p->activeInHierarchy()) continue;
      const float bottom = p->transform().position().y;
      if (y > bottom - 0.9f && y < bottom + 1.5f + 0.85f) return true;
    }
    return false;
  }

  engine::Engine engine_;
};

TEST_P(BallLine, DragsNeverMoveTheBallOffItsLineNorLetItFallForEver) {
  const Session s = GetParam();
  engine::Random::Seed(s.seed);
  Load(s.level);
  // The test's own random stream, apart from the game's.
  uint64_t state = s.seed * 2654435761u + 1;
  auto next = [&state](int lo, int hi) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int>((state >> 33) % static_cast<uint64_t>(hi - lo));
  };

  const float lineX = game::mc::Instance()->transform().position().x;
  const float lineZ = game::mc::Instance()->transform().position().z;
  ASSERT_EQ(lineX, 0.f);
  int runs = 1, insideFrames = 0, longestInside = 0;
  bool held = false;
  float x = 0.f, y = 0.f, step = 0.f;
  int strokeLeft = 0, pause = 0;

  for (int frame = 0; frame < s.frames; ++frame) {
    game::mc* ball = game::mc::Instance();
    ASSERT_NE(ball, nullptr);
    if (!ball->isActive) {
      // The run is over: restart it at the session's level, as the restart button does (a won
      // level is played again rather than the next one).
      if (held) engine_.QueueInput({InputEvent::Kind::PointerUp, Vec2(x, y)});
      held = false;
      engine_.prefs().SetInt("currentLevel", s.level);
      ++runs;
      Load(s.level);
      insideFrames = 0;
      continue;
    }

    // The finger: pauses, then strokes of a random direction and speed.
    if (!held && pause > 0) {
      --pause;
    } else if (!held) {
      x = s.onColumn ? static_cast<float>(next(190, 350))
                     : static_cast<float>(next(0, 2) ? 505 : 35);
      y = static_cast<float>(next(40, 460));  // the lower half of the screen
      const float dir = next(0, 2) ? 1.f : -1.f;
      switch (s.drag) {
        case Drag::Slow:
          step = dir * static_cast<float>(next(1, 5));
          strokeLeft = next(20, 120);
          break;
        case Drag::Fast:
          step = dir * static_cast<float>(next(10, 41));
          strokeLeft = next(3, 40);
          break;
        case Drag::Flick:
          step = dir * static_cast<float>(next(30, 61));
          strokeLeft = next(2, 6);
          break;
      }
      engine_.QueueInput({InputEvent::Kind::PointerDown, Vec2(x, y)});
      held = true;
    } else if (strokeLeft-- > 0) {
      // The finger sweeps back and forth across the screen; fast strokes change direction often.
      if (s.drag == Drag::Fast && next(0, 6) == 0) step = -step;
      x += step;
      if (x < 0.f || x > kWidth) {
        step = -step;
        x = std::clamp(x, 0.f, kWidth);
      }
      engine_.QueueInput({InputEvent::Kind::PointerMove, Vec2(x, y)});
    } else {
      engine_.QueueInput({InputEvent::Kind::PointerUp, Vec2(x, y)});
      held = false;
      pause = next(0, s.drag == Drag::Flick ? 20 : 8);
    }
    engine_.Frame(kDt);

    ball = game::mc::Instance();
    ASSERT_NE(ball, nullptr);
    const engine::Vec3 p = ball->transform().position();
    ASSERT_EQ(p.x, lineX) << "frame " << frame << " run " << runs;
    ASSERT_EQ(p.z, lineZ) << "frame " << frame << " run " << runs;
    // A ball in play is on or above the lowest platform; one below it has ended the run.
    if (ball->isActive) {
      ASSERT_GE(p.y, LowestPlatform() - game::mc::kFloorDepth)
          << "frame " << frame << " run " << runs;
    }
    // Never held inside a ring: an active ball passes a ring's band (its 1.5 thickness widened
    // by the ball's radius) quickly, falling through a gap or landing on the top face.
    if (ball->isActive && InsideSomeRing(p.y)) {
      longestInside = std::max(longestInside, ++insideFrames);
    } else {
      insideFrames = 0;
    }
  }
  EXPECT_LT(longestInside, 25) << "frames in a row the ball spent inside a ring";
}

class BallFloor : public BallLine {};

TEST_F(BallFloor, ABallBelowTheLowestPlatformFailsTheRun) {
  Load(0);
  game::mc* ball = game::mc::Instance();
  engine_.Run(30, kDt);
  ASSERT_TRUE(ball->isActive);
  // Pushed past the finish by anything: the run ends as a fail, with the restart menu.
  const float finishY = game::Base::Instance()->platforms.back()->transform().position().y;
  ball->transform().SetPosition({0.f, finishY - 4.f, -8.5f});
  engine_.Frame(kDt);
  EXPECT_FALSE(ball->isActive);
  ASSERT_TRUE(ball->restartMenu);
  EXPECT_TRUE(ball->restartMenu->activeSelf());
  EXPECT_TRUE(ball->reviveShown);
  // Just above the floor is still in play (the ring's bottom face is the finish's origin).
  Load(0);
  ball = game::mc::Instance();
  ball->transform().SetPosition({0.f, finishY - game::mc::kFloorDepth + 0.5f, -8.5f});
  engine_.Frame(kDt);
  EXPECT_TRUE(ball->isActive);
}

TEST_F(BallFloor, ABounceOnTheSeamOfTwoPiecesIsOneBounce) {
  // Find a level whose top platform has a seam of two safe pieces at 180 degrees of its own
  // turn; turning the column by 20 degrees brings that seam under the resting ball.
  game::Base* base = nullptr;
  for (uint64_t seed = 1; seed < 40 && !base; ++seed) {
    engine::Random::Seed(seed);
    Load(0);
    const std::string name = game::Base::Instance()->platforms[0]->name();
    if (name == "Platform_begin_0" || name == "Platform_begin_1" || name == "Platform_begin_3")
      base = game::Base::Instance();
  }
  ASSERT_NE(base, nullptr);
  base->currentAngle = 20.f;
  game::mc* ball = game::mc::Instance();
  engine::GameObject& top = *base->platforms[0];
  auto marks = [&] {
    int n = 0;
    for (int i = 0; i < top.transform().childCount(); ++i)
      n += top.transform().GetChild(i)->childCount();
    return n;
  };
  auto device = std::make_unique<engine::TestHaptics>();
  engine::TestHaptics& haptics = *device;
  engine_.SetHaptics(std::move(device));
  int bounces = 0;
  float lastVy = 0.f;
  for (int frame = 0; frame < 240; ++frame) {
    engine_.Frame(kDt);
    const float vy = ball->GetComponent<engine::Rigidbody>()->velocity().y;
    if (lastVy <= 0.f && vy > 30.f) ++bounces;
    lastVy = vy;
  }
  ASSERT_GE(bounces, 3);
  EXPECT_EQ(marks(), bounces) << "one splash mark per bounce";
  EXPECT_EQ(haptics.mediumCount() + haptics.lightCount(), bounces) << "one impact per bounce";
  EXPECT_EQ(ball->currentPlayformId, 0);
}

TEST_F(BallFloor, SplashMarksLieFlatOnTheTopFaceAndTurnWithTheRing) {
  Load(0);
  game::Base* base = game::Base::Instance();
  engine_.Run(120, kDt);  // a few bounces on the top platform
  engine::GameObject& top = *base->platforms[0];
  std::vector<engine::Transform*> marks;
  for (int i = 0; i < top.transform().childCount(); ++i) {
    engine::Transform* piece = top.transform().GetChild(i);
    for (int j = 0; j < piece->childCount(); ++j)
      if (engine::Transform* mark = piece->GetChild(j)->Find("Mark")) marks.push_back(mark);
  }
  ASSERT_GE(marks.size(), 2u);
  const float face = top.transform().position().y + 1.5f;
  auto check = [&](const char* when) {
    for (engine::Transform* mark : marks) {
      const engine::Vec3 up = mark->rotation() * engine::Vec3(0.f, 1.f, 0.f);
      EXPECT_GT(up.y, 0.999f) << when << ": the disc faces up";
      const engine::Vec3 p = mark->position();
      EXPECT_NEAR(p.y, face, 0.1f) << when << ": on the top face";
      // The disc (at most 1.8 across its radius) stays inside the ring's band.
      const float r = std::hypot(p.x, p.z);
      EXPECT_GT(r - 1.8f, 5.2f) << when;
      EXPECT_LT(r + 1.8f, 12.f) << when;
    }
  };
  check("after the bounces");
  // Turn the column: the marks go round with their piece and stay flat on it.
  const engine::Vec3 before = marks[0]->position();
  base->currentAngle += 90.f;
  engine_.Frame(kDt);
  check("after a turn");
  const engine::Vec3 after = marks[0]->position();
  EXPECT_GT(glm::length(engine::Vec2(after.x - before.x, after.z - before.z)), 5.f)
      << "it moved with the ring";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, BallLine,
    ::testing::Values(Session{"SlowOnColumnLevel0", 0, Drag::Slow, true, 1, 2000},
                      Session{"FastOnColumnLevel0", 0, Drag::Fast, true, 2, 3000},
                      Session{"FastBesideColumnLevel0", 0, Drag::Fast, false, 3, 3000},
                      Session{"FlicksLevel0", 0, Drag::Flick, true, 4, 2000},
                      Session{"FastOnColumnLevel3", 3, Drag::Fast, true, 5, 3000},
                      Session{"FlicksBesideColumnLevel3", 3, Drag::Flick, false, 6, 2000},
                      Session{"SlowBesideColumnLevel5", 5, Drag::Slow, false, 7, 2000},
                      Session{"FastOnColumnLevel5", 5, Drag::Fast, true, 8, 3000},
                      Session{"FlicksLevel5", 5, Drag::Flick, true, 9, 2000}),
    Name);

}  // namespace
}  // namespace towertest
