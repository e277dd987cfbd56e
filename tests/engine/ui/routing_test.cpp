// Pointer routing: which widget takes a press, what passes a press through, what stops it, clicks,
// and presses that go to the game and to scene objects.
#include "engine/core/detail/engine_internals.h"
#include "ui_test_util.h"

namespace uitest {
namespace {

// A component that takes pointer hooks and records them.
class PointerProbe : public Component {
 public:
  int downs = 0, clicks = 0;
  Vec2 lastPosition{0.f};
  bool TakesPointer() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override {
    ++downs;
    lastPosition = e.position;
  }
  void OnPointerClick(const PointerEventData&) override { ++clicks; }
};

class RoutingTest : public UiTest {};

TEST_F(RoutingTest, TopmostCanvasWinsOverHierarchyOrder) {
  int high = 0, low = 0;
  GameObject* top = MakeCanvas("Top", 5);  // created first, so earlier in the hierarchy
  GameObject* bottom = MakeCanvas("Bottom", 1);
  MakeButton("A", top, {0, 0}, {100, 100}, &high);
  MakeButton("B", bottom, {0, 0}, {100, 100}, &low);
  Tap(At({0, 0}));
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 0);

  top->GetComponent<Canvas>()->sortingOrder = 0;
  Tap(At({0, 0}));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 1);
}

TEST_F(RoutingTest, LaterSiblingsAndChildrenAreOnTop) {
  int first = 0, second = 0, child = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton("First", canvas, {0, 0}, {100, 100}, &first);
  Button* second_ = MakeButton("Second", canvas, {20, 0}, {100, 100}, &second);
  MakeButton("Child", &second_->gameObject(), {-60, 40}, {20, 20}, &child);
  Tap(At({0, 0}));     // over both siblings: the later one
  Tap(At({-40, 0}));   // only over the first
  Tap(At({-40, 40}));  // the second's child sticks out over the first and is drawn after it
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(child, 1);

  // Moving the first to the end puts it on top.
  canvas->transform().Find("First")->SetAsLastSibling();
  Tap(At({0, 0}));
  EXPECT_EQ(first, 2);
}

TEST_F(RoutingTest, NonInteractableAndDisabledWidgetsArePassedOver) {
  int below = 0, above = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton("Below", canvas, {0, 0}, {100, 100}, &below);
  Button* top = MakeButton("Above", canvas, {0, 0}, {100, 100}, &above);

  top->interactable = false;
  Tap(At({0, 0}));
  EXPECT_EQ(above, 0);
  EXPECT_EQ(below, 1);

  top->interactable = true;
  top->SetEnabled(false);  // a disabled button component takes no click
  Tap(At({0, 0}));
  EXPECT_EQ(above, 0);
  EXPECT_EQ(below, 2);

  top->SetEnabled(true);
  Tap(At({0, 0}));
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 2);
}

TEST_F(RoutingTest, ADisabledButtonAloneTakesNoClickButStillCoversTheGame) {
  int clicks = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  Button* b = MakeButton("Lonely", canvas, {0, 0}, {100, 100}, &clicks);
  b->SetEnabled(false);
  Down(At({0, 0}));
  EXPECT_TRUE(PressTakenByUI());
  Up(At({0, 0}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(RoutingTest, APanelBackgroundStopsPressesToWhatLiesBelow) {
  int clicks = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton("Under", canvas, {0, 0}, {100, 100}, &clicks);
  GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {300, 300});
  auto* bg = panel->AddComponent<Image>();
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 0);

  bg->raycastTarget = false;  // a graphic that ignores the pointer lets it through
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 1);

  bg->raycastTarget = true;
  panel->SetActive(false);
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 2);
}

TEST_F(RoutingTest, ClickNeedsReleaseOverThePressedWidget) {
  int a = 0, b = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton("A", canvas, {-100, 0}, {100, 100}, &a);
  MakeButton("B", canvas, {100, 0}, {100, 100}, &b);
  Down(At({-100, 0}));
  Move(At({100, 0}));
  Up(At({100, 0}));
  EXPECT_EQ(a + b, 0);

  // Dragging off and back on still clicks.
  Down(At({-100, 0}));
  Move(At({0, 0}));
  Move(At({-90, 10}));
  Up(At({-90, 10}));
  EXPECT_EQ(a, 1);
}

