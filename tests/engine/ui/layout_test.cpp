// Layout rectangles: anchor maths, the edge helpers, canvas scaling, and the transforms kept in
// step.
#include <functional>

#include "ui_test_util.h"

namespace uitest {
namespace {

using Edge = RectTransform::Edge;
using Axis = RectTransform::Axis;

// One row of the table that drives the first test: setup changes a fresh rectangle, and the result
// is compared with expected. A row needs to list only what differs from the defaults.
struct LayoutCase {
  // Used both as the trace label on a failure and as the name of the created object.
  const char* name;
  std::function<void(RectTransform&)> setup;
  // x and y give the lower left corner and y grows upwards, so a higher rectangle has a larger y.
  Rect expected;  // screen pixels
};

// The parent is 400 x 300, centred on a 540 x 960 screen at scale 1: x 70..470, y 330..630.
// A new rectangle has centred anchors and pivot, no offset and a 100 x 100 size.
const LayoutCase kCases[] = {
    {"centred",
     [](RectTransform& r) {
       r.SetSizeDelta({100, 50});
     },
     {220, 455, 100, 50}},
    {"lower left corner",
     [](RectTransform& r) {
       r.SetAnchors({0, 0}, {0, 0});
       r.SetPivot({0, 0});
       r.SetAnchoredPosition({10, 20});
       // Anchor and pivot are both the lower left corner, so the offset gives the rectangle's own
       // corner: 70 + 10 = 80 and 330 + 20 = 350.
       r.SetSizeDelta({30, 40});
     },
     {80, 350, 30, 40}},
    {"stretched with negative size delta",
     [](RectTransform& r) {
       r.SetAnchors({0, 0}, {1, 1});
       // With stretched anchors the size delta is added to the parent's size: 400 - 20 = 380 and
       // 300 - 10 = 290. The centred pivot splits the difference, leaving 10 at each side and 5
       // above and below.
       r.SetSizeDelta({-20, -10});
     },
     {80, 335, 380, 290}},
    {"upper right, pivot at the corner",
     [](RectTransform& r) {
       r.SetAnchors({1, 1}, {1, 1});
       r.SetPivot({1, 1});
       // The upper right corner lands on (470 - 5, 630 - 5) = (465, 625), and the rectangle
       // extends left and down from there.
       r.SetAnchoredPosition({-5, -5});
       r.SetSizeDelta({50, 20});
     },
     {415, 605, 50, 20}},
    {"horizontal stretch, bottom pivot",
     [](RectTransform& r) {
       r.SetAnchors({0, 0.5f}, {1, 0.5f});
       r.SetPivot({0.5f, 0});
       r.SetAnchoredPosition({0, 10});
       r.SetSizeDelta({0, 40});
     },
     {70, 490, 400, 40}},
    {"pivot upper left",
     [](RectTransform& r) {
       // The pivot stays on the parent's centre (270, 480), so the rectangle hangs right and down
       // from it: y is 480 - 100 = 380.
       r.SetPivot({0, 1});
     },
     {270, 380, 100, 100}},
    {"inset from bottom",
     [](RectTransform& r) { r.SetInsetAndSizeFromParentEdge(Edge::Bottom, 63, 75); },
     {220, 393, 100, 75}},
    {"inset from top",
     [](RectTransform& r) { r.SetInsetAndSizeFromParentEdge(Edge::Top, 5, 20); },
     {220, 605, 100, 20}},
    {"inset from left, zero width",
     [](RectTransform& r) { r.SetInsetAndSizeFromParentEdge(Edge::Left, 5, 0); },
     {75, 430, 0, 100}},
    {"inset from right",
     [](RectTransform& r) { r.SetInsetAndSizeFromParentEdge(Edge::Right, 10, 50); },
     {410, 430, 50, 100}},
    {"inset with an off-centre pivot",
     [](RectTransform& r) {
       r.SetPivot({0.25f, 0.75f});
       // The inset is measured to the rectangle's edge whatever the pivot: y is 330 + 10 = 340.
       // The untouched axis still follows the pivot: x is 270 - 0.25 * 100 = 245.
       r.SetInsetAndSizeFromParentEdge(Edge::Bottom, 10, 40);
     },
     {245, 340, 100, 40}},
    {"left then top edge: a point near the upper left corner",
     [](RectTransform& r) {
       r.SetInsetAndSizeFromParentEdge(Edge::Left, 5, 0);
       // Each edge call settles one axis and leaves the other alone, so the pair combines: x is 70
       // + 5, y is 630 - 5.
       r.SetInsetAndSizeFromParentEdge(Edge::Top, 5, 0);
     },
     {75, 625, 0, 0}},
    {"size with stretched anchors",
     [](RectTransform& r) {
       r.SetAnchors({0, 0}, {1, 1});
       r.SetSizeDelta({0, 0});
       // The size asked for is the final one, not an addition to the stretch: 600 wide around x
       // 270 starts at -30, outside the parent and the screen.
       r.SetSizeWithCurrentAnchors(Axis::Horizontal, 600);
     },
     {-30, 330, 600, 300}},
    {"size with centred anchors",
     [](RectTransform& r) { r.SetSizeWithCurrentAnchors(Axis::Vertical, 75); },
     {220, 442.5f, 100, 75}},
    {"bottom edge, then moved up by anchored position",
     [](RectTransform& r) {
       r.SetInsetAndSizeFromParentEdge(Edge::Bottom, 63, 75);
       r.SetSizeWithCurrentAnchors(Axis::Horizontal, 225);
       // This replaces the offset the inset had set, but the anchor stays on the bottom edge: the
       // pivot goes to 330 + 350 = 680 and the lower edge to 680 - 37.5 = 642.5.
       r.SetAnchoredPosition({0, 350});
     },
     {157.5f, 642.5f, 225, 75}},
};

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, AnchorsSizeDeltaAndEdgeHelpers) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* parent = MakeRect("Parent", canvas, {0, 0}, {400, 300});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GameObject* o = GameObject::Create(c.name, &parent->transform());
    RectTransform* rt = EnsureRect(o);
    // Runs once the object is under its parent, because the insets and stretched sizes are worked
    // out from the parent's 400 x 300.
    c.setup(*rt);
    Rect r = rt->screenRect();
    EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    // The object's world position is its pivot in screen pixels.
    Vec3 p = o->transform().position();
    Vec2 pivot = rt->pivot();
    EXPECT_NEAR(p.x, r.x + r.width * pivot.x, 1e-3f);
    EXPECT_NEAR(p.y, r.y + r.height * pivot.y, 1e-3f);
  }
}

