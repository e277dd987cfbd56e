// Contacts: bounces with the combined bounciness and one enter per bounce, gaps, a turning
// column, fast falls, kinematic bodies, and hooks that change the scene while contacts arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/physics_scene.h"

namespace physics_test {
namespace {

// Counts the frames in which the ball turned from falling to rising.
struct BounceCounter {
  int bounces = 0;
  float lastVy = 0.f;
  void Sample(const Ball& ball) {
    float vy = ball.body->velocity().y;
    if (lastVy < -1.f && vy > 1.f) ++bounces;
    lastVy = vy;
  }
};

struct BounceCase {
  float ball, piece;
};

class BounceTest : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceTest, ReboundsByTheAverageBouncinessWithOneEnterPerBounce) {
  auto [ballBounce, pieceBounce] = GetParam();
  float combined = 0.5f * (ballBounce + pieceBounce);
  auto pieceMaterial = std::make_shared<PhysicsMaterial>();
  pieceMaterial->bounciness = pieceBounce;
  GameObject* column = GameObject::Create("column");
  MakePlatform(&column->transform(), 0.f, {}, pieceMaterial);
  const float drop = 10.f;
  Ball ball({0, kRestHeight + drop, kBallZ}, ballBounce);

  BounceCounter counter;
  float apex = -1e9f;
  bool rising = false;
  int firstEnterFrame = -1;
  for (int f = 0; f < 120; ++f) {
    Frames(1);
    counter.Sample(ball);
    if (!ball.log->seen.empty() && firstEnterFrame < 0) firstEnterFrame = f;
    if (counter.bounces == 1) {
      rising = true;
      apex = std::max(apex, ball.position().y);
    }
    if (rising && counter.bounces > 1) break;
  }
  if (combined > 0.05f) {
    ASSERT_GE(counter.bounces, 1);
    // A drop of h rebounds to e^2 h.
    float rebound = std::sqrt(std::max(0.f, apex - kRestHeight) / drop);
    EXPECT_NEAR(rebound, combined, 0.03f);
  }
  EXPECT_EQ(counter.bounces == 0 ? 1 : counter.bounces, static_cast<int>(ball.log->seen.size()))
      << "one enter per bounce (a ball at rest counts one touch)";
  ASSERT_FALSE(ball.log->seen.empty());
  EXPECT_EQ(ball.log->seen[0].other, "piece" + std::to_string(PieceAt(180.f, 0.f)));
  EXPECT_NEAR(ball.log->seen[0].normal.y, 1.f, 1e-3f);
  EXPECT_LT(ball.log->seen[0].relativeVelocity.y, -30.f);
}

INSTANTIATE_TEST_SUITE_P(Materials, BounceTest,
                         ::testing::Values(BounceCase{0.9f, 0.5f}, BounceCase{0.9f, 0.f},
                                           BounceCase{0.6f, 0.6f}, BounceCase{0.f, 0.f}));

TEST_F(PhysicsTest, BothObjectsHearTheContactWithOpposingNormals) {
  GameObject* column = GameObject::Create("column");
  GameObject* platform = MakePlatform(&column->transform(), 0.f);
  Transform* pieceT = platform->transform().Find("piece" + std::to_string(PieceAt(180.f, 0.f)));
  ASSERT_NE(pieceT, nullptr);
  GameObject* piece = &pieceT->gameObject();
  ASSERT_NE(piece, nullptr);
  piece->SetTag("Fail");
  auto* pieceLog = piece->AddComponent<ContactLog>();
  Ball ball({0, kRestHeight + 4.f, kBallZ});
  Frames(40);
  ASSERT_GE(ball.log->seen.size(), 1u);
  ASSERT_EQ(pieceLog->seen.size(), ball.log->seen.size());
  EXPECT_EQ(ball.log->seen[0].tag, "Fail");
  EXPECT_EQ(pieceLog->seen[0].other, "ball");
  EXPECT_EQ(pieceLog->seen[0].tag, "Player");
  EXPECT_TRUE(pieceLog->seen[0].otherHasBody);
  EXPECT_FALSE(ball.log->seen[0].otherHasBody);
  EXPECT_NEAR(pieceLog->seen[0].normal.y, -1.f, 1e-3f);
  EXPECT_GT(pieceLog->seen[0].relativeVelocity.y, 30.f);
  // Each side gets the point on the other's surface: the piece's top, the ball's underside.
  EXPECT_NEAR(ball.log->seen[0].point.y, kThick, 1e-3f);
  EXPECT_NEAR(pieceLog->seen[0].point.y, kThick, 0.4f);
  EXPECT_LT(pieceLog->seen[0].point.y, kThick);
}

TEST_F(PhysicsTest, BallOverAGapFallsThroughWithoutContact) {
  GameObject* column = GameObject::Create("column");
  int under = PieceAt(180.f, 0.f);
  MakePlatform(&column->transform(), 0.f, {under});
  Ball ball({0, kRestHeight + 5.f, kBallZ});
  Frames(60);
  EXPECT_TRUE(ball.log->seen.empty());
  EXPECT_LT(ball.position().y, -20.f);
}

TEST_F(PhysicsTest, TurnedColumnCarriesItsPieces) {
  // The piece under the ball at the start is a gap; after a 90 degree turn a piece the ball can
  // land on is there, and it is exactly the one the turn brought under it.
  GameObject* column = GameObject::Create("column");
  int startPiece = PieceAt(180.f, 0.f);
  MakePlatform(&column->transform(), 0.f, {startPiece});
  Ball ball({0, kRestHeight + 6.f, kBallZ});
  ball.body->useGravity = false;
  for (int f = 1; f <= 30; ++f) {
    column->transform().SetLocalEulerAngles({0, 3.f * f, 0});
    Frames(1);
  }
  ball.body->useGravity = true;
  Frames(30);
  ASSERT_FALSE(ball.log->seen.empty());
  EXPECT_EQ(ball.log->seen[0].other, "piece" + std::to_string(PieceAt(180.f, 90.f)));
  EXPECT_NE(PieceAt(180.f, 90.f), startPiece);
  EXPECT_GT(ball.position().y, kThick);
}

TEST_F(PhysicsTest, TurningTheColumnBackOverAGapLetsTheBallFall) {
  GameObject* column = GameObject::Create("column");
  int gap = PieceAt(180.f, 90.f);
  MakePlatform(&column->transform(), 0.f, {gap});
  Ball ball({0, kRestHeight, kBallZ}, 0.f);
  Frames(20);  // resting on a piece
  EXPECT_NEAR(ball.position().y, kRestHeight, 0.05f);
  for (int f = 1; f <= 30; ++f) {
    column->transform().SetLocalEulerAngles({0, 3.f * f, 0});
    Frames(1);
  }
  Frames(30);
  EXPECT_LT(ball.position().y, -10.f);
}

TEST_F(PhysicsTest, BallBouncingOverATurningColumnNeverDrifts) {
  // The game's loop: every contact asks for a kick of 60 units/s straight up, applied after the
  // frame's updates; the column turns every frame.
  GameObject* column = GameObject::Create("column");
  MakePlatform(&column->transform(), 0.f);
  Ball ball({0, kRestHeight + 3.f, kBallZ});
  bool kick = false;
  ball.log->onEnter = [&](ContactLog&, const Collision&) { kick = true; };
  BounceCounter counter;
  for (int f = 1; f <= 600; ++f) {
    column->transform().SetLocalEulerAngles({0, std::fmod(200.f * f / 60.f, 360.f), 0});
    Frames(1);
    if (kick) {
      ball.body->SetVelocity({0, 60, 0});
      kick = false;
    }
    counter.Sample(ball);
    Vec3 p = ball.position();
    ASSERT_NEAR(p.x, 0.f, 1e-4f) << "frame " << f;
    ASSERT_NEAR(p.z, kBallZ, 1e-4f) << "frame " << f;
    ASSERT_GT(p.y, kThick);
  }
  EXPECT_GE(counter.bounces, 10);
  // A bounce on the seam of two pieces is one enter from each; never more than one bounce's worth
  // of enters in a frame, and every bounce came with its enter.
  std::vector<int64_t> frames;
  for (auto& s : ball.log->seen) frames.push_back(s.frame);
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  EXPECT_EQ(static_cast<int>(frames.size()), counter.bounces);
}

class FastFallTest : public PhysicsTest, public ::testing::WithParamInterface<float> {};

TEST_P(FastFallTest, FastBallNeverPassesThroughARing) {
  float speed = GetParam();
  // Eight columns side by side; the balls start at heights spread over one frame of travel, so
  // every phase of the step is tried.
  std::vector<std::unique_ptr<Ball>> balls;
  for (int phase = 0; phase < 8; ++phase) {
    float x = 40.f * static_cast<float>(phase);
    GameObject* column = GameObject::Create("column");
    column->transform().SetPosition({x, 0, 0});
    MakePlatform(&column->transform(), 0.f);
    float y = kRestHeight + 3.f + speed / 60.f * static_cast<float>(phase) / 8.f;
    balls.push_back(std::make_unique<Ball>(Vec3(x, y, kBallZ), 0.f));
    balls.back()->body->SetVelocity({0, -speed, 0});
  }
  Frames(30);
  for (size_t i = 0; i < balls.size(); ++i) {
    EXPECT_NEAR(balls[i]->position().y, kRestHeight, 0.05f) << "phase " << i;
    EXPECT_EQ(balls[i]->log->seen.size(), 1u) << "phase " << i;
  }
  EXPECT_GE(world().stats().bodies, 8);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FastFallTest, ::testing::Values(60.f, 100.f, 150.f, 300.f));

TEST_F(PhysicsTest, KinematicBodyStaysWhereItIs) {
  Ball ball({0, 20, kBallZ});
  ball.body->isKinematic = true;
  ball.body->SetVelocity({0, 60, 0});
  Frames(60);
  EXPECT_EQ(ball.position(), Vec3(0, 20, kBallZ));
  EXPECT_EQ(ball.body->velocity(), Vec3(0.f));
  // Code may still move it; it stays at the new place.
  ball.object->transform().SetPosition({0, 25, kBallZ});
  Frames(10);
  EXPECT_EQ(ball.position(), Vec3(0, 25, kBallZ));
  ball.body->isKinematic = false;
  Frames(10);
  EXPECT_LT(ball.position().y, 24.f);
}

TEST_F(PhysicsTest, BallMadeKinematicByItsContactHookStopsThere) {
  // The fail rule: the contact hook makes the body kinematic, and the kick that follows after
  // the frame does not move it.
  GameObject* column = GameObject::Create("column");
  MakePlatform(&column->transform(), 0.f);
  Ball ball({0, kRestHeight + 6.f, kBallZ}, 0.f);
  Vec3 stoppedAt(0.f);
  ball.log->onEnter = [&](ContactLog&, const Collision&) {
    ball.body->isKinematic = true;
    stoppedAt = ball.position();
    ball.body->SetVelocity({0, 60, 0});
  };
  Frames(60);
  ASSERT_EQ(ball.log->seen.size(), 1u);
  EXPECT_EQ(ball.position(), stoppedAt);
  // A revive: dynamic again, it falls back onto the ring and touches it anew.
  ball.body->isKinematic = false;
  ball.log->onEnter = nullptr;
  ball.object->transform().SetPosition(stoppedAt + Vec3(0, 5, 0));
  Frames(40);
  EXPECT_EQ(ball.log->seen.size(), 2u);
}

TEST_F(PhysicsTest, DeactivatedPieceIsNotHitAndReactivatedOneIs) {
  GameObject* column = GameObject::Create("column");
  GameObject* platform = MakePlatform(&column->transform(), 0.f);
  GameObject* piece =
      &platform->transform().Find("piece" + std::to_string(PieceAt(180.f, 0.f)))->gameObject();
  piece->SetActive(false);
  Ball ball({0, kRestHeight + 2.f, kBallZ}, 0.f);
  Frames(20);
  EXPECT_TRUE(ball.log->seen.empty());
  EXPECT_LT(ball.position().y, 0.f);
  // Back above the ring, with the piece active again.
  ball.object->transform().SetPosition({0, kRestHeight + 2.f, kBallZ});
  ball.body->SetVelocity(Vec3(0.f));
  piece->SetActive(true);
  Frames(20);
  ASSERT_EQ(ball.log->seen.size(), 1u);
  EXPECT_EQ(ball.log->seen[0].other, piece->name());
}

TEST_F(PhysicsTest, HookThatDestroysTheOtherObjectIsSafe) {
  GameObject* column = GameObject::Create("column");
  GameObject* platform = MakePlatform(&column->transform(), 0.f);
  MakePlatform(&column->transform(), -20.f, {}, nullptr, "lower");
  Transform* pieceT = platform->transform().Find("piece" + std::to_string(PieceAt(180.f, 0.f)));
  int pieceHeard = 0;
  pieceT->gameObject().AddComponent<ContactLog>()->onEnter = [&](ContactLog&, const Collision&) {
    ++pieceHeard;
  };
  Ball ball({0, kRestHeight + 2.f, kBallZ}, 0.f);
  Ref<GameObject> doomed(platform);
  ball.log->onEnter = [&](ContactLog&, const Collision& c) {
    // Smash the whole platform the piece belongs to, then look at what is left of the contact.
    if (c.transform->parent()->gameObject().name() == "platform")
      Destroy(&c.transform->parent()->gameObject());
    EXPECT_EQ(c.gameObject->name(), c.collider->gameObject().name());
  };
  Frames(60);
  EXPECT_FALSE(doomed);
  // The piece still heard the contact in the frame it was doomed.
  EXPECT_EQ(pieceHeard, 1);
  ASSERT_GE(ball.log->seen.size(), 2u);
  EXPECT_EQ(ball.log->seen.back().other.substr(0, 5), "piece");
  EXPECT_NEAR(ball.position().y, -20.f + kRestHeight, 0.05f);
}

TEST_F(PhysicsTest, HooksThatDeactivateReparentOrDestroyTheReceiverAreSafe) {
  GameObject* column = GameObject::Create("column");
  GameObject* platform = MakePlatform(&column->transform(), 0.f);
  Transform* pieceT = platform->transform().Find("piece" + std::to_string(PieceAt(180.f, 0.f)));
  GameObject* piece = &pieceT->gameObject();
  // The piece's first hook deactivates the ball: the ball's own hooks may then not run.
  int firstHeard = 0, secondHeard = 0;
  piece->AddComponent<ContactLog>()->onEnter = [&](ContactLog&, const Collision& c) {
    ++firstHeard;
    c.gameObject->SetActive(false);
    pieceT->SetParent(nullptr);  // detach the piece itself while its hooks run
    Destroy(piece);
  };
  piece->AddComponent<ContactLog>()->onEnter = [&](ContactLog&, const Collision&) {
    ++secondHeard;
  };
  Ball ball({0, kRestHeight + 2.f, kBallZ});
  Frames(30);
  // Either order of delivery is fine; each hook ran at most once and the frames went on.
  EXPECT_LE(ball.log->seen.size(), 1u);
  EXPECT_EQ(firstHeard, 1);
  EXPECT_EQ(secondHeard, 1);
  EXPECT_FALSE(ball.object->activeSelf());
  EXPECT_EQ(GameObject::Find("piece" + std::to_string(PieceAt(180.f, 0.f))), nullptr);
}

}  // namespace
}  // namespace physics_test
