// Per-frame costs of the models the backends read: particle simulation, animator sampling, the
// draw list, the camera list, advancing audio sources, curve look-ups; and the one-off cost of
// synthesising a tune.
#include <benchmark/benchmark.h>

#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_model.h"

namespace {
using namespace engine;

EngineConfig InMemory() {
  EngineConfig c;
  c.inMemoryPrefs = true;
  return c;
}

struct Scene {
  Engine engine{InMemory()};
  Scene() {
    engine.scenes().SetBuildList({{"bench", [] {}}});
    engine.scenes().LoadNow(0);
    Random::Seed(1);
  }
};

// 20 looping systems, each holding about 200 live particles (rate 200/s, life 1 s), stepped one
// frame.
void BM_ParticlesSteadyFrame(benchmark::State& state) {
  Scene s;
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < 20; ++i)
    systems.push_back(GameObject::Create("ps")->AddComponent<ParticleSystem>([](ParticleSystem& p) {
      p.rateOverTime = 200.f;
      p.startLifetime = 1.f;
      p.gravityModifier = 1.f;
      p.simulationSpace = ParticleSimulationSpace::World;
      p.sizeOverLifetime = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
    }));
  for (int f = 0; f < 120; ++f)
    for (auto* ps : systems) ps->Simulate(1.f / 60.f);
  int live = 0;
  for (auto _ : state) {
    for (auto* ps : systems) ps->Simulate(1.f / 60.f);
    live = 0;
    for (auto* ps : systems) live += ps->particleCount();
    benchmark::DoNotOptimize(live);
  }
  state.counters["particles"] = live;
}
BENCHMARK(BM_ParticlesSteadyFrame)->Unit(benchmark::kMicrosecond);

// 200 animators playing a looping clip of position, scale and a child's Euler angles.
void BM_AnimatorsFrame(benchmark::State& state) {
  Scene s;
  auto clip = std::make_shared<AnimationClip>("bob", 1.f, true);
  clip->AddVectorTrack(AnimatedProperty::LocalPosition, {0.f, 0.5f, 1.f},
                       {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}});
  clip->AddVectorTrack(AnimatedProperty::LocalScale, {0.f, 1.f}, {{1, 1, 1}, {2, 2, 2}});
  clip->AddVectorTrack(AnimatedProperty::LocalEulerAngles, {0.f, 1.f}, {{0, 0, 0}, {0, 360, 0}},
                       "Child");
  std::vector<Animator*> animators;
  for (int i = 0; i < 200; ++i) {
    auto* o = GameObject::Create("a");
    GameObject::Create("Child", &o->transform());
    auto* a = o->AddComponent<Animator>([&](Animator& x) { x.AddState("Bob", clip); });
    a->Play("Bob", -1, 0.f);
    animators.push_back(a);
  }
  for (auto _ : state)
    for (auto* a : animators) a->Advance(1.f / 60.f);
}
BENCHMARK(BM_AnimatorsFrame)->Unit(benchmark::kMicrosecond);

// 600 mesh renderers (a column of 50 platforms of 12 pieces), collected for one camera.
void BM_CollectDrawItems(benchmark::State& state) {
  Scene s;
  auto mesh = std::make_shared<Mesh>();
  mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh->indices = {0, 1, 2};
  auto mat = MakeMaterial();
  for (int i = 0; i < 600; ++i) {
    auto* o = GameObject::Create("piece");
    o->AddComponent<MeshFilter>()->mesh = mesh;
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
  }
  auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
  std::vector<DrawItem> items;
  for (auto _ : state) {
    RenderModel::CollectDrawItems(*cam, items);
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_CollectDrawItems)->Unit(benchmark::kMicrosecond);

// The ordered camera list and the main camera with four cameras.
void BM_MainCamera(benchmark::State& state) {
  Scene s;
  for (int i = 0; i < 4; ++i) {
    auto* o = GameObject::Create("cam");
    if (i == 2) o->SetTag("MainCamera");
    o->AddComponent<Camera>()->depth = static_cast<float>(4 - i);
  }
  for (auto _ : state) benchmark::DoNotOptimize(Camera::main());
}
BENCHMARK(BM_MainCamera);

// 50 playing sources advanced one frame.
void BM_AudioAdvance(benchmark::State& state) {
  Scene s;
  auto clip = std::make_shared<const AudioClip>("c", 44100, 1, std::vector<float>(44100));
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 50; ++i) {
    auto* a = GameObject::Create("s")->AddComponent<AudioSource>([&](AudioSource& x) {
      x.clip = clip;
      x.loop = true;
    });
    sources.push_back(a);
  }
  for (auto _ : state)
    for (auto* a : sources) a->Advance(1.f / 60.f);
}
BENCHMARK(BM_AudioAdvance);

void BM_CurveEvaluate(benchmark::State& state) {
  AnimationCurve c;
  for (int i = 0; i < 8; ++i) c.AddKey(i * 0.125f, static_cast<float>(i % 3));
  c.SmoothTangentsLinear();
  float t = 0.f;
  for (auto _ : state) {
    t += 0.0137f;
    if (t > 1.f) t -= 1.f;
    benchmark::DoNotOptimize(c.Evaluate(t));
  }
}
BENCHMARK(BM_CurveEvaluate);

// A 16-second looping tune of 64 notes at 44.1 kHz, made once at start-up.
void BM_SynthTune(benchmark::State& state) {
  std::vector<Note> notes;
  for (int i = 0; i < 64; ++i) notes.push_back({NoteFrequency((i * 5) % 12 - 9), 0.5f});
  Tone voice;
  voice.wave = Waveform::Triangle;
  for (auto _ : state) {
    SynthBuilder b(44100);
    b.AddMelody(notes, 120.f, voice);
    benchmark::DoNotOptimize(b.Build("tune"));
  }
}
BENCHMARK(BM_SynthTune)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