TEST_F(RoutingTest, ChildGraphicsClickTheirButton) {
  int clicks = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  Button* b = MakeButton("Button", canvas, {0, 0}, {100, 40}, &clicks);
  GameObject* label = MakeRect("Text", &b->gameObject(), {0, 0}, {100, 40});
  label->AddComponent<Text>()->text = "OK";
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, ButtonSwitchedOffDuringThePressDoesNotClick) {
  int clicks = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  Button* b = MakeButton("Button", canvas, {0, 0}, {100, 100}, &clicks);
  Down(At({0, 0}));
  EXPECT_TRUE(b->isPressed());
  b->interactable = false;
  Up(At({0, 0}));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b->isPressed());
}

TEST_F(RoutingTest, ListenerThatDestroysItsButtonIsSafe) {
  GameObject* canvas = MakeCanvas("Canvas");
  Button* b = MakeButton("Button", canvas, {0, 0}, {100, 100});
  GameObject* obj = &b->gameObject();
  int calls = 0;
  b->onClick.AddListener([&] {
    ++calls;
    obj->SetActive(false);
    Destroy(obj);
  });
  Tap(At({0, 0}));
  Tap(At({0, 0}));
  EXPECT_EQ(calls, 1);
}

TEST_F(RoutingTest, PointerHooksOnUIObjects) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* o = MakeRect("QX_MoreGameManager", canvas, {0, 0}, {100, 100});
  o->AddComponent<Image>();
  int clicks = 0;
  o->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  auto* probe = o->AddComponent<PointerProbe>();
  Down(At({10, 0}));
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->lastPosition, At({10, 0}));
  Up(At({10, 0}));
  EXPECT_EQ(probe->clicks, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, PressesOutsideTheUIGoToTheGameAndToSceneObjects) {
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton("Button", canvas, {0, 300}, {100, 100});
  GameObject* cube = GameObject::Create("Cube");
  GameObject* face = GameObject::Create("Face", &cube->transform());
  auto* probe = cube->AddComponent<PointerProbe>();
  int picks = 0;
  // A stand-in ray cast: the lower half of the screen hits the cube's child collider.
  UISystem::Get().SetWorldPicker([&](Vec2 p) -> std::optional<WorldHit> {
    ++picks;
    if (p.y < 480.f) return WorldHit{face, Vec3(0, 0, 5)};
    return std::nullopt;
  });

  Down({270, 100});
  EXPECT_FALSE(PressTakenByUI());
  EXPECT_FALSE(PressStartedOnUI());
  EXPECT_EQ(probe->downs, 1);
  Up({270, 110});
  EXPECT_EQ(probe->clicks, 1);

  // A press on the UI never reaches the scene.
  picks = 0;
  Down(At({0, 300}));
  EXPECT_TRUE(PressTakenByUI());
  EXPECT_TRUE(PressStartedOnUI());
  EXPECT_TRUE(PointerOverUI());
  Up(At({0, 300}));
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(probe->downs, 1);

  // Released away from the cube: a press, no click.
  Down({270, 100});
  Up({270, 700});
  EXPECT_EQ(probe->downs, 2);
  EXPECT_EQ(probe->clicks, 1);

  // An inactive handler gets nothing.
  probe->SetEnabled(false);
  Tap({270, 100});
  EXPECT_EQ(probe->downs, 2);
}

TEST_F(RoutingTest, PressAndReleaseInOneFrameClick) {
  int clicks = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton("Button", canvas, {0, 0}, {100, 100}, &clicks);
  engine_.QueueInput({InputEvent::Kind::PointerDown, At({0, 0})});
  engine_.QueueInput({InputEvent::Kind::PointerUp, At({0, 0})});
  engine_.Frame(1.f / 60.f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, DisabledCanvasTakesNoPresses) {
  int clicks = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  MakeButton("Button", canvas, {0, 0}, {100, 100}, &clicks);
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  Tap(At({0, 0}));
  canvas->GetComponent<Canvas>()->SetEnabled(true);
  canvas->GetComponent<Canvas>()->receivesPointer = false;
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 0);
}

