// The simulated native-ad panel and the pop-out panel: sizes with the defaults on both axes, the
// first show from the template, a second show once open, the default text again, requests during
// the opposite animation, the toggle, and the pop-out panel's own label and interruption rule.
#include <gtest/gtest.h>

#include "adkit/native_test_manager.h"
#include "adkit/pop_out_controller.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

using adkit::NativeTestManager;
using adkit::PopOutController;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// Sixty frames make up the one second an animation takes. The tests mostly run 61 to be past its
// end.
constexpr float kDt = 1.f / 60.f;

// A canvas template holding a panel with a default NativeTestManager (horizontal unless told),
// a straight opening curve and the text "默认文字".
GameObject* PanelTemplate(bool vertical) {
  GameObject* root = GameObject::CreateTemplate("QXTestCanvas");
  root->AddComponent<ui::Canvas>();
  GameObject* panel = GameObject::Create("Panel", &root->transform());
  // The panel needs its rect before the component is added, because the callback below hands it
  // over.
  ui::RectTransform* rect = ui::EnsureRect(panel);
  GameObject* label = GameObject::Create("Info", &panel->transform());
  ui::Text* text = label->AddComponent<ui::Text>([](ui::Text& t) { t.text = "默认文字"; });
  // The callback fills in the references and the curve while the component is being added, so they
  // are there before it first animates.
  panel->AddComponent<NativeTestManager>([&](NativeTestManager& m) {
    m._rect = rect;
    m._infoText = text;
    // With a straight curve the size can be worked out for any frame: after n frames of opening it
    // is 5 + 87.5 * n / 60.
    m.OpenCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    if (vertical) m._popOutDirection = NativeTestManager::popDir::Vertical;
  });
  return root;
}

// Starts in an empty first scene with no template registered, so each test chooses whether and how
// a panel can be made.
class PanelTest : public ::testing::Test {
 protected:
  PanelTest() : engine_(engine::EngineConfig::InMemory()) {
    engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine_.scenes().LoadNow(0);
  }
  void UseTemplate(bool vertical = false) {
    // Registers a builder and not a finished object; the direction is captured by value because
    // the builder runs later.
    engine_.resources().RegisterTemplate("QXTestCanvas",
                                         [vertical] { return PanelTemplate(vertical); });
  }
  void Frames(int n) { engine_.Run(n, kDt); }
  static Vec2 Size(const NativeTestManager& m) { return m._rect->sizeDelta(); }
  static std::string Text(const NativeTestManager& m) { return m._infoText->text; }
  engine::Engine engine_;
};

TEST_F(PanelTest, FirstShowMakesThePanelFromTheTemplateAndOpensIt) {
  UseTemplate();
  NativeTestManager::ShowTestNative("第一条");
  // Nothing placed a panel in the scene, so this one was made by the show request itself.
  NativeTestManager* panel = NativeTestManager::instance.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->gameObject().scene(), engine::kPersistentScene);
  // The template's text is saved before the first message replaces it, which is what allows it to
  // come back later.
  EXPECT_EQ(panel->_defaultInfo, "默认文字");
  EXPECT_EQ(Text(*panel), "第一条");
  EXPECT_TRUE(panel->PanelInOpenAnimal);
  Frames(1);
  // About 6.46: the closed size 5 plus a sixtieth of the 87.5 between closed and open.
  EXPECT_NEAR(Size(*panel).x, 5.f + 87.5f * kDt, 1e-3f) << "one frame along the curve";
  EXPECT_FLOAT_EQ(Size(*panel).y, 300.f);
  Frames(60);
  EXPECT_TRUE(panel->_openPanel);
  EXPECT_FALSE(panel->PanelInAnimal());
  // 5 + 87.5 = 92.5 along the moving axis, while the other axis stays at 300.
  EXPECT_EQ(Size(*panel), Vec2(92.5f, 300.f));

  // Once open, a second show only replaces the text; the default text comes back without one.
  NativeTestManager::ShowTestNative("第二条");
  EXPECT_EQ(Text(*panel), "第二条");
  EXPECT_FALSE(panel->PanelInOpenAnimal);
  NativeTestManager::ShowTestNative();
  EXPECT_EQ(Text(*panel), "默认文字");
  // A few frames for any unwanted animation to show itself as a changed size.
  Frames(3);
  EXPECT_EQ(Size(*panel), Vec2(92.5f, 300.f));

  panel->ClosePanel();
  // The open mark is cleared by the end of the closing, so the whole animation has to run first.
  Frames(61);
  EXPECT_FALSE(panel->_openPanel);
  EXPECT_EQ(Size(*panel), Vec2(5.f, 300.f));
  // The panel outlives scene loads.
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_EQ(NativeTestManager::instance.get(), panel);
}

TEST_F(PanelTest, AVerticalPanelKeepsItsWidthAndAnimatesItsHeight) {
  UseTemplate(true);
  NativeTestManager::ShowTestNative("竖");
  NativeTestManager* panel = NativeTestManager::instance.get();
  Frames(61);
  EXPECT_EQ(Size(*panel), Vec2(300.f, 92.5f));
  // The panel is open and idle, so the toggle chooses closing.
  panel->ChangePanelState();
  Frames(61);
  EXPECT_EQ(Size(*panel), Vec2(300.f, 5.f));
}

