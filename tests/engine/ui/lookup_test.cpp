// Look-ups: the first widget on or below an object, and screen positions of named UI objects.
#include "ui_test_util.h"

namespace uitest {
namespace {

class LookupTest : public UiTest {};

TEST_F(LookupTest, FirstWidgetSearchesSelfThenDepthFirstIncludingInactive) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {100, 100});
  GameObject* a = MakeRect("A", panel, {0, 0}, {10, 10});
  GameObject* a1 = MakeRect("A1", a, {0, 0}, {10, 10});
  GameObject* b = MakeRect("B", panel, {0, 0}, {10, 10});
  auto* deep = a1->AddComponent<Text>();
  auto* shallowLater = b->AddComponent<Text>();
  auto* bButton = b->AddComponent<Button>();
  EXPECT_EQ(FirstText(panel), deep);  // depth-first: A's subtree before B
  EXPECT_EQ(FirstButton(panel), bButton);
  a->SetActive(false);
  panel->SetActive(false);
  EXPECT_EQ(FirstText(panel), deep);  // inactive objects are searched too
  auto* own = panel->AddComponent<Text>();
  EXPECT_EQ(FirstText(panel), own);  // the object itself comes first
  EXPECT_EQ(FirstImage(panel), nullptr);
  EXPECT_EQ(FirstText(nullptr), nullptr);
  (void)shallowLater;
}

TEST_F(LookupTest, TapPointIsTheCentreOfTheActiveNamedObject) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  GameObject* hidden = MakeRect("StartButton", canvas, {-300, 0}, {100, 100});
  hidden->SetActive(false);
  GameObject* start = MakeRect("StartButton", canvas, {0, -400}, {300, 120});
  start->GetComponent<RectTransform>()->SetPivot({0, 0});
  auto p = TapPointOf("StartButton");
  ASSERT_TRUE(p.has_value());
  // Scale 0.5: the lower left corner sits 200 px below the centre, the centre 75 x 30 px further.
  EXPECT_NEAR(p->x, 270.f + 75.f, 1e-3f);
  EXPECT_NEAR(p->y, 480.f - 200.f + 30.f, 1e-3f);
  EXPECT_FALSE(TapPointOf("Nothing").has_value());
  EXPECT_EQ(FindUIObject("StartButton"), start);
}

TEST_F(LookupTest, TappingThroughTheTapPointClicks) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* o = MakeRect("Play", canvas, {100, 200}, {80, 40});
  o->AddComponent<Image>();
  int clicks = 0;
  o->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Tap(*TapPointOf("Play"));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace uitest
