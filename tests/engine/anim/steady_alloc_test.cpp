// Steady play allocates nothing: particle systems at their cap or in balance, and animators
// sampling their clips, step frame after frame without touching the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "anim_test_support.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counting replacements of the global allocation functions, for this test executable only. Every
// form is replaced, so each allocation and its release go through the same pair.
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) {
  ++g_allocations;
  std::size_t al = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace engine;

namespace {
class SteadyPlay : public animtest::AnimTest {};
}  // namespace

TEST_F(SteadyPlay, ParticlesAndAnimatorsStepWithoutAllocating) {
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < 4; ++i)
    systems.push_back(
        GameObject::Create("ps")->AddComponent<ParticleSystem>([&](ParticleSystem& p) {
          p.rateOverTime = 300.f;
          p.startLifetime = 0.5f;
          p.maxParticles = i == 0 ? 20 : 1000;  // one at its cap, the others in balance
          p.bursts = {{0.1f, 10, 3, 0.1f}};
          p.duration = 1.f;
          p.gravityModifier = 1.f;
          p.simulationSpace =
              i % 2 ? ParticleSimulationSpace::World : ParticleSimulationSpace::Local;
        }));
  auto clip = std::make_shared<AnimationClip>("bob", 0.5f, true);
  clip->AddVectorTrack(AnimatedProperty::LocalPosition, {0.f, 0.5f}, {{0, 0, 0}, {0, 1, 0}});
  clip->AddVectorTrack(AnimatedProperty::LocalScale, {0.f, 0.5f}, {{1, 1, 1}, {2, 2, 2}}, "Child");
  auto* o = GameObject::Create("a");
  GameObject::Create("Child", &o->transform());
  auto* anim = o->AddComponent<Animator>([&](Animator& a) { a.AddState("Bob", clip); });
  anim->Play("Bob", -1, 0.f);

  auto step = [&] {
    for (auto* ps : systems) ps->Simulate(1.f / 60.f);
    anim->Advance(1.f / 60.f);
  };
  for (int f = 0; f < 120; ++f) step();  // warm up: pools and targets are made
  long before = g_allocations.load();
  for (int f = 0; f < 300; ++f) step();  // several emission cycles and clip loops
  EXPECT_EQ(g_allocations.load() - before, 0);
  // The counter does see allocations.
  auto* probe = new std::vector<int>(8);
  EXPECT_GE(g_allocations.load() - before, 2);
  delete probe;
  EXPECT_EQ(systems[0]->particleCount(), 20);
  EXPECT_GT(systems[1]->particleCount(), 100);
}
