// Particle systems: bursts, rate over time, lifetime expiry, duration and looping, stop and
// clear, gravity, simulation space, shapes, the pool, stop actions and the system list.
#include <gmock/gmock.h>

#include <cmath>

#include "anim_test_support.h"
#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

using namespace engine;
using animtest::ExpectNear;

namespace {
class ParticleTest : public animtest::AnimTest {
 protected:
  // A one-shot splash: 30 particles at once living 1 s, in a cycle of 0.5 s.
  ParticleSystem* Splash(const char* name = "splash", bool play = true) {
    auto* o = GameObject::Create(name);
    return o->AddComponent<ParticleSystem>([&](ParticleSystem& ps) {
      ps.playOnAwake = play;
      ps.looping = false;
      ps.duration = 0.5f;
      ps.rateOverTime = 0.f;
      ps.bursts = {{0.f, 30}};
      ps.startLifetime = 1.f;
      ps.startSpeed = 2.f;
    });
  }
};
}  // namespace

TEST_F(ParticleTest, BurstEmitsItsCountAndParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem* ps = Splash();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);  // bursts fire in the frame
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 30);
  Frames(58);  // 59 frames: each particle has 1/60 s left
  EXPECT_EQ(ps->particleCount(), 30);
  EXPECT_TRUE(ps->isPlaying());  // the cycle is over but particles live on
  EXPECT_FALSE(ps->isEmitting());
  Frames(2);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, BurstCyclesProbabilityAndLaterBurstTimes) {
  ParticleSystem* ps = Splash();
  ps->bursts = {{0.f, 5, 3, 0.1f}, {0.25f, 7}, {0.f, 100, 1, 0.01f, 0.f}};
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 5);
  Frames(6);  // t = 7/60 > 0.1
  EXPECT_EQ(ps->particleCount(), 10);
  Frames(8);  // t = 0.25
  EXPECT_EQ(ps->particleCount(), 22);
  Frames(10);
  EXPECT_EQ(ps->particleCount(), 22);  // a zero-probability burst never fires
}

TEST_F(ParticleTest, RateOverTimeEmitsPerSecondAndLoopingCyclesRestartBursts) {
  auto* o = GameObject::Create("smoke");
  auto* ps = o->AddComponent<ParticleSystem>([](ParticleSystem& p) {
    p.duration = 1.f;
    p.looping = true;
    p.rateOverTime = 30.f;
    p.startLifetime = 10.f;
    p.bursts = {{0.5f, 4}};
  });
  Frames(60);
  EXPECT_NEAR(ps->particleCount(), 34, 1);
  Frames(60);
  EXPECT_NEAR(ps->particleCount(), 68, 1);
  EXPECT_TRUE(ps->isEmitting());
}

// A step many cycles long (a large time scale) ends: the system goes on in the last cycle with
// at most its pool of particles, instead of subtracting one cycle at a time for ever.
TEST_F(ParticleTest, AStepOfVeryManyCyclesEndsAndKeepsTheCycleAndThePool) {
  auto* o = GameObject::Create("flame");
  auto* ps = o->AddComponent<ParticleSystem>([](ParticleSystem& p) {
    p.duration = 0.75f;
    p.looping = true;
    p.maxParticles = 40;
    p.rateOverTime = 30.f;
    p.startLifetime = 1e12f;
    p.bursts = {{0.f, 3}};
  });
  for (float step : {1e8f, 3e9f, 1e30f}) {
    SCOPED_TRACE(step);
    ps->Simulate(step);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_LE(ps->particleCount(), 40);
    EXPECT_GT(ps->particleCount(), 0);
  }
  // Ordinary frames afterwards emit as before: half a second of the rate, and the burst when a
  // new cycle starts in it.
  ps->Clear();
  Frames(30);
  EXPECT_GE(ps->particleCount(), 14);
  EXPECT_LE(ps->particleCount(), 19);
}

TEST_F(ParticleTest, MaxParticlesCapsThePoolWhichNeverGrowsInSteadyPlay) {
  auto* o = GameObject::Create("fountain");
  auto* ps = o->AddComponent<ParticleSystem>([](ParticleSystem& p) {
    p.maxParticles = 50;
    p.rateOverTime = 600.f;
    p.startLifetime = 0.5f;
  });
  Frames(2);
  const Particle* storage = ps->particles().data();
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    ASSERT_LE(ps->particleCount(), 50);
  }
  EXPECT_EQ(ps->particleCount(), 50);
  EXPECT_EQ(ps->particles().data(), storage);  // same buffer: nothing was reallocated
}

