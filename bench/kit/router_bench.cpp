// Router budget: classifying one press (key pairs, nine list look-ups, the requests it makes)
// against a filled asset of 100 names, with a host that answers every call at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "adkit/show_ad_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"

namespace {

using namespace engine;

// A host whose methods all exist and return at once, so only our side of a request is timed.
class InstantHost : public AndroidBridge {
 public:
  JavaHandle OpenClass(const std::string&) override { return 1; }
  JavaHandle GetStaticObjectField(JavaHandle, const std::string&) override { return 2; }
  void Call(JavaHandle, const std::string&, const std::vector<JavaArg>&) override { ++calls; }
  void CallStatic(JavaHandle, const std::string&, const std::vector<JavaArg>&) override {}
  void Release(JavaHandle) override {}
  long long calls = 0;
};

struct World {
  Engine engine{EngineConfig::InMemory()};
  World() {
    SetBridge(std::make_unique<InstantHost>());
    engine.scenes().SetBuildList({{"launcher", [] {
                                     GameObject* kit = GameObject::Create("QX_ADManager");
                                     kit->AddComponent<adkit::ShowADManager>();
                                   }}});
    engine.scenes().LoadNow(0);
    // 100 names over the nine lists, as an integrator's filled asset might hold them.
    adkit::ADList& lists = *adkit::ShowADManager::lists();
    for (int i = 0; i < 100; ++i)
      lists.按钮列表[static_cast<size_t>(i % adkit::kADTypeCount)].Add("Canvas_Button_" +
                                                                       std::to_string(i));
  }
  ~World() { SetBridge(nullptr); }
};

// The longest path: no list holds the name, so every list is searched and the anywhere
// placement is requested.
void BM_ClassifyUnlistedPress(benchmark::State& state) {
  World world;
  const std::string name = "Canvas_Button_Unlisted";
  for (auto _ : state) adkit::ShowADManager::ClickEvent(name);
}
BENCHMARK(BM_ClassifyUnlistedPress);

// A name in category 0 and the no-ad category 7 ("Canvas_Button_7" sits in list 7): two
// requests, then classification stops.
void BM_ClassifyListedPress(benchmark::State& state) {
  World world;
  adkit::ShowADManager::lists()->List(adkit::ADType::OV都弹广告按钮).Add("Canvas_Button_7");
  const std::string name = "Canvas_Button_7";
  for (auto _ : state) adkit::ShowADManager::ClickEvent(name);
}
BENCHMARK(BM_ClassifyListedPress);

}  // namespace

BENCHMARK_MAIN();
