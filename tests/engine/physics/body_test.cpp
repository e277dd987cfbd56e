// Bodies: gravity, drag, the fixed-step clock, and how a body and the collider on its object
// find each other whichever comes first.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_scene.h"

namespace physics_test {
namespace {

GameObject* MakeFreeBody(const std::string& name, const Vec3& at) {
  GameObject* o = GameObject::Create(name);
  o->transform().SetPosition(at);
  o->AddComponent<Rigidbody>();
  return o;
}

TEST_F(PhysicsTest, DragFollowsItsDocumentedLaw) {
  // No collider: one sub-step per fixed step, so each step is exactly v = v / (1 + d h) + g h.
  GameObject* o = MakeFreeBody("dragged", {0, 0, 0});
  auto* body = o->GetComponent<Rigidbody>();
  body->drag = 0.5f;
  GameObject* free = MakeFreeBody("free", {10, 0, 0});
  const float h = 1.f / 60.f;
  float v = 0.f;
  for (int i = 0; i < 120; ++i) v = v / (1.f + 0.5f * h) - 180.f * h;
  Frames(120);
  EXPECT_NEAR(body->velocity().y, v, std::fabs(v) * 1e-3f);
  EXPECT_NEAR(free->GetComponent<Rigidbody>()->velocity().y, -360.f, 0.01f);
}

TEST_F(PhysicsTest, GravityIsSceneDataAndBodiesMayOptOut) {
  GameObject* a = MakeFreeBody("a", {0, 0, 0});
  GameObject* b = MakeFreeBody("b", {5, 0, 0});
  b->GetComponent<Rigidbody>()->useGravity = false;
  Frames(30);
  EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().y, -90.f, 0.01f);
  EXPECT_EQ(b->transform().position(), Vec3(5, 0, 0));
  Physics::SetGravity({10, 0, 0});
  EXPECT_EQ(Physics::gravity(), Vec3(10, 0, 0));
  Frames(60);
  EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().x, 10.f, 0.01f);
  EXPECT_EQ(b->transform().position(), Vec3(5, 0, 0));
  b->GetComponent<Rigidbody>()->useGravity = true;
  Frames(1);
  EXPECT_GT(b->transform().position().x, 5.f);
}

TEST_F(PhysicsTest, FixedStepsFollowScaledTime) {
  GameObject* o = MakeFreeBody("o", {0, 0, 0});
  auto* body = o->GetComponent<Rigidbody>();
  struct Case {
    float frame, scale;
    int steps;
  };
  // Frames of 1/30 s run two steps; a time scale of 0 runs none; 1/120 s frames run one step
  // every other frame.
  for (Case c : {Case{1.f / 30.f, 1.f, 20}, Case{1.f / 60.f, 0.f, 0}, Case{1.f / 120.f, 1.f, 5},
                 Case{1.f / 60.f, 0.5f, 5}}) {
    body->SetVelocity(Vec3(0.f));
    Time::SetTimeScale(c.scale);
    engine.Run(10, c.frame);
    EXPECT_NEAR(body->velocity().y, -180.f / 60.f * static_cast<float>(c.steps), 1e-3f)
        << c.frame << " x " << c.scale;
  }
  Time::SetTimeScale(1.f);
}

TEST_F(PhysicsTest, BodyAndColliderFindEachOtherInAnyOrder) {
  GameObject* column = GameObject::Create("column");
  MakePlatform(&column->transform(), 0.f);
  // Collider first, body later: the fixed sphere becomes the body's shape and falls.
  GameObject* a = GameObject::Create("a");
  a->transform().SetPosition({0, 8, kBallZ});
  a->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 20, kBallZ}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), a);
  EXPECT_EQ(hit.rigidbody, nullptr);
  auto* body = a->AddComponent<Rigidbody>();
  Frames(30);
  EXPECT_NEAR(a->transform().position().y, kThick + 0.5f, 0.05f);
  ASSERT_TRUE(Physics::Raycast({0, 20, kBallZ}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody, body);
  EXPECT_EQ(a->GetComponent<SphereCollider>()->attachedRigidbody(), body);
  // Body removed: the sphere stays as a fixed shape where it was.
  Destroy(body);
  Frames(1);
  a->transform().SetPosition({0, 8, kBallZ});
  Frames(10);
  EXPECT_EQ(a->transform().position(), Vec3(0, 8, kBallZ));
  ASSERT_TRUE(Physics::Raycast({0, 20, kBallZ}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), a);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // A body whose collider goes keeps falling but touches nothing.
  GameObject* b = GameObject::Create("b");
  b->transform().SetPosition({0, 8, -kBallZ});
  b->AddComponent<Rigidbody>();
  auto* sphere = b->AddComponent<SphereCollider>();
  Frames(1);
  Destroy(sphere);
  Frames(40);
  EXPECT_LT(b->transform().position().y, -20.f);
}

TEST_F(PhysicsTest, ScaledBallRestsOnItsScaledRadius) {
  GameObject* column = GameObject::Create("column");
  MakePlatform(&column->transform(), 0.f);
  Ball ball({0, kRestHeight + 1.f, kBallZ}, 0.f);
  Frames(60);
  EXPECT_NEAR(ball.position().y, kRestHeight, 0.02f);
  // Squashed to (2.3, 1.7, 2.3): the sphere takes the largest axis.
  ball.object->transform().SetLocalScale({2.3f, 1.7f, 2.3f});
  Frames(60);
  EXPECT_NEAR(ball.position().y, kThick + 0.5f * 2.3f, 0.02f);
}