TEST_F(ParticleTest, StopKeepsLiveParticlesUnlessClearedAndClearEmpties) {
  ParticleSystem* ps = Splash();
  Frames(1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->IsAlive());
  Frames(10);
  EXPECT_EQ(ps->particleCount(), 30);
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 60);  // a new cycle's burst adds to the living ones
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
  Frames(1);
  ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, PlayWhileEmittingGoesOnButAfterTheCycleStartsAnewBurst) {
  ParticleSystem* ps = Splash();
  Frames(1);
  ps->Play();  // still in its 0.5 s cycle: nothing new
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 30);
  Frames(40);  // cycle over, particles still alive
  ASSERT_FALSE(ps->isEmitting());
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 60);
}

TEST_F(ParticleTest, PauseFreezesParticlesAndTimeScaleZeroFreezesScaledSystems) {
  ParticleSystem* ps = Splash();
  ps->startSpeed = 0.f;
  ps->gravityModifier = 1.f;
  Frames(1);
  Vec3 before = ps->particles()[0].position;
  ps->Pause();
  Frames(10);
  ExpectNear(ps->particles()[0].position, before);
  EXPECT_TRUE(ps->isPaused());
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  Time::SetTimeScale(0.f);
  Frames(10);
  Time::SetTimeScale(1.f);
  ExpectNear(ps->particles()[0].position, before);
  ps->useUnscaledTime = true;
  Time::SetTimeScale(0.f);
  Frames(1);
  Time::SetTimeScale(1.f);
  EXPECT_LT(ps->particles()[0].position.y, before.y);
}

