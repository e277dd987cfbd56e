// Benchmarks of the tower on the real game scene: CreateLevel for the longest level, and one
// endless-level frame of the tower's own work (generator tick, column turn, camera follow, the
// end-of-frame destroy of a dropped platform) without the physics step.
#include <benchmark/benchmark.h>

#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "game/ball.h"
#include "game/column.h"
#include "game/main_camera.h"
#include "game/tower_platform.h"

namespace {

struct GameBench {
  explicit GameBench(int level) : engine(Config()) {
    engine::Log::ClearSinks();
    content::Register(engine);
    engine.prefs().SetInt("currentLevel", level);
    engine::Random::Seed(42);
    engine.scenes().LoadNow(1);
    engine.Frame(1.f / 60.f);  // a frame of 1/60 s, so deltaTime reads as a steady frame
    base = game::Base::Instance();
    ball = game::mc::Instance();
    camera = game::MainCamera::Instance();
  }
  static engine::EngineConfig Config() {
    engine::EngineConfig c;
    c.inMemoryPrefs = true;
    return c;
  }
  engine::Engine engine;
  game::Base* base = nullptr;
  game::mc* ball = nullptr;
  game::MainCamera* camera = nullptr;
};

// CreateLevel for level index 4 (35 platforms plus the finish), from an empty column.
void BM_CreateLevelLongest(benchmark::State& state) {
  GameBench b(4);
  size_t platforms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& p : b.base->platforms)
      if (engine::GameObject* o = p.get()) game::TowerPlatform::DestroyWithPieces(*o);
    b.engine.ProcessDestroys();
    b.base->platforms.clear();
    b.base->currentYOffset = 0.f;
    state.ResumeTiming();
    b.base->CreateLevel();
    platforms = b.base->platforms.size();
  }
  state.counters["platforms"] = static_cast<double>(platforms);
}
BENCHMARK(BM_CreateLevelLongest)->Unit(benchmark::kMicrosecond);

// One endless-level frame of the tower at 60 fps with 50 platforms: the ball falls 1 unit a
// frame so the generator places (and drops) a platform at every 0.1 s tick, i.e. one frame in
// six; the column spins; the camera follows. No physics step.
void BM_EndlessFrame(benchmark::State& state) {
  GameBench b(game::Base::kEndlessLevel);
  b.ball->isGameStarted = true;
  engine::Transform& ballT = b.ball->transform();
  float y = ballT.position().y;
  while (b.base->platforms.size() < game::Base::kMaxEndlessPlatforms) {
    y -= 15.f;
    ballT.SetPosition({0.f, y, -8.5f});
    b.base->GenerateStep();
  }
  b.engine.ProcessDestroys();
  int frame = 0;
  for (auto _ : state) {
    y -= 1.f;
    ballT.SetPosition({0.f, y, -8.5f});
    if (frame++ % 6 == 0) b.base->GenerateStep();
    b.base->currentAngleSpeed = 200.f;
    b.base->Update();
    b.camera->Update();
    b.engine.ProcessDestroys();
  }
  state.counters["platforms"] = static_cast<double>(b.base->platforms.size());
}
BENCHMARK(BM_EndlessFrame)->Unit(benchmark::kMicrosecond);

// The two kinds of endless frame on their own: a tick that places and drops a platform, and a
// frame between ticks.
void BM_EndlessTickFrame(benchmark::State& state) {
  GameBench b(game::Base::kEndlessLevel);
  b.ball->isGameStarted = true;
  engine::Transform& ballT = b.ball->transform();
  float y = ballT.position().y;
  for (auto _ : state) {
    y -= 17.f;
    ballT.SetPosition({0.f, y, -8.5f});
    b.base->GenerateStep();
    b.base->currentAngleSpeed = 200.f;
    b.base->Update();
    b.camera->Update();
    b.engine.ProcessDestroys();
  }
  state.counters["platforms"] = static_cast<double>(b.base->platforms.size());
}
BENCHMARK(BM_EndlessTickFrame)->Unit(benchmark::kMicrosecond);

void BM_EndlessQuietFrame(benchmark::State& state) {
  GameBench b(game::Base::kEndlessLevel);
  b.ball->isGameStarted = true;
  engine::Transform& ballT = b.ball->transform();
  float y = ballT.position().y;
  while (b.base->platforms.size() < game::Base::kMaxEndlessPlatforms) {
    y -= 15.f;
    ballT.SetPosition({0.f, y, -8.5f});
    b.base->GenerateStep();
  }
  b.engine.ProcessDestroys();
  for (auto _ : state) {
    b.base->currentAngleSpeed = 200.f;
    b.base->Update();
    b.camera->Update();
  }
}
BENCHMARK(BM_EndlessQuietFrame)->Unit(benchmark::kMicrosecond);

// For reference: a whole engine frame of the endless level with physics, the ball bouncing.
void BM_EndlessEngineFrame(benchmark::State& state) {
  GameBench b(game::Base::kEndlessLevel);
  for (auto _ : state) b.engine.Frame(1.f / 60.f);
}
BENCHMARK(BM_EndlessEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
