// Benchmarks of the word filter (HaveBadWord on a 40-character text against the shipped list,
// with its three log lines) and of the analytics facade (one LogEvent routed to two systems,
// mirroring off).
#include <benchmark/benchmark.h>

#include <string>

#include "adkit/bad_word_test.h"
#include "analytics/analytic_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

// 40 characters each, none a blocked word, so the whole list is scanned.
const char* const kChineseText =
    "今天我们一起玩小球跳跳乐看看谁能跳到最底层拿到最高的分数吧好不好呀朋友们快来一起";
const char* const kEnglishText = "Bounce the ball down to the finish line!";

struct FilterBench {
  FilterBench() : engine(engine::EngineConfig::InMemory()) {
    engine::Log::ClearSinks();
    engine.scenes().SetBuildList({{"launcher", [] {}}});
    engine.scenes().LoadNow(0);
    adkit::BadWordTest::HaveBadWord("");  // the first query loads the list
  }
  engine::Engine engine;
};

void BM_HaveBadWord(benchmark::State& state, const char* text) {
  FilterBench bench;
  const std::string str(text);
  for (auto _ : state) benchmark::DoNotOptimize(adkit::BadWordTest::HaveBadWord(str));
  state.counters["words"] = static_cast<double>(adkit::BadWordTest::instance->BadWordList.size());
  state.counters["bytes"] = static_cast<double>(str.size());
}
BENCHMARK_CAPTURE(BM_HaveBadWord, chinese40, kChineseText);
BENCHMARK_CAPTURE(BM_HaveBadWord, english40, kEnglishText);

// A system that only counts, so the figure is the facade's own cost.
class CountingSystem : public Brindlewood::Analytics::IAnalyticsInterface {
 public:
  std::string pName() const override { return "count"; }
  void LogEvent(const std::string&) override { ++count; }
  void LogEvent(const std::string&, const std::string&, int32_t) override { ++count; }
  void LogEvent(const std::string&, const std::string&, double) override { ++count; }
  void LogEvent(const std::string&, const std::string&, int64_t) override { ++count; }
  void LogEvent(const std::string&,
                const std::vector<Brindlewood::Analytics::AnalyticsValue>&) override {
    ++count;
  }
  int64_t count = 0;
};

void BM_LogEventTwoSystems(benchmark::State& state) {
  Brindlewood::Analytics::AnalyticManager manager;
  manager.SetLogCallbacks([](const std::string&) {}, [](const std::string&) {},
                          [](const std::string&) {});
  manager.EnableConsoleLog(false);
  CountingSystem a, b;
  manager.AddAnalyticsSystem("first", &a);
  manager.AddAnalyticsSystem("second", &b);
  const std::string event = "level_fail", parameter = "percentage";
  for (auto _ : state) manager.LogEvent(event, parameter, int32_t{42});
  benchmark::DoNotOptimize(a.count + b.count);
}
BENCHMARK(BM_LogEventTwoSystems);

}  // namespace

BENCHMARK_MAIN();
