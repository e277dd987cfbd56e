// Benchmarks of the engine core: frame hooks, task resumes and template instantiation.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

using namespace engine;

namespace {
class Ticker : public Component {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

class Waiter : public Component {
 public:
  long long resumes = 0;
  Task Loop() {
    for (;;) {
      co_await NextFrame();
      ++resumes;
    }
  }
};

struct Bench {
  Bench() : engine(Config()) {
    engine.scenes().SetBuildList({{"s", [] {}}});
    engine.scenes().LoadNow(0);
  }
  static EngineConfig Config() {
    EngineConfig c;
    c.inMemoryPrefs = true;
    return c;
  }
  Engine engine;
};
}  // namespace

// A frame of 10,000 active components with a per-frame hook; the counter reports the time per
// 1,000 components.
static void BM_FrameWith10kUpdates(benchmark::State& state) {
  Bench b;
  for (int i = 0; i < 10000; ++i) GameObject::Create("t")->AddComponent<Ticker>();
  b.engine.Frame(1 / 60.f);
  for (auto _ : state) b.engine.Frame(1 / 60.f);
  state.counters["per1000"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith10kUpdates)->Unit(benchmark::kMicrosecond);

// Resuming 10,000 tasks that each wait one frame; the counter is the time per resume (the frame's
// own fixed cost is included, which makes the figure an upper bound).
static void BM_TaskResume10k(benchmark::State& state) {
  Bench b;
  auto* o = GameObject::Create("w");
  auto* w = o->AddComponent<Waiter>();
  for (int i = 0; i < 10000; ++i) w->StartTask(w->Loop());
  b.engine.Frame(1 / 60.f);
  for (auto _ : state) b.engine.Frame(1 / 60.f);
  state.counters["perResume"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TaskResume10k)->Unit(benchmark::kMicrosecond);

// Instantiating a template of 13 objects (a root and 12 children) with a component each.
static void BM_Instantiate13(benchmark::State& state) {
  Bench b;
  GameObject* tpl = GameObject::CreateTemplate("platform");
  tpl->AddComponent<Ticker>();
  for (int i = 0; i < 12; ++i)
    GameObject::Create("piece", &tpl->transform())->AddComponent<Ticker>();
  int made = 0;
  for (auto _ : state) {
    GameObject* copy = Instantiate(tpl);
    benchmark::DoNotOptimize(copy);
    if (++made == 1000) {
      state.PauseTiming();
      b.engine.Frame(1 / 60.f);  // keep the scene from growing without bound
      for (auto& r : b.engine.roots())
        if (!r->isTemplate()) Destroy(r.get());
      b.engine.ProcessDestroys();
      made = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Instantiate13)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
