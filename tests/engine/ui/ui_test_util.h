// Shared set-up of the UI tests: an engine, a known screen size, and builders for canvases and
// rectangles.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

// Gives a test a running engine with one empty scene on a 540 x 960 screen, and sets the default
// size again at the end because the size is static state. Tests build objects with the static
// makers, turn canvas positions into screen points with At and pass those to the pointer helpers.
// Down, Up and Move each queue one event and run one frame, so its effects can be checked on
// return.
class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    Screen::SetSize(540, 960);
    engine_.scenes().SetBuildList({{"scene", [] {}}});
    engine_.scenes().LoadNow(0);
  }
  ~UiTest() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  static GameObject* MakeCanvas(const std::string& name, int order = 0,
                                Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->AddComponent<Canvas>()->sortingOrder = order;
    return o;
  }
  static GameObject* MakeRect(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    GameObject* o = GameObject::Create(name, &parent->transform());
    RectTransform* rt = EnsureRect(o);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return o;
  }
  static Button* MakeButton(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size,
                            int* clicks = nullptr) {
    GameObject* o = MakeRect(name, parent, pos, size);
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    // The listener keeps the raw pointer, so the counter must outlive the button's last click.
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // Screen point at a canvas position, for a canvas of scale 1 on the 540 x 960 screen.
  static Vec2 At(Vec2 canvasPos) { return canvasPos + Vec2(270.f, 480.f); }

  void Down(Vec2 p) {
    engine_.QueueInput({InputEvent::Kind::PointerDown, p});
    engine_.Frame(1.f / 60.f);
  }
  void Up(Vec2 p) {
    engine_.QueueInput({InputEvent::Kind::PointerUp, p});
    engine_.Frame(1.f / 60.f);
  }
  void Move(Vec2 p) {
    engine_.QueueInput({InputEvent::Kind::PointerMove, p});
    engine_.Frame(1.f / 60.f);
  }
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }

  static EngineConfig InMemory() {
    EngineConfig c;
    c.inMemoryPrefs = true;
    return c;
  }
  // Built before the constructor body, which loads a scene through it, so members of derived
  // fixtures can already create objects.
  Engine engine_{InMemory()};
};

}  // namespace uitest