TEST_F(LayoutTest, EdgeHelpersSetAnchorsAndSizeDelta) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* parent = MakeRect("Parent", canvas, {0, 0}, {800, 600});
  RectTransform* rt = EnsureRect(GameObject::Create("Button", &parent->transform()));
  rt->SetInsetAndSizeFromParentEdge(Edge::Bottom, 63, 75);
  rt->SetSizeWithCurrentAnchors(Axis::Horizontal, 225);
  EXPECT_EQ(rt->anchorMin(), Vec2(0.5f, 0.f));
  EXPECT_EQ(rt->anchorMax(), Vec2(0.5f, 0.f));
  EXPECT_EQ(rt->sizeDelta(), Vec2(225.f, 75.f));
  // The pivot is centred, so its height above the bottom edge is the inset plus half the size: 63
  // + 75 / 2 = 100.5.
  EXPECT_EQ(rt->anchoredPosition(), Vec2(0.f, 100.5f));
  EXPECT_EQ(rt->rect().size(), Vec2(225.f, 75.f));
}

TEST_F(LayoutTest, ChildrenFollowAResizedParent) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* parent = MakeRect("Parent", canvas, {0, 0}, {400, 300});
  RectTransform* child = EnsureRect(GameObject::Create("Child", &parent->transform()));
  child->SetAnchors({1, 1}, {1, 1});
  child->SetSizeDelta({10, 10});
  // Only the parent is touched here. The child's position is then read straight from its
  // transform, so the resize itself has to carry the change down; before it the corner was at
  // (470, 630).
  parent->GetComponent<RectTransform>()->SetSizeDelta({200, 100});
  // Right upper corner of the parent is now (370, 530); the child's transform moved with it.
  EXPECT_NEAR(child->gameObject().transform().position().x, 370.f, 1e-3f);
  EXPECT_NEAR(child->gameObject().transform().position().y, 530.f, 1e-3f);
}

