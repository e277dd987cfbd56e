// Replays of a 10-minute run (36,000 frames at 1/60 s, the autoplay bot playing on from the first
// level): the run as the headless driver plays it (the floor), the same run recorded, and the
// replay verified (read, re-simulated headless, compared). Counters give the replay's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/replay.h"
#include "app/sim_driver.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFrames = "36000";

fs::path Folder() {
  static const fs::path dir = [] {
    fs::path d =
        fs::temp_directory_path() / ("ringfall-replay-bench-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Drops what is printed while it lives (the driver's log lines, the verdict line).
struct Quiet {
  Quiet() {
    std::fflush(stdout);
    saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(null);
  }
  ~Quiet() {
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
  }
  int saved;
};

// The headless driver in this process, its output dropped.
int Sim(std::vector<std::string> args) {
  static int run = 0;
  args.insert(args.begin(),
              {"ringfall-sim", "--data-dir", (Folder() / ("data" + std::to_string(++run))).string(),
               "--scene", "game", "--frames", kFrames, "--seed", "1", "--autoplay"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Quiet quiet;
  return app::RunSim(static_cast<int>(argv.size()), argv.data());
}

const fs::path& Recording() {
  static const fs::path file = [] {
    fs::path f = Folder() / "ten-minutes.rfr";
    Sim({"--record", f.string()});
    return f;
  }();
  return file;
}

// The floor: the same ten minutes as `ringfall-sim --autoplay` plays them, nothing recorded.
void BM_TenMinuteRun(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Sim({}));
}
BENCHMARK(BM_TenMinuteRun)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The same run written down as it goes.
void BM_TenMinuteRunRecorded(benchmark::State& state) {
  const fs::path f = Folder() / "recorded.rfr";
  for (auto _ : state) benchmark::DoNotOptimize(Sim({"--record", f.string()}));
  state.counters["replay-bytes"] = static_cast<double>(fs::file_size(f));
}
BENCHMARK(BM_TenMinuteRunRecorded)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// `ringfall-sim --replay FILE --verify` on that run, without its one printed line.
void BM_VerifyTenMinuteReplay(benchmark::State& state) {
  const fs::path& f = Recording();
  int status = -1;
  for (auto _ : state) {
    Quiet quiet;
    status = app::VerifyReplay(f.string());
  }
  state.counters["status"] = status;
  state.counters["replay-bytes"] = static_cast<double>(fs::file_size(f));
}
BENCHMARK(BM_VerifyTenMinuteReplay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