TEST_F(ParticleTest, GravityModifierPullsParticlesDown) {
  ParticleSystem* ps = Splash();
  ps->startSpeed = 0.f;
  ps->shape = ParticleShape::Point;
  ps->gravityModifier = 2.f;
  ps->simulationSpace = ParticleSimulationSpace::World;
  Frames(1);
  Frames(30);  // 0.5 s of fall
  float y = ps->particles()[0].position.y;
  // 0.5 g t^2 with g = 2 x 9.81, to within the per-frame integration step.
  EXPECT_NEAR(y, -0.5f * 19.62f * 0.25f, 0.2f);
  for (const Particle& p : ps->particles()) {
    EXPECT_NEAR(p.velocity.y, -19.62f * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(p.velocity.x, 0.f);
  }
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindWhenTheEmitterMoves) {
  ParticleSystem* world = Splash("world");
  ParticleSystem* local = Splash("local");
  for (ParticleSystem* ps : {world, local}) {
    ps->startSpeed = 0.f;
    ps->shape = ParticleShape::Point;
    ps->gameObject().transform().SetPosition({5, 0, 0});
  }
  world->simulationSpace = ParticleSimulationSpace::World;
  Frames(1);
  world->gameObject().transform().SetPosition({0, 10, 0});
  local->gameObject().transform().SetPosition({0, 10, 0});
  auto worldPos = [](ParticleSystem* ps) {
    return Vec3(ps->simulationToWorld() * Vec4(ps->particles()[0].position, 1.f));
  };
  ExpectNear(worldPos(world), {5, 0, 0});
  ExpectNear(worldPos(local), {0, 10, 0});
}

TEST_F(ParticleTest, ShapesPlaceAndAimParticles) {
  ParticleSystem* ps = Splash();
  ps->bursts = {{0.f, 200}};
  ps->startSpeed = 1.f;
  ps->shape = ParticleShape::Cone;
  ps->angle = 30.f;
  ps->radius = 2.f;
  Frames(1);
  for (const Particle& p : ps->particles()) {
    Vec3 start = p.position;  // particles born this frame have not moved yet
    EXPECT_NEAR(start.z, 0.f, 1e-4f);
    EXPECT_LE(glm::length(Vec2(start)), 2.f + 1e-4f);
    float lean = glm::degrees(std::acos(glm::clamp(p.velocity.z, -1.f, 1.f)));
    EXPECT_LE(lean, 30.f + 1e-3f);
  }
  ps->Clear();
  ps->shape = ParticleShape::Sphere;
  ps->radius = 3.f;
  ps->Stop();
  ps->Play();
  Frames(1);
  float longest = 0.f;
  for (const Particle& p : ps->particles()) {
    Vec3 start = p.position;
    longest = std::max(longest, glm::length(start));
    EXPECT_NEAR(glm::length(p.velocity), 1.f, 1e-4f);
  }
  EXPECT_LE(longest, 3.f + 1e-4f);
}

TEST_F(ParticleTest, StartValuesAndLifetimeColourAndSize) {
  ParticleSystem* ps = Splash();
  ps->startSize = MinMax(0.5f, 1.5f);
  ps->startLifetime = MinMax(0.8f, 1.f);
  ps->startColor = {1, 0, 0, 1};
  ps->startColor2 = {1, 0, 0, 1};
  ps->colorOverLifetimeEnd = {1, 1, 1, 0};
  ps->sizeOverLifetime = AnimationCurve::Linear(0.f, 2.f, 1.f, 0.f);
  Frames(1);
  // Born in this step: the start size and colour, not yet the over-lifetime values.
  for (const Particle& p : ps->particles()) {
    EXPECT_GE(p.startSize, 0.5f);
    EXPECT_LE(p.startSize, 1.5f);
    EXPECT_GE(p.startLifetime, 0.8f);
    EXPECT_LE(p.startLifetime, 1.f);
    EXPECT_EQ(ps->SizeOf(p), p.startSize);
    EXPECT_EQ(ps->ColorOf(p), (Color{1, 0, 0, 1}));
  }
  Frames(24);  // 0.4 s: every particle is between 40 % and 50 % of its life
  for (const Particle& p : ps->particles()) {
    float age = p.age01();
    EXPECT_NEAR(ps->ColorOf(p).a, 1.f - age, 1e-4f);
    EXPECT_FLOAT_EQ(ps->ColorOf(p).g, 0.f);
    EXPECT_NEAR(ps->SizeOf(p), p.startSize * 2.f * (1.f - age), 1e-4f);
  }
}

TEST_F(ParticleTest, DestroyStopActionRemovesTheObjectAfterTheLastParticle) {
  ParticleSystem* ps = Splash("pickup");
  ps->stopAction = ParticleStopAction::Destroy;
  Ref<GameObject> obj = &ps->gameObject();
  Frames(30);
  EXPECT_TRUE(obj);
  Frames(40);
  EXPECT_FALSE(obj);
  // A system never played does nothing of the kind.
  ParticleSystem* idle = Splash("idle", false);
  idle->stopAction = ParticleStopAction::Destroy;
  Ref<GameObject> idleObj = &idle->gameObject();
  Frames(5);
  EXPECT_TRUE(idleObj);
}

TEST_F(ParticleTest, PlayAndStopReachActiveChildSystems) {
  ParticleSystem* parent = Splash("parent", false);
  auto* childObj = GameObject::Create("child", &parent->gameObject().transform());
  auto* child = childObj->AddComponent<ParticleSystem>([](ParticleSystem& p) {
    p.playOnAwake = false;
    p.bursts = {{0.f, 3}};
    p.rateOverTime = 0.f;
  });
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  parent->Play(false);
  parent->Stop(false);
  EXPECT_TRUE(child->isPlaying());
  parent->Stop();
  EXPECT_FALSE(child->isPlaying());
  parent->gameObject().SendMessage("Play");
  EXPECT_TRUE(child->isPlaying());
}

TEST_F(ParticleTest, SystemListHoldsEnabledSystemsOfActiveObjectsAndEmitWorksAnyTime) {
  ParticleSystem* a = Splash("a", false);
  ParticleSystem* b = Splash("b", false);
  EXPECT_THAT(ParticleSystem::All(), ::testing::UnorderedElementsAre(a, b));
  b->gameObject().SetActive(false);
  EXPECT_THAT(ParticleSystem::All(), ::testing::UnorderedElementsAre(a));
  a->Emit(7);
  EXPECT_EQ(a->particleCount(), 7);
  EXPECT_FALSE(a->isPlaying());
  Frames(61);
  EXPECT_EQ(a->particleCount(), 0);
  // A copy has its own pool and starts empty.
  a->Emit(2);
  ParticleSystem* copy = Instantiate(a);
  EXPECT_EQ(copy->particleCount(), 0);
  EXPECT_EQ(ParticleSystem::All().size(), 2u);
}