TEST_F(PhysicsTest, BodyIsNotHeldByTheCollidersOfItsOwnChildren) {
  Ball ball({0, 20, kBallZ});
  GameObject* child = GameObject::Create("child", &ball.object->transform());
  child->AddComponent<BoxCollider>([](BoxCollider& b) { b.size = Vec3(0.4f); });
  ball.object->AddComponent<BoxCollider>();  // a second collider on the body's own object
  Frames(30);
  EXPECT_NEAR(ball.body->velocity().y, -90.f, 0.01f);
  EXPECT_TRUE(ball.log->seen.empty());
  // The child's collider followed the ball down.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ball.position() + Vec3(0, 0, -20), {0, 0, 1}, hit));
  EXPECT_TRUE(hit.gameObject() == child || hit.gameObject() == ball.object);
}

TEST_F(PhysicsTest, VelocitySetBeforeTheFirstStepIsKept) {
  GameObject* o = GameObject::Create("o");
  auto* body = o->AddComponent<Rigidbody>([](Rigidbody& b) { b.useGravity = false; });
  body->SetVelocity({3, 0, 0});
  EXPECT_EQ(body->velocity(), Vec3(3, 0, 0));
  Frames(60);
  EXPECT_NEAR(o->transform().position().x, 3.f, 1e-3f);
  // A disabled body keeps its velocity for when it comes back.
  body->SetEnabled(false);
  EXPECT_EQ(body->velocity(), Vec3(3, 0, 0));
  Frames(60);
  EXPECT_NEAR(o->transform().position().x, 3.f, 1e-3f);
  body->SetEnabled(true);
  Frames(60);
  EXPECT_NEAR(o->transform().position().x, 6.f, 1e-3f);
}

TEST_F(PhysicsTest, FrozenAxesHoldUnderVelocityGravityAndContacts) {
  Physics::SetGravity({3, -180, 5});
  Ball ball({0, 20, kBallZ});
  ball.body->freezePositionX = ball.body->freezePositionZ = true;
  GameObject* column = GameObject::Create("column");
  MakePlatform(&column->transform(), 0);
  ball.body->SetVelocity({40, 0, -40});
  Frames(120);
  EXPECT_EQ(ball.position().x, 0.f);
  EXPECT_EQ(ball.position().z, kBallZ);
  EXPECT_NEAR(ball.position().y, kRestHeight, 0.05f);
  EXPECT_EQ(ball.body->velocity().x, 0.f);
  EXPECT_EQ(ball.body->velocity().z, 0.f);
}

// A long box spun about a slanted axis tumbles (the gyroscopic term turns its spin). One whose
// turn was frozen and is then freed must tumble exactly as one that was always free.
TEST_F(PhysicsTest, ABodyFreedFromAFrozenTurnSpinsAsOneThatWasAlwaysFree) {
  auto spinner = [](const std::string& name, float x, bool frozen) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition({x, 0, 0});
    o->AddComponent<BoxCollider>([](BoxCollider& c) { c.size = {1, 2, 4}; });
    return o->AddComponent<Rigidbody>([&](Rigidbody& b) {
      b.useGravity = false;
      b.freezeRotation = frozen;
    });
  };
  Rigidbody* free = spinner("free", 0, false);
  Rigidbody* freed = spinner("freed", 20, true);
  Frames(2);
  EXPECT_EQ(freed->transform().rotation(), Quat(1, 0, 0, 0));
  freed->freezeRotation = false;
  const Vec3 spin{3, 5, 1};
  free->SetAngularVelocity(spin);
  freed->SetAngularVelocity(spin);
  Frames(60);
  EXPECT_NE(free->angularVelocity(), spin);  // the spin turned
  EXPECT_EQ(freed->angularVelocity(), free->angularVelocity());
  EXPECT_EQ(freed->transform().rotation(), free->transform().rotation());
}

// A ring piece turning into a ball held on a vertical line lifts it onto its top when the ball's
// centre is above the piece's middle, and lets it out below otherwise; neither pushes it sideways
// nor keeps it inside.
TEST_F(PhysicsTest, APieceTurningIntoALineHeldBallMovesItOnlyUpOrDown) {
  struct Case {
    float y;
    bool lifted;
  };
  for (Case c : {Case{1.0f, true}, Case{1.3f, true}, Case{0.5f, false}, Case{0.2f, false}}) {
    SCOPED_TRACE(c.y);
    engine.scenes().LoadNow(0);
    Ball ball({0, c.y, kBallZ}, 0.f);
    ball.body->useGravity = false;
    ball.body->freezePositionX = ball.body->freezePositionZ = true;
    GameObject* column = GameObject::Create("column");
    // Only piece 5 (135 to 165 degrees); the ball sits at 180 degrees, in the gap.
    std::vector<int> gaps;
    for (int i = 0; i < 12; ++i)
      if (i != 5) gaps.push_back(i);
    MakePlatform(&column->transform(), 0, gaps);
    Frames(2);
    ASSERT_TRUE(ball.log->seen.empty());
    for (int turn = 1; turn <= 40; ++turn) {
      column->transform().SetLocalEulerAngles({0, static_cast<float>(turn), 0});
      Frames(1);
      ASSERT_EQ(ball.position().x, 0.f);
      ASSERT_EQ(ball.position().z, kBallZ);
    }
    Frames(10);
    if (c.lifted) {
      EXPECT_NEAR(ball.position().y, kRestHeight, 0.05f);
    } else {
      EXPECT_LE(ball.position().y, -kBallRadius + 0.05f);
    }
    EXPECT_FALSE(ball.log->seen.empty());
  }
}

}  // namespace
}  // namespace physics_test