TEST_F(PanelTest, ACloseHalfwayThroughTheOpeningLeavesThePanelHalfOpen) {
  UseTemplate();
  NativeTestManager::ShowTestNative("半");
  NativeTestManager* panel = NativeTestManager::instance.get();
  // Half a second, so the width is 5 + 43.75 = 48.75.
  Frames(30);
  const Vec2 half = Size(*panel);
  EXPECT_NEAR(half.x, 5.f + 87.5f * 0.5f, 0.01f);
  // The panel is not marked open until an opening finishes. The close therefore stops the running
  // opening but finds nothing open to close.
  panel->ClosePanel();
  Frames(60);
  EXPECT_EQ(Size(*panel), half) << "stopped where it stood, and no closing started";
  EXPECT_FALSE(panel->_openPanel);
  EXPECT_TRUE(panel->PanelInOpenAnimal) << "the stopped task's flag stays set";
  panel->ChangePanelState();
  Frames(5);
  EXPECT_EQ(Size(*panel), half) << "the toggle does nothing while a flag is set";
  // An open request runs a whole opening again, from the closed end of the curve.
  panel->OpenPanel();
  Frames(1);
  EXPECT_NEAR(Size(*panel).x, 5.f + 87.5f * kDt, 1e-3f);
  Frames(60);
  EXPECT_TRUE(panel->_openPanel);
  EXPECT_FALSE(panel->PanelInAnimal());
}

TEST_F(PanelTest, AnOpenHalfwayThroughTheClosingStopsItAndShowsTheNewText) {
  UseTemplate();
  NativeTestManager::ShowTestNative("开");
  NativeTestManager* panel = NativeTestManager::instance.get();
  Frames(61);
  panel->ClosePanel();
  // Half of the closing; the panel counts as open until the closing ends.
  Frames(30);
  const Vec2 partly = Size(*panel);
  // Stops the closing and sets the text. Because the panel is still marked open, no opening starts
  // and the width stays where it was.
  panel->OpenPanel("新的");
  Frames(30);
  EXPECT_EQ(Text(*panel), "新的");
  EXPECT_EQ(Size(*panel), partly) << "the panel, still marked open, does not reopen";
  EXPECT_TRUE(panel->_openPanel);
  // The next close runs a whole closing from the open end.
  panel->ClosePanel();
  Frames(1);
  EXPECT_NEAR(Size(*panel).x, 5.f + 87.5f * (1.f - kDt), 1e-3f);
  Frames(60);
  EXPECT_EQ(Size(*panel), Vec2(5.f, 300.f));
}

TEST_F(PanelTest, ASecondOpenWhileOpeningRunsBesideTheFirstAndEndsOpen) {
  UseTemplate();
  NativeTestManager::ShowTestNative("一");
  NativeTestManager* panel = NativeTestManager::instance.get();
  Frames(20);
  // The first opening is a third done and is not stopped. It ends around frame 60 and the second
  // around frame 80, so the 70 frames below cover both.
  panel->OpenPanel("二");
  Frames(70);
  EXPECT_TRUE(panel->_openPanel);
  EXPECT_FALSE(panel->PanelInAnimal());
  // Both openings end on the same size, so the order in which they write it on their last frames
  // does not matter.
  EXPECT_EQ(Size(*panel), Vec2(92.5f, 300.f));
  EXPECT_EQ(Text(*panel), "二");
}

TEST_F(PanelTest, ALaterPanelIsNotRegisteredAndAMissingTemplateShowsNothing) {
  engine::LogCapture log;
  // No template is registered yet. The request only warns, and the same call works once one
  // exists.
  NativeTestManager::ShowTestNative("无");
  EXPECT_FALSE(NativeTestManager::instance);
  EXPECT_TRUE(log.Has("W NativeTestManager: the template QXTestCanvas is missing"));

  UseTemplate();
  NativeTestManager::ShowTestNative("有");
  NativeTestManager* first = NativeTestManager::instance.get();
  ASSERT_NE(first, nullptr);
  // Makes a second panel without going through ShowTestNative, which would have reused the first.
  GameObject* again = engine::Instantiate(engine::Resources::LoadTemplate("QXTestCanvas"));
  Frames(1);
  EXPECT_EQ(NativeTestManager::instance.get(), first);
  EXPECT_NE(again->GetComponentInChildren<NativeTestManager>(), first);
  EXPECT_NE(engine::GameObject::Find("QXTestCanvas"), nullptr) << "the newcomer is not removed";
}

TEST_F(PanelTest, ATemplateWithoutAPanelLeavesNothingToShow) {
  // The template exists but has no NativeTestManager in it, a different failure from a missing
  // template and one with its own warning.
  engine_.resources().RegisterTemplate("QXTestCanvas",
                                       [] { return GameObject::CreateTemplate("QXTestCanvas"); });
  engine::LogCapture log;
  NativeTestManager::ShowTestNative("空");
  EXPECT_FALSE(NativeTestManager::instance);
  EXPECT_TRUE(log.Has("W NativeTestManager: the template QXTestCanvas carries no panel"));
}

