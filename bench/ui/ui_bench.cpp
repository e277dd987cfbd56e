// UI budgets: routing one pointer press (and its release) through 500 widgets, and laying out 500
// rectangles after the screen size changed.
#include <benchmark/benchmark.h>

#include "engine/core/detail/input_feed.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace {

using namespace engine;
using namespace engine::ui;

EngineConfig InMemory() {
  EngineConfig c;
  c.inMemoryPrefs = true;
  return c;
}

struct Scene {
  Engine engine{InMemory()};
  GameObject* canvas = nullptr;
  int clicks = 0;

  Scene() {
    Screen::SetSize(540, 960);
    engine.scenes().SetBuildList({{"bench", [] {}}});
    engine.scenes().LoadNow(0);
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
  }
  ~Scene() { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  // 50 panels of 10 widgets each (a panel image with 9 buttons), laid out as a grid over the
  // canvas.
  void BuildGrid(bool overlapping) {
    for (int p = 0; p < 50; ++p) {
      GameObject* panel = GameObject::Create("Panel", &canvas->transform());
      auto* prt = EnsureRect(panel);
      prt->SetAnchors({0, 0}, {0, 0});
      prt->SetPivot({0, 0});
      prt->SetAnchoredPosition(overlapping ? Vec2(0.f) : Vec2((p % 5) * 216.f, (p / 5) * 192.f));
      prt->SetSizeDelta(overlapping ? Vec2(1080.f, 1920.f) : Vec2(216.f, 192.f));
      panel->AddComponent<Image>()->raycastTarget = false;
      for (int b = 0; b < 9; ++b) {
        GameObject* o = GameObject::Create("Button", &panel->transform());
        auto* rt = EnsureRect(o);
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition(overlapping ? Vec2(0.f) : Vec2((b % 3) * 72.f, (b / 3) * 64.f));
        rt->SetSizeDelta(overlapping ? Vec2(1080.f, 1920.f) : Vec2(70.f, 60.f));
        o->AddComponent<Image>();
        o->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
      }
    }
  }

  void Route(InputEvent::Kind kind, Vec2 p) {
    Input& in = engine.input();
    engine::detail::InputFeed::BeginFrame(in);
    engine::detail::InputFeed::Apply(in, {kind, p});
    engine.system<UISystem>().RouteInput();
  }
};

// One press and its release (a click) on a grid of 500 widgets (50 panels x 9 buttons + panels).
void BM_RoutePressAndRelease500(benchmark::State& state) {
  Scene s;
  s.BuildGrid(false);
  Vec2 p{300.f, 500.f};
  for (auto _ : state) {
    s.Route(InputEvent::Kind::PointerDown, p);
    s.Route(InputEvent::Kind::PointerUp, p);
  }
  if (s.clicks == 0) state.SkipWithError("the press hit no button");
  state.counters["widgets"] = static_cast<double>(s.engine.system<UISystem>().graphics().size());
}
BENCHMARK(BM_RoutePressAndRelease500)->Unit(benchmark::kMicrosecond);

// The press alone.
void BM_RoutePress500(benchmark::State& state) {
  Scene s;
  s.BuildGrid(false);
  Vec2 p{300.f, 500.f};
  for (auto _ : state) {
    s.Route(InputEvent::Kind::PointerDown, p);
    state.PauseTiming();
    s.Route(InputEvent::Kind::PointerUp, p);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RoutePress500)->Unit(benchmark::kMicrosecond);

// Worst case: every one of the 500 widgets lies under the pointer and must be ordered.
void BM_RoutePress500AllOverlapping(benchmark::State& state) {
  Scene s;
  s.BuildGrid(true);
  Vec2 p{300.f, 500.f};
  for (auto _ : state) {
    s.Route(InputEvent::Kind::PointerDown, p);
    s.Route(InputEvent::Kind::PointerUp, p);
  }
}
BENCHMARK(BM_RoutePress500AllOverlapping)->Unit(benchmark::kMicrosecond);

// Layout of 500 rectangles (50 panels x 9 children + panels) after each screen size change.
void BM_Layout500(benchmark::State& state) {
  Scene s;
  s.BuildGrid(false);
  auto* root = s.canvas->GetComponent<RectTransform>();
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    Screen::SetSize(wide ? 600 : 540, 960);
    root->UpdateLayout();
  }
}
BENCHMARK(BM_Layout500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
