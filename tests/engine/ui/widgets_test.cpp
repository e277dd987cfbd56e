// Widget state and listener lists: value changes from code and from presses, listeners that run
// only on a change, persistent listeners across template copies, and failing listeners.
#include <stdexcept>

#include "engine/core/log.h"
#include "ui_test_util.h"

namespace uitest {
namespace {

// Records calls made by name.
class Recorder : public Component {
 public:
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Value(const std::string& v) { calls.push_back("Value:" + v); }
  const ReceiverTable& receivers() const override {
    static const ReceiverTable t =
        ReceiverTable::Of<Recorder>({{"Hit", &Recorder::Hit}, {"Value", &Recorder::Value}});
    return t;
  }
};

// Adds a runtime listener to `button` each time its operation "Wire" is called.
class Wirer : public Component {
 public:
  Button* button = nullptr;
  std::string* order = nullptr;
  void Wire() {
    *order += "P";
    button->onClick.AddListener([o = order] { *o += "R"; });
  }
  const ReceiverTable& receivers() const override {
    static const ReceiverTable t = ReceiverTable::Of<Wirer>({{"Wire", &Wirer::Wire}});
    return t;
  }
};

class WidgetsTest : public UiTest {
 protected:
  GameObject* canvas_ = MakeCanvas("Canvas");
};

// A painted picture is painted when first asked for (at its size, whatever the painter gives),
// gives its pixels' memory back when released once the renderer holds them, and is painted
// again if asked afterwards; pixels given with the picture stay.
TEST(Sprite, APaintedPictureLetsGoOfItsPixelsWhenReleased) {
  int calls = 0;
  Sprite painted;
  painted.width = 2, painted.height = 2;
  painted.paint = [&] {
    ++calls;
    return std::vector<uint8_t>(9, 200);  // short of 2 x 2 x 4: padded
  };
  EXPECT_TRUE(painted.HasPixels());
  EXPECT_EQ(painted.paintedBytes(), 0u);
  ASSERT_EQ(painted.Pixels().size(), 16u);
  EXPECT_EQ(painted.Pixels()[8], 200);
  EXPECT_EQ(painted.Pixels()[15], 0);
  EXPECT_GE(painted.paintedBytes(), 16u);
  EXPECT_EQ(calls, 1);
  painted.ReleasePainted();
  EXPECT_EQ(painted.paintedBytes(), 0u);
  EXPECT_EQ(painted.Pixels().size(), 16u);
  EXPECT_EQ(calls, 2);
  Sprite given;
  given.width = given.height = 1;
  given.rgba = {1, 2, 3, 4};
  given.ReleasePainted();
  EXPECT_EQ(given.Pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(WidgetsTest, ToggleListenersFireOnChangeOnly) {
  GameObject* o = MakeRect("Toggle", canvas_, {0, 0}, {100, 100});
  o->AddComponent<Image>();
  auto* t = o->AddComponent<Toggle>();
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });

  t->SetIsOn(true);  // already on
  EXPECT_TRUE(seen.empty());
  t->SetIsOn(false);
  t->SetIsOn(false);
  t->SetIsOnWithoutNotify(true);
  EXPECT_EQ(seen, (std::vector<bool>{false}));
  EXPECT_TRUE(t->isOn());

  Tap(At({0, 0}));  // a click flips it, as setting it from code would
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  EXPECT_FALSE(t->isOn());
}

TEST_F(WidgetsTest, ToggleShowsItsCheckMark) {
  GameObject* o = MakeRect("Toggle", canvas_, {0, 0}, {100, 100});
  auto* mark = MakeRect("Checkmark", o, {0, 0}, {20, 20})->AddComponent<Image>();
  auto* t = o->AddComponent<Toggle>([&](Toggle& tg) { tg.graphic = mark; });
  EXPECT_TRUE(mark->enabled());
  t->SetIsOn(false);
  EXPECT_FALSE(mark->enabled());
}

TEST_F(WidgetsTest, SliderClampsRoundsAndNotifiesOnChangeOnly) {
  auto* s = MakeRect("Slider", canvas_, {0, 0}, {200, 20})->AddComponent<Slider>();
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  s->SetMaxValue(10);
  s->SetValue(7.5f);
  s->SetValue(7.5f);
  s->SetValue(42.f);  // clamped to the maximum
  s->SetValue(std::nanf(""));
  EXPECT_EQ(seen, (std::vector<float>{7.5f, 10.f}));

  s->SetWholeNumbers(true);
  s->SetValue(6.4f);
  EXPECT_EQ(s->value(), 6.f);
  s->SetValueWithoutNotify(3.f);
  EXPECT_EQ(seen, (std::vector<float>{7.5f, 10.f, 6.f}));
  EXPECT_EQ(s->value(), 3.f);

  // Narrowing the range clamps the value and tells the listeners.
  s->SetMaxValue(2.f);
  EXPECT_EQ(s->value(), 2.f);
  EXPECT_EQ(seen.back(), 2.f);
}

TEST_F(WidgetsTest, SliderFollowsPressAndDragAndMovesItsFill) {
  GameObject* o = MakeRect("Slider", canvas_, {0, 0}, {200, 20});
  o->AddComponent<Image>();
  GameObject* area = MakeRect("Fill Area", o, {0, 0}, {0, 0});
  area->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
  auto* fill = MakeRect("Fill", area, {0, 0}, {0, 0})->GetComponent<RectTransform>();
  auto* s = o->AddComponent<Slider>([&](Slider& sl) { sl.fillRect = fill; });
  s->SetMaxValue(10);
  int changes = 0;
  s->onValueChanged.AddListener([&](float) { ++changes; });

  Down(At({-50, 0}));  // a quarter along
  EXPECT_NEAR(s->value(), 2.5f, 1e-4f);
  Move(At({50, 0}));
  EXPECT_NEAR(s->value(), 7.5f, 1e-4f);
  Up(At({50, 0}));
  EXPECT_EQ(changes, 2);
  EXPECT_NEAR(fill->screenRect().width, 150.f, 1e-3f);

  s->interactable = false;
  Down(At({-90, 0}));
  Up(At({-90, 0}));
  EXPECT_NEAR(s->value(), 7.5f, 1e-4f);
}

TEST_F(WidgetsTest, ListenersRunInOrderAndCanBeRemoved) {
  auto* b = MakeButton("Button", canvas_, {0, 0}, {100, 100});
  std::string order;
  auto first = b->onClick.AddListener([&] { order += "1"; });
  b->onClick.AddListener([&] { order += "2"; });
  b->onClick.AddListener([&] { order += "3"; });
  b->onClick.Invoke();
  b->onClick.RemoveListener(first);
  b->onClick.Invoke();
  b->onClick.RemoveAllListeners();
  b->onClick.Invoke();
  EXPECT_EQ(order, "12323");
}

TEST_F(WidgetsTest, ListenersChangedDuringAClickCountFromTheNextClick) {
  auto* b = MakeButton("Button", canvas_, {0, 0}, {100, 100});
  std::string order;
  // A persistent listener that adds a runtime one, and a runtime one that removes the next.
  auto* wirer = GameObject::Create("Wirer")->AddComponent<Wirer>();
  wirer->button = b;
  wirer->order = &order;
  ASSERT_TRUE(b->onClick.AddPersistentListener(wirer, "Wire"));
  ListenerId second = 0;
  b->onClick.AddListener([&] {
    order += "1";
    b->onClick.RemoveListener(second);
  });
  second = b->onClick.AddListener([&] { order += "2"; });
  b->onClick.Invoke();
  EXPECT_EQ(order, "P12");  // the added listener waits, the removed one still ran
  order.clear();
  b->onClick.Invoke();
  EXPECT_EQ(order, "P1R");
}

TEST_F(WidgetsTest, MemberListenersSkipDestroyedTargets) {
  auto* b = MakeButton("Button", canvas_, {0, 0}, {100, 100});
  auto* rec = GameObject::Create("Target")->AddComponent<Recorder>();
  b->onClick.AddListener(rec, &Recorder::Hit);
  b->onClick.Invoke();
  EXPECT_EQ(rec->calls.size(), 1u);
  b->onClick.RemoveListener(rec, &Recorder::Hit);
  b->onClick.Invoke();
  EXPECT_EQ(rec->calls.size(), 1u);

  // A value event can call a method that does not take the value.
  auto* t = MakeRect("Toggle", canvas_, {0, 0}, {10, 10})->AddComponent<Toggle>();
  t->onValueChanged.AddListener(rec, &Recorder::Hit);
  t->SetIsOn(false);
  EXPECT_EQ(rec->calls.size(), 2u);

  b->onClick.AddListener(rec, &Recorder::Hit);
  Destroy(&rec->gameObject());
  engine_.ProcessDestroys();
  b->onClick.Invoke();  // the destroyed target is skipped without a crash
}

TEST_F(WidgetsTest, AFailingListenerIsLoggedAndTheOthersRun) {
  LogCapture log;
  auto* b = MakeButton("Button", canvas_, {0, 0}, {100, 100});
  int after = 0;
  b->onClick.AddListener([] { throw std::runtime_error("boom"); });
  b->onClick.AddListener([&] { ++after; });
  b->onClick.Invoke();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(log.Count("boom"), 1);
}

TEST_F(WidgetsTest, PersistentListenersFollowTemplateCopies) {
  // A template: a button whose click calls an operation of a component inside the template.
  GameObject* tpl = GameObject::CreateTemplate("Dialog");
  EnsureRect(tpl);
  auto* rec = tpl->AddComponent<Recorder>();
  GameObject* btnObj = GameObject::Create("OK", &tpl->transform());
  EnsureRect(btnObj);
  btnObj->AddComponent<Image>();
  auto* btn = btnObj->AddComponent<Button>();
  btn->onClick.AddPersistentListener(rec, "Hit");
  btn->onClick.AddListener([] { ADD_FAILURE() << "runtime listeners are not copied"; });
  auto* toggle = btnObj->AddComponent<Toggle>();
  toggle->onValueChanged.AddPersistentListener(rec, "Value");

  GameObject* copy = Instantiate(tpl, &canvas_->transform());
  auto* copyRec = copy->GetComponent<Recorder>();
  auto* copyBtn = copy->transform().Find("OK")->gameObject().GetComponent<Button>();
  copyBtn->onClick.Invoke();
  copy->transform().Find("OK")->gameObject().GetComponent<Toggle>()->SetIsOn(false);
  EXPECT_EQ(copyRec->calls, (std::vector<std::string>{"Hit", "Value:false"}));
  EXPECT_TRUE(rec->calls.empty());
}

TEST_F(WidgetsTest, APersistentListenerNamingAnUndeclaredOperationIsRefusedWhenAdded) {
  LogCapture log;
  auto* b = MakeButton("Button", canvas_, {0, 0}, {100, 100});
  auto* rec = GameObject::Create("Target")->AddComponent<Recorder>();
  EXPECT_FALSE(b->onClick.AddPersistentListener(rec, "Nope"));
  EXPECT_EQ(log.Count("UI listener refused: Recorder on Target declares no operation Nope"), 1);
  EXPECT_TRUE(b->onClick.AddPersistentListener(rec, "Value", std::string("fixed")));
  EXPECT_EQ(b->onClick.persistentListenerCount(), 1u);
  // Clicking runs the declared listener only and reports nothing more.
  b->onClick.Invoke();
  b->onClick.Invoke();
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Value:fixed", "Value:fixed"}));
  EXPECT_EQ(log.Count("declares no operation"), 1);
}

TEST_F(WidgetsTest, FillAmountIsClamped) {
  auto* img = MakeRect("Bar", canvas_, {0, 0}, {100, 10})->AddComponent<Image>();
  EXPECT_EQ(img->fillAmount(), 1.f);
  img->SetFillAmount(1.7f);
  EXPECT_EQ(img->fillAmount(), 1.f);
  img->SetFillAmount(-0.2f);
  EXPECT_EQ(img->fillAmount(), 0.f);
  img->SetFillAmount(std::nanf(""));
  EXPECT_EQ(img->fillAmount(), 0.f);
  img->SetFillAmount(0.25f);
  EXPECT_EQ(img->fillAmount(), 0.25f);
}

TEST_F(WidgetsTest, ButtonClickFromCodeRespectsInteractableAndEnabled) {
  int clicks = 0;
  auto* b = MakeButton("Button", canvas_, {0, 0}, {100, 100}, &clicks);
  EXPECT_TRUE(b->Click());
  b->interactable = false;
  EXPECT_FALSE(b->Click());
  b->interactable = true;
  b->SetEnabled(false);
  EXPECT_FALSE(b->Click());
  b->SetEnabled(true);
  b->gameObject().SendMessage("Click");
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace uitest