TEST_F(LayoutTest, ScalerMapsReferenceResolutionAndFollowsTheScreen) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1280, 720});
  GameObject* panel = MakeRect("Panel", canvas, {0, 100}, {800, 600});
  auto* rt = panel->GetComponent<RectTransform>();
  // Width decides the scale by default: 540 / 1280 = 0.421875. The canvas is then 1280 units wide
  // and about 2275.6 high, not the reference 720, and the 800 unit panel covers 337.5 pixels.
  const float s = 540.f / 1280.f;
  EXPECT_NEAR(canvas->GetComponent<RectTransform>()->rect().width, 1280.f, 1e-2f);
  EXPECT_NEAR(canvas->GetComponent<RectTransform>()->rect().height, 960.f / s, 1e-2f);
  EXPECT_NEAR(rt->screenRect().width, 800.f * s, 1e-3f);
  EXPECT_NEAR(panel->transform().position().y, 480.f + 100.f * s, 1e-3f);

  Screen::SetSize(1080, 1920);
  engine_.Frame(1.f / 60.f);
  // Twice the screen width doubles the scale to 0.84375, so the panel is 675 pixels wide and its
  // centre lies 84.375 above the middle of the screen.
  const float s2 = 1080.f / 1280.f;
  EXPECT_NEAR(rt->screenRect().width, 800.f * s2, 1e-3f);
  EXPECT_NEAR(panel->transform().position().x, 540.f, 1e-3f);
  EXPECT_NEAR(panel->transform().position().y, 960.f + 100.f * s2, 1e-3f);

  // Matching the height instead scales by the height ratio.
  scaler->SetMatchWidthOrHeight(1.f);
  // 1920 / 720 is about 2.667, giving 1600 pixels. No frame runs after the setter, so the new
  // scale must show at the next read.
  EXPECT_NEAR(rt->screenRect().height, 600.f * 1920.f / 720.f, 1e-2f);
}

TEST_F(LayoutTest, MovingTheTransformMovesTheAnchoredPosition) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* o = MakeRect("Label", canvas, {10, 20}, {50, 50});
  auto* rt = o->GetComponent<RectTransform>();
  o->transform().SetPosition({300.f, 400.f, 0.f});
  // The offset is worked back from the canvas centre (270, 480): 300 - 270 = 30 and 400 - 480 =
  // -80.
  EXPECT_NEAR(rt->anchoredPosition().x, 30.f, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition().y, -80.f, 1e-3f);
  EXPECT_NEAR(rt->screenRect().center().x, 300.f, 1e-3f);
  // A later layout change keeps the moved position.
  rt->SetSizeDelta({20, 20});
  EXPECT_NEAR(o->transform().position().x, 300.f, 1e-3f);
}

TEST_F(LayoutTest, InstantiatedCopyKeepsLayoutAndItsNewPosition) {
  GameObject* tpl = GameObject::CreateTemplate("Popup");
  auto* trt = tpl->AddComponent<RectTransform>();
  trt->SetSizeDelta({40, 30});
  trt->SetAnchoredPosition({5, 5});
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* copy = Instantiate(tpl, &canvas->transform());
  auto* rt = copy->GetComponent<RectTransform>();
  // The template's offset puts the centre at (275, 485); taking off half of 40 x 30 gives (255,
  // 470).
  EXPECT_EQ(rt->screenRect(), (Rect{255, 470, 40, 30}));
  // A position passed in is in screen pixels and wins over the template's own offset of (5, 5).
  GameObject* placed = Instantiate(tpl, Vec3(100, 200, 0), Quat(1, 0, 0, 0), &canvas->transform());
  EXPECT_NEAR(placed->GetComponent<RectTransform>()->screenRect().center().x, 100.f, 1e-3f);
  EXPECT_NEAR(placed->GetComponent<RectTransform>()->screenRect().center().y, 200.f, 1e-3f);
}

TEST_F(LayoutTest, ARectangleAddedToTheParentLaterIsFollowed) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* holder = GameObject::Create("Holder", &canvas->transform());
  RectTransform* child = EnsureRect(GameObject::Create("Child", &holder->transform()));
  child->SetSizeDelta({10, 10});
  // The child was laid out while its holder had no rectangle. From here it must take the new one
  // as its parent and move with it, to 270 + 100 = 370.
  RectTransform* parent = EnsureRect(holder);
  parent->SetAnchoredPosition({100, 0});
  EXPECT_NEAR(child->screenRect().center().x, 370.f, 1e-3f);
  EXPECT_NEAR(child->gameObject().transform().position().x, 370.f, 1e-3f);
}

TEST_F(LayoutTest, DegenerateScalerFallsBackToScaleOne) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  // A zero reference size leaves no usable ratio to scale by; at scale 1 the 10 x 10 box sits at
  // 270 - 5 and 480 - 5.
  scaler->SetReferenceResolution({0, 0});
  GameObject* o = MakeRect("Box", canvas, {0, 0}, {10, 10});
  EXPECT_EQ(o->GetComponent<RectTransform>()->screenRect(), (Rect{265, 475, 10, 10}));
}

}  // namespace
}  // namespace uitest
