// The first frame of each scene, headless: building the scene (the launcher paints its pictures
// and synthesises its tune on the first start of a process) and running one frame. "first_ms" is
// the first start in the process, with nothing cached; the timed loop repeats warm starts.
//
// From the launcher's start button to the game, in wall time, the way the desktop loop runs it:
// frames paced at 60 per second, each fed its measured real frame time. Reported per start:
// "active_ms" (press to the game scene active) and "over_minimum_ms" (press to the pause panel
// greeting the player, minus the minimum loading time during which the game stands frozen).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "adkit/qx_canvas_controller.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/ui/selectable.h"

namespace {

using Clock = std::chrono::steady_clock;

double StartOnce(int scene) {
  adkit::QX_CanvasController::instance = nullptr;
  adkit::QX_CanvasController::ALL_QX_Panel_Close.Clear();
  adkit::QX_CanvasController::ShowPausePanel.Clear();
  const auto begin = Clock::now();
  engine::EngineConfig config;
  config.inMemoryPrefs = true;
  engine::Engine e(config);
  content::Register(e);
  e.scenes().LoadNow(scene);
  e.Frame(1.f / 60.f);
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void BM_FirstFrameHeadless(benchmark::State& state) {
  engine::Log::ClearSinks();
  engine::Screen::SetSize(540, 960);
  const int scene = static_cast<int>(state.range(0));
  static double first[2] = {-1, -1};
  if (first[scene] < 0) first[scene] = StartOnce(scene);
  for (auto _ : state) state.SetIterationTime(StartOnce(scene) / 1000.0);
  state.counters["first_ms"] = first[scene];
  state.SetLabel(scene == 0 ? "launcher" : "game");
}
// The launcher first: its first start is the one that paints and synthesises.
BENCHMARK(BM_FirstFrameHeadless)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LauncherToGame(benchmark::State& state) {
  engine::Log::ClearSinks();
  engine::Screen::SetSize(540, 960);
  double activeSum = 0, overSum = 0;
  for (auto _ : state) {
    adkit::QX_CanvasController::instance = nullptr;
    adkit::QX_CanvasController::ALL_QX_Panel_Close.Clear();
    adkit::QX_CanvasController::ShowPausePanel.Clear();
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    engine::Engine e(config);
    content::Register(e);
    e.scenes().LoadNow(0);
    e.Run(3);
    adkit::QX_CanvasController& canvas = *adkit::QX_CanvasController::instance;
    const double minimum = canvas.MINI_LOADING_TIME;
    const auto press = Clock::now();
    auto last = press;
    canvas.StartButton->Click();
    double activeAt = -1;
    while (!canvas.PausePanel->activeInHierarchy()) {
      const auto frameStart = Clock::now();
      e.Frame(std::chrono::duration<float>(frameStart - last).count());
      last = frameStart;
      if (activeAt < 0 && engine::SceneManager::GetActiveScene().name == "game")
        activeAt = std::chrono::duration<double>(Clock::now() - press).count();
      std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
    }
    const double greeted = std::chrono::duration<double>(Clock::now() - press).count();
    activeSum += activeAt * 1000.0;
    overSum += (greeted - minimum) * 1000.0;
    state.SetIterationTime(greeted);
  }
  state.counters["active_ms"] = activeSum / static_cast<double>(state.iterations());
  state.counters["over_minimum_ms"] = overSum / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LauncherToGame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
