// One headless frame of the game scene in play on the endless level: physics, the column, the
// ball, the camera, the menus, effects and sounds, everything the engine runs in a frame. The
// run is started and played down a stretch by the autoplay bot first, so the generator, the
// shattered rings and the pop-ups are in their steady state.
//
// Every repetition times the same frames of the same course: it starts from the state a fresh
// process starts in (the run's statics, such as the score, put back) and times a fixed number of
// frames, not as many as fit in a time. Frames differ a lot in cost (a falling ball takes up to
// eight physics sub-steps, a passed ring instantiates a new one and a pop-up), so a stretch that
// grew or shrank with the machine's speed, or began where the last repetition left the statics,
// would time a different mix of frames from run to run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/autoplay.h"
#include "app/run_setup.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/physics/physics_world.h"
#include "game/ball.h"
#include "game/column.h"

namespace {

// Frames timed per repetition: over three minutes of play.
constexpr int kTimedFrames = 12000;
constexpr int kRepetitions = 7;

struct EndlessRun {
  explicit EndlessRun(int warmUpFrames = 1800) : engine(Config()) {
    engine::Log::ClearSinks();
    engine::Screen::SetSize(540, 960);
    content::Register(engine);
    engine.prefs().SetInt("currentLevel", game::Base::kEndlessLevel);
    engine::Random::Seed(7);
    engine.scenes().LoadNow(1);
    bot = app::MakeAutoplay("win");
    engine.SetInputSource(bot.get());
    // Half a minute of play by default: the list is full, rings are being dropped.
    engine.Run(warmUpFrames);
  }
  ~EndlessRun() { engine.SetInputSource(nullptr); }
  static engine::EngineConfig Config() {
    app::ResetProcessState();
    engine::EngineConfig c;
    c.inMemoryPrefs = true;
    return c;
  }
  engine::Engine engine;
  std::unique_ptr<engine::InputSource> bot;
};

// The game's own frame: the bot is taken off after the warm-up, so the ball goes on bouncing
// and falling on its own and only the game's work is timed.
void BM_EndlessFrame(benchmark::State& state) {
  EndlessRun run;
  run.engine.SetInputSource(nullptr);
  for (auto _ : state) run.engine.Frame(1.f / 60.f);
  state.counters["platforms"] = static_cast<double>(game::Base::Instance()->platforms.size());
  state.counters["active"] = game::mc::Instance()->isActive ? 1 : 0;
}
BENCHMARK(BM_EndlessFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTimedFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Times the bot's own polling, so the game's share of a played frame can be told apart.
class TimedSource : public engine::InputSource {
 public:
  explicit TimedSource(engine::InputSource* inner) : inner_(inner) {}
  void Poll(std::vector<engine::InputEvent>& out) override {
    const auto t0 = std::chrono::steady_clock::now();
    inner_->Poll(out);
    spent += std::chrono::steady_clock::now() - t0;
  }
  std::chrono::steady_clock::duration spent{};

 private:
  engine::InputSource* inner_;
};

// The game's frame while the bot plays it down the endless column (passes, smashes, shattered
// rings, pop-ups, the generator dropping rings): the bot's own planning is left out of the time.
// Timed after half a minute of play and after twenty minutes: a long run costs the same.
void BM_EndlessFramePlayed(benchmark::State& state) {
  EndlessRun run(static_cast<int>(state.range(0)));
  TimedSource timed(run.bot.get());
  run.engine.SetInputSource(&timed);
  std::chrono::steady_clock::duration bot{};
  int substeps = 0;
  for (auto _ : state) {
    timed.spent = {};
    const auto t0 = std::chrono::steady_clock::now();
    run.engine.Frame(1.f / 60.f);
    const auto game = std::chrono::steady_clock::now() - t0 - timed.spent;
    bot += timed.spent;
    state.SetIterationTime(std::chrono::duration<double>(game).count());
    substeps += engine::Physics::world().stats().substeps;
  }
  const auto frames = static_cast<double>(state.iterations());
  // The score at the end and the physics sub-steps per frame: the same in every run when the
  // same stretch of the same course was timed.
  state.counters["score"] = game::mc::score;
  state.counters["substeps"] = substeps / frames;
  // The bot's own share, in microseconds per frame beside the game's.
  state.counters["bot_us"] =
      std::chrono::duration<double, std::micro>(bot).count() / frames;
}
BENCHMARK(BM_EndlessFramePlayed)
    ->ArgName("after")
    ->Arg(1800)
    ->Arg(72000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(kTimedFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The same frame with the bot's planning included, as `ringfall-sim --autoplay` runs it.
void BM_EndlessFrameWithAutoplay(benchmark::State& state) {
  EndlessRun run;
  for (auto _ : state) run.engine.Frame(1.f / 60.f);
  state.counters["score"] = game::mc::score;
}
BENCHMARK(BM_EndlessFrameWithAutoplay)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTimedFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