// ----- The pop-out panel -----

class PopOutTest : public PanelTest {
 protected:
  // Builds a panel directly in the scene. The caller must run a frame before checking it, since
  // the sizes and label are set at its start.
  PopOutController* Place(PopOutController::popDir direction, float startWidth = 40.f) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    GameObject* panel = GameObject::Create("PopOut", &canvas->transform());
    // The start width becomes the closed size on either axis. The height 77 is replaced, so
    // finding it later would mean the start never set the size.
    ui::EnsureRect(panel)->SetSizeDelta({startWidth, 77.f});
    GameObject* label = GameObject::Create("Label", &canvas->transform());
    // A placeholder that is neither "<" nor ">", so a correct label must have been written by the
    // panel.
    ui::Text* text = label->AddComponent<ui::Text>([](ui::Text& t) { t.text = "?"; });
    return panel->AddComponent<PopOutController>([&](PopOutController& p) {
      p.Btn_text = text;
      p._popOutDirection = direction;
      p.OpenCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    });
  }
  static Vec2 Size(const PopOutController& p) { return p._rect->sizeDelta(); }
  static std::string Label(const PopOutController& p) { return p.Btn_text->text; }
};

TEST_F(PopOutTest, SizesAndLabelOnBothAxes) {
  struct Case {
    PopOutController::popDir direction;
    Vec2 closed, open;
  };
  const Case cases[] = {
      {PopOutController::popDir::Horizontal, {40.f, 300.f}, {127.5f, 300.f}},
      {PopOutController::popDir::Vertical, {300.f, 40.f}, {300.f, 127.5f}},
  };
  for (const Case& c : cases) {
    PopOutController* p = Place(c.direction);
    Frames(1);
    EXPECT_FLOAT_EQ(p->initSize, 40.f) << "the width at start, whatever the axis";
    EXPECT_EQ(Size(*p), c.closed);
    EXPECT_EQ(Label(*p), "<");
    p->ChangePanelState();
    Frames(61);
    EXPECT_EQ(Size(*p), c.open);
    EXPECT_EQ(Label(*p), ">");
    p->ChangePanelState();
    Frames(61);
    EXPECT_EQ(Size(*p), c.closed);
    EXPECT_EQ(Label(*p), "<");
    // Destroys the canvas, and with it the panel and its label, before the next case builds its
    // own.
    engine::Destroy(&p->gameObject().transform().parent()->gameObject());
    Frames(1);
  }
}

TEST_F(PopOutTest, ClosingAClosedPanelRunsAWholeClosing) {
  PopOutController* p = Place(PopOutController::popDir::Horizontal);
  Frames(1);
  // ClosePanel does not ask whether the panel is open. It plays from the open end, so the first
  // frame shows about 126.04 instead of 40.
  p->ClosePanel();
  Frames(1);
  EXPECT_NEAR(Size(*p).x, 40.f + 87.5f * (1.f - kDt), 1e-3f) << "jumps to near the open size";
  Frames(60);
  EXPECT_EQ(Size(*p), Vec2(40.f, 300.f));
  EXPECT_FALSE(p->PanelInAnimal());
}

TEST_F(PopOutTest, ACloseHalfwayThroughTheOpeningClosesAtOnceAndTheToggleStaysDeaf) {
  PopOutController* p = Place(PopOutController::popDir::Horizontal);
  Frames(1);
  p->ChangePanelState();
  Frames(30);
  p->ChangePanelState();  // pressed during the animation: ignored
  Frames(1);
  // 31 frames into the opening: 40 + 87.5 * 31 / 60, about 85.21, so the ignored press cost it
  // nothing.
  EXPECT_NEAR(Size(*p).x, 40.f + 87.5f * 31.f * kDt, 1e-2f) << "still opening";
  // Called directly, the close gets past the check that stopped the toggle. It ends the opening
  // and starts closing from the open end, where the native panel would only have stopped.
  p->ClosePanel();
  Frames(1);
  EXPECT_NEAR(Size(*p).x, 40.f + 87.5f * (1.f - kDt), 1e-3f) << "the closing starts at once";
  Frames(60);
  EXPECT_EQ(Size(*p), Vec2(40.f, 300.f));
  EXPECT_EQ(Label(*p), "<");
  EXPECT_TRUE(p->PanelInOpenAnimal) << "the stopped opening's flag stays set";
  // The flag left by the stopped opening makes the toggle think an animation is still running.
  p->ChangePanelState();
  Frames(61);
  EXPECT_EQ(Size(*p), Vec2(40.f, 300.f)) << "so the toggle does nothing";
  // Only an opening that runs to its end clears it.
  p->OpenPanel("ignored");
  Frames(61);
  EXPECT_EQ(Size(*p), Vec2(127.5f, 300.f));
  EXPECT_FALSE(p->PanelInAnimal());
  // With the flag cleared the toggle responds again, and the closing label shows that it really
  // closed.
  p->ChangePanelState();
  Frames(61);
  EXPECT_EQ(Label(*p), "<");
}

}  // namespace