TEST_F(RoutingTest, GraphicsLeaveTheRegistryHoweverTheyGo) {
  GameObject* canvas = MakeCanvas("Canvas");
  Button* a = MakeButton("A", canvas, {0, 0}, {100, 100});
  Button* b = MakeButton("B", canvas, {0, 0}, {100, 100});
  MakeButton("C", canvas, {0, 0}, {100, 100});
  ASSERT_EQ(UISystem::Get().graphics().size(), 3u);
  // Deactivated and destroyed while hooks are suspended: no disable hook runs.
  engine::detail::EngineInternals(engine_).SuspendHooks(true);
  a->gameObject().SetActive(false);
  engine::detail::EngineInternals(engine_).DestroyNow(&a->gameObject());
  engine::detail::EngineInternals(engine_).SuspendHooks(false);
  Destroy(b->gameObject().GetComponent<Image>());
  engine_.ProcessDestroys();
  EXPECT_EQ(UISystem::Get().graphics().size(), 1u);
  Tap(At({0, 0}));
}

TEST_F(RoutingTest, DrawOrderFollowsCanvasOrderThenHierarchy) {
  GameObject* a = MakeCanvas("A", 3);
  GameObject* b = MakeCanvas("B", -1);
  auto* ia = MakeRect("a1", a, {0, 0}, {10, 10})->AddComponent<Image>();
  auto* ib = MakeRect("b1", b, {0, 0}, {10, 10})->AddComponent<Image>();
  auto* ib2 = MakeRect("b2", &ib->gameObject(), {0, 0}, {10, 10})->AddComponent<Text>();
  std::vector<Graphic*> order;
  UISystem::Get().GraphicsInDrawOrder(order);
  EXPECT_EQ(order, (std::vector<Graphic*>{ib, ib2, ia}));
}

TEST_F(RoutingTest, TurnedAndScaledWidgetsAreHitWhereTheyShow) {
  int bar = 0, child = 0;
  GameObject* canvas = MakeCanvas("Canvas");
  // A 200 x 20 bar turned a quarter turn stands upright; a child 80 along the bar's own x axis
  // then sits 80 above the pivot.
  Button* b = MakeButton("Bar", canvas, {0, 0}, {200, 20}, &bar);
  b->transform().SetLocalEulerAngles({0, 0, 90});
  MakeButton("Tip", &b->gameObject(), {80, 0}, {10, 10}, &child);
  Tap(At({60, 0}));  // where the bar lay before its turn: nothing
  EXPECT_EQ(bar, 0);
  Tap(At({0, 60}));
  EXPECT_EQ(bar, 1);
  Tap(At({0, 80}));
  EXPECT_EQ(child, 1);
  EXPECT_EQ(bar, 1);
  // Half the size: the bar now reaches 50 up, not 100.
  b->transform().SetLocalScale({0.5f, 0.5f, 1.f});
  Tap(At({0, 70}));
  EXPECT_EQ(bar, 1);
  Tap(At({0, 30}));
  EXPECT_EQ(bar, 2);
  // Turned 45 degrees: a point on the diagonal hits, the unturned rectangle's corner does not.
  b->transform().SetLocalScale({1, 1, 1});
  b->transform().SetLocalEulerAngles({0, 0, 45});
  Tap(At({40, 40}));
  EXPECT_EQ(bar, 3);
  Tap(At({90, -8}));
  EXPECT_EQ(bar, 3);
  auto* rt = b->GetComponent<RectTransform>();
  EXPECT_NEAR(rt->screenRotation(), 45.f, 1e-3f);
  EXPECT_NEAR(rt->screenRect().width, (200.f + 20.f) * std::sqrt(0.5f), 1e-2f);
}

}  // namespace
}  // namespace uitest
