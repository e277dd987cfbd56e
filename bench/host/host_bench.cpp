// One host call through JNI, as the kit makes it (open the player class, read its activity, call
// the method by name, release both): with no argument and with three texts, against the reference
// Java host with no covers and no replies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "adkit/qx_ad_manager.h"
#include "engine/android/jni_bridge.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

struct Host {
  Host() {
    std::string error;
    JavaVM_* vm = engine::StartDesktopJavaVm(RINGFALL_HOST_JAR, error);
    if (!vm) {
      std::fprintf(stderr, "no Java VM: %s\n", error.c_str());
      std::exit(1);
    }
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    engine = std::make_unique<engine::Engine>(config);
    settings = "/tmp/ringfall-bench-host.json";
    // No covers; "SetPolicy" answers nothing unusual and "ShowVideo" never fills, so no thread
    // or cover is started while measuring.
    std::ofstream(settings) << R"({"adSeconds": 0, "fillRate": 0})";
    auto bridge = std::make_unique<engine::JniBridge>(vm, *engine);
    engine::JavaHandle host = bridge->OpenClass("com.brindlewood.host.ReferenceHost");
    bridge->CallStatic(host, "launch", {settings});
    bridge->Release(host);
    engine->SetBridge(std::move(bridge));
  }
  std::unique_ptr<engine::Engine> engine;
  std::string settings;
};

Host& TheHost() {
  static Host host;
  return host;
}

void BM_HostCallNoArgument(benchmark::State& state) {
  TheHost();
  for (auto _ : state) adkit::QXADManager::ShowAD("MoreGame");
}
// The reference host records every call, so runs stay short enough for its heap.
BENCHMARK(BM_HostCallNoArgument)->MinTime(0.2);

void BM_HostCallThreeTexts(benchmark::State& state) {
  TheHost();
  for (auto _ : state)
    adkit::QXADManager::ShowAD("ShowVideo", "QX_RewardManager", "RewardCallBack", "");
}
BENCHMARK(BM_HostCallThreeTexts)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
