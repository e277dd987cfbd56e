// The UI drawer keeps what it found among each object's components between frames: after every
// kind of change to the components and the hierarchy, a drawer that has drawn every frame lays
// out exactly the quads (places, colours, batches) a drawer made afresh lays out.
#include "engine/desktop/ui_draw.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

// A list without its texture coordinates and textures: two drawers place their glyphs in atlases
// of their own, in the order each met them.
struct Drawn {
  std::vector<float> vertices;  // x, y, z, r, g, b, a of each vertex
  std::vector<int> batches;     // first, count and clip of each batch
  int glyphs = 0;
  int coveredFrom = -1;
  bool operator==(const Drawn&) const = default;
};

Drawn Strip(const engine::UiDrawList& list) {
  Drawn d;
  for (const engine::UiVertex& v : list.vertices)
    d.vertices.insert(d.vertices.end(), {v.x, v.y, v.z, v.r, v.g, v.b, v.a});
  for (const engine::UiBatch& b : list.batches)
    d.batches.insert(d.batches.end(), {b.first, b.count, int(b.clip.x), int(b.clip.y),
                                       int(b.clip.width), int(b.clip.height)});
  d.glyphs = list.glyphs;
  d.coveredFrom = list.coveredFrom;
  return d;
}

GameObject* Rect(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  ui::RectTransform* rt = ui::EnsureRect(o);
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0, 0});
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return o;
}

// An engine with an empty scene loaded, its screen 540 x 960.
std::unique_ptr<engine::Engine> EmptyScene() {
  engine::EngineConfig config;
  config.inMemoryPrefs = true;
  auto e = std::make_unique<engine::Engine>(config);
  engine::Screen::SetSize(540, 960);
  e->scenes().SetBuildList({{"test", [] {}}});
  e->scenes().LoadNow(0);
  return e;
}

TEST(UiDrawer, WhatItKeepsOfTheComponentsDrawsAsAFreshDrawerAfterEveryKindOfChange) {
  const std::unique_ptr<engine::Engine> engine = EmptyScene();
  engine::Engine& e = *engine;
  if (!ui::Font::Default()) GTEST_SKIP() << "no UI font on this machine";

  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  GameObject* panel = Rect("panel", canvas, {20, 20}, {300, 200});
  panel->AddComponent<ui::Image>([](ui::Image& i) { i.color = Color::Hex(0x6C5CE7); });
  GameObject* label = Rect("label", panel, {10, 10}, {200, 60});
  label->AddComponent<ui::Text>([](ui::Text& t) {
    t.text = "12";
    t.fontSize = 40;
    t.color = Color::Hex(0xFFFFFF);
  });
  GameObject* other = Rect("other", canvas, {20, 400}, {200, 100});

  engine::UiDrawer kept;
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"nothing", [] {}},
      {"an image added beside a text",
       [&] {
         label->AddComponent<ui::Image>([](ui::Image& i) { i.color = Color::Hex(0x00FF00); });
       }},
      {"a selectable added above, not interactable",
       [&] {
         panel->AddComponent<ui::Selectable>([](ui::Selectable& s) { s.interactable = false; });
       }},
      {"an outline added to the text",
       [&] {
         label->AddComponent<ui::Outline>(
             [](ui::Outline& o) { o.effectColor = Color::Hex(0x000000); });
       }},
      {"the outline destroyed", [&] { engine::Destroy(label->GetComponent<ui::Outline>()); }},
      {"the image destroyed", [&] { engine::Destroy(label->GetComponent<ui::Image>()); }},
      {"the selectable destroyed", [&] { engine::Destroy(panel->GetComponent<ui::Selectable>()); }},
      {"the text's object moved under a selectable",
       [&] {
         other->AddComponent<ui::Selectable>([](ui::Selectable& s) { s.interactable = false; });
         label->transform().SetParent(&other->transform(), false);
       }},
      {"an object destroyed and others made in its place",
       [&] {
         engine::Destroy(label);
         label = nullptr;
       }},
      {"new objects",
       [&] {
         for (int i = 0; i < 4; ++i)
           Rect("new", other, {float(40 * i), 5}, {40, 40})
               ->AddComponent<ui::Text>([](ui::Text& t) {
                 t.text = "7";
                 t.fontSize = 20;
               });
       }},
      {"a canvas of its own sorting on a drawn object",
       [&] {
         other->AddComponent<ui::Canvas>([](ui::Canvas& c) {
           c.overrideSorting = true;
           c.sortingOrder = -5;
         });
       }},
      {"a graphic disabled", [&] { panel->GetComponent<ui::Image>()->SetEnabled(false); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply();
    e.Frame(1 / 60.f);  // destroys and lays the canvases out
    engine::UiDrawList keptList, freshList;
    kept.Build(keptList, 540, 960);
    engine::UiDrawer fresh;
    fresh.Build(freshList, 540, 960);
    EXPECT_FALSE(keptList.vertices.empty());
    EXPECT_EQ(Strip(keptList), Strip(freshList));
  }
}

// Canvases draw by sorting order, ties in hierarchy order, whatever order they were enabled in.
TEST(UiDrawer, CanvasesDrawBySortingOrderThenInHierarchyOrderWhateverTheOrderTheyWereEnabledIn) {
  const std::unique_ptr<engine::Engine> engine = EmptyScene();
  engine::Engine& e = *engine;
  auto canvasWith = [](const char* name, GameObject* parent, int order, Color colour) {
    GameObject* o = parent ? Rect(name, parent, {0, 0}, {540, 960}) : GameObject::Create(name);
    o->AddComponent<ui::Canvas>([&](ui::Canvas& c) {
      c.sortingOrder = order;
      c.overrideSorting = parent != nullptr;
    });
    Rect("image", o, {10, 10}, {100, 100})->AddComponent<ui::Image>([&](ui::Image& i) {
      i.color = colour;
    });
    return o;
  };
  const Color red = Color::Hex(0xFF0000), green = Color::Hex(0x00FF00),
              blue = Color::Hex(0x0000FF), yellow = Color::Hex(0xFFFF00);
  GameObject* a = canvasWith("a", nullptr, 0, red);
  GameObject* b = canvasWith("b", nullptr, 0, green);
  canvasWith("c, under b, sorting of its own", b, 0, blue);
  canvasWith("d, made last, sorted first", nullptr, -1, yellow);
  // Enabled again: the first canvas is now the last the UI system took in.
  a->GetComponent<ui::Canvas>()->SetEnabled(false);
  a->GetComponent<ui::Canvas>()->SetEnabled(true);
  e.Frame(1 / 60.f);
  engine::UiDrawer drawer;
  engine::UiDrawList list;
  drawer.Build(list, 540, 960);
  std::vector<Color> order;
  for (size_t i = 0; i < list.vertices.size(); i += 6) {
    const engine::UiVertex& v = list.vertices[i];
    order.push_back({v.r, v.g, v.b, v.a});
  }
  const std::vector<Color> expected = {yellow, red, green, blue};
  ASSERT_EQ(order.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(order[i].r, expected[i].r) << i;
    EXPECT_EQ(order[i].g, expected[i].g) << i;
    EXPECT_EQ(order[i].b, expected[i].b) << i;
  }
}

}  // namespace
