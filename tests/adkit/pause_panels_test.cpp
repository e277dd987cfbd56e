// The notice overlay and the timed tip: the editor-time build, the health notice's schedule, a
// tip's delayed button, the pause panel's freeze and button lock, the call-back tips, and the
// scene-built timed tip with its countdown and confirm action.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adkit/qx_pause_panel_controller.h"
#include "adkit/tip_timer.h"
#include "analytics/analytic_manager.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "overlay_test_support.h"

using namespace engine;
using adkit::QX_PausePanelManager;
using ::testing::ElementsAre;

namespace {

// Records the call-backs a tip delivers to its object.
class CallBackProbe : public Component {
 public:
  std::vector<std::string> values;
  void OnTip(const std::string& v) { values.push_back(v); }
  // The tip knows its target method only by the string "OnTip", so the probe has to list the
  // method under that name here. The table is a function-local static, built on first use and
  // shared by all probes.
  const ReceiverTable& receivers() const override {
    static const ReceiverTable t =
        ReceiverTable::Of<CallBackProbe>({{"OnTip", &CallBackProbe::OnTip}});
    return t;
  }
};

// Records the host methods of the "ad_request" events the facade receives.
class AdRequestRecorder : public Brindlewood::Analytics::IAnalyticsInterface {
 public:
  using Value = Brindlewood::Analytics::AnalyticsValue;
  // Init comes first because the registration goes through pInstance. The facade is handed this
  // object's own pointer, so the destructor has to take the registration back under the same name.
  AdRequestRecorder() {
    Brindlewood::Analytics::AnalyticManager::Init();
    Brindlewood::Analytics::AnalyticManager::pInstance()->AddAnalyticsSystem("ads", this);
  }
  ~AdRequestRecorder() override {
    Brindlewood::Analytics::AnalyticManager::pInstance()->RemoveAnalyticsSystem("ads", this);
  }
  std::string pName() const override { return "ads"; }
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::string&, int32_t) override {}
  void LogEvent(const std::string&, const std::string&, double) override {}
  void LogEvent(const std::string&, const std::string&, int64_t) override {}
  // The request's host method travels as the first value of the list. The empty check keeps
  // list[0] valid, and events with other names are dropped.
  void LogEvent(const std::string& e, const std::vector<Value>& list) override {
    if (e == "ad_request" && !list.empty()) methods.push_back(list[0].ToString());
  }
  std::vector<std::string> methods;
};

class PausePanelsTest : public ::testing::Test {
 protected:
  // The build list stores a lambda, not a built scene: Build runs at load time and reads timed_ as
  // it stands then.
  PausePanelsTest() {
    overlaytest::ResetKitState();
    engine_.scenes().SetBuildList({{"scene", [this] { Build(); }}});
  }
  // This body runs before the members are destroyed, so the bridge and the class-wide pointers are
  // cleared while the engine still exists.
  ~PausePanelsTest() override {
    SetBridge(nullptr);
    overlaytest::ResetKitState();
  }
  // The canvas and the scaler are added before the manager because Reset, called on the finished
  // component, configures them and builds both panels as the editor would.
  void Build() {
    GameObject* o = GameObject::Create("Notices");
    o->AddComponent<ui::Canvas>();
    o->AddComponent<ui::CanvasScaler>();
    o->AddComponent<QX_PausePanelManager>([this](QX_PausePanelManager& m) {
       m.定时提示 = timed_;
       // A single picture leaves no choice, so the pause panel's sprite can be checked by name.
       m.宣传图 = {ui::MakeSprite("promo")};
     })->Reset();
  }
  // timed_ must be set before LoadNow, which calls Build. With the default false the health notice
  // stays out of tests that step through time for other reasons.
  void Load(bool timed = false) {
    timed_ = timed;
    engine_.scenes().LoadNow(0);
    engine_.Frame(kDt);
  }
  QX_PausePanelManager& manager() { return *QX_PausePanelManager::instance; }
  GameObject& tip() { return *manager().TipPanel; }
  GameObject& pause() { return *manager().PausePanel; }
  // The button is looked up anew on each call, and the result is dereferenced without a check, so
  // a scene must have been loaded first.
  ui::Button& tipButton() { return *ui::FirstButton(&tip()); }
  ui::Button& pauseButton() { return *ui::FirstButton(&pause()); }
  // Turns seconds into whole frames. Adding 0.5 rounds to the nearest, so a product that lands
  // just under a whole number does not lose a frame: 1.9 s gives 114 frames and 0.2 s gives 12.
  // Frames advance real time even when the time scale is 0.
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) engine_.Frame(kDt);
  }

  static constexpr float kDt = 1.f / 60.f;
  bool timed_ = false;
  Engine engine_{EngineConfig::InMemory()};
};

TEST_F(PausePanelsTest, TheEditorStepBuildsBothPanels) {
  Load();
  QX_PausePanelManager& m = manager();
  EXPECT_EQ(m.gameObject().name(), "QX_PausePanelManager");
  // 32767 is the largest signed 16-bit value, which puts the notices at the top of that range.
  EXPECT_EQ(m.GetComponent<ui::Canvas>()->sortingOrder, 32767);
  auto* scaler = m.GetComponent<ui::CanvasScaler>();
  EXPECT_EQ(scaler->uiScaleMode(), ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referenceResolution(), Vec2(1280, 720));
  EXPECT_EQ(tip().name(), "TipPanel");
  EXPECT_EQ(ui::EnsureRect(&tip())->rect().size(), Vec2(800, 600));
  EXPECT_EQ(m.TipPanelText->text, "记得修改一下这个的尺寸");
  EXPECT_EQ(m.TipPanelText->rectTransform()->rect().size(), Vec2(600, 300));
  EXPECT_EQ(m.TipPanelText->rectTransform()->anchoredPosition(), Vec2(0, 50));
  EXPECT_EQ(ui::FirstText(&tipButton().gameObject())->text, "好的");
  EXPECT_EQ(ui::FirstText(&tipButton().gameObject())->fontSize, 45);
  EXPECT_EQ(tipButton().GetComponent<ui::RectTransform>()->rect().size(), Vec2(225, 75));
  EXPECT_EQ(pause().name(), "QX_PausePanel");
  EXPECT_NE(pause().GetComponent<adkit::QX_PausePanelController>(), nullptr);
  // Compared with the canvas's own rectangle instead of fixed numbers, because the pause panel has
  // to cover the whole canvas at whatever size it has.
  EXPECT_EQ(ui::EnsureRect(&pause())->rect().size(),
            m.GetComponent<ui::RectTransform>()->rect().size());
  EXPECT_EQ(ui::FirstText(&pauseButton().gameObject())->text, "继续游戏");
  EXPECT_EQ(pauseButton().GetComponent<ui::RectTransform>()->anchoredPosition(), Vec2(0, 350));
  EXPECT_FALSE(tip().activeSelf());
  EXPECT_FALSE(pause().activeSelf());
}

TEST_F(PausePanelsTest, TheHealthNoticeOpensAt45SecondsThenEvery30) {
  Load(true);
  std::vector<int> shownAt;
  // 110 s of frames takes in the openings at 45, 75 and 105 s and stops before the next one would
  // be due at 135 s.
  for (int frame = 1; frame <= 60 * 110; ++frame) {
    engine_.Frame(kDt);
    if (tip().activeSelf()) {
      // Rounds to the nearest second, so an opening seen a frame late, say at 45.02 s, still
      // counts as 45.
      shownAt.push_back(static_cast<int>(Time::time() + 0.5));
      EXPECT_EQ(manager().TipPanelText->text, "健康游戏提醒：请合理安排游戏时间。");
      EXPECT_TRUE(tipButton().IsInteractable()) << "the notice's button is usable at once";
      // Hidden directly so that one opening is recorded once and not again on the following
      // frames. Pressing the button instead would open the pause panel, freeze game time and shift
      // the later openings.
      tip().SetActive(false);
    }
  }
  EXPECT_THAT(shownAt, ElementsAre(45, 75, 105));
}

TEST_F(PausePanelsTest, ADelayedTipCountsDownInRealTimeWhileTheGameIsFrozen) {
  Load();
  // With game time at a standstill, a countdown that still moves can only be running on real time.
  Time::SetTimeScale(0.f);
  manager().ShowTip("请稍候", 5);
  EXPECT_TRUE(tip().activeSelf());
  EXPECT_EQ(manager().TipPanelText->text, "请稍候");
  ui::Text& label = *ui::FirstText(&tipButton().gameObject());
  // The first label is read before any frame runs, so ShowTip itself must have written "好的(5)".
  // Five more readings, one per second, make up the six expected labels.
  std::vector<std::string> labels{label.text};
  for (int s = 0; s < 5; ++s) {
    // Checked at the start of each second, while the label still carries a number; the button may
    // unlock only once the fifth second is over.
    EXPECT_FALSE(tipButton().IsInteractable());
    Seconds(1.0);
    labels.push_back(label.text);
  }
  EXPECT_THAT(labels, ElementsAre("好的(5)", "好的(4)", "好的(3)", "好的(2)", "好的(1)", "好的"));
  EXPECT_TRUE(tipButton().IsInteractable());
}

TEST_F(PausePanelsTest, ThePausePanelFreezesTheGameLocksItsButtonAndRestoresTheScale) {
  TestHost& host = overlaytest::InstallAdHost();
  AdRequestRecorder events;
  Load();
  // Half speed instead of 1, so that restoring the earlier scale can be told apart from simply
  // setting it to 1.
  Time::SetTimeScale(0.5f);
  manager().ShowTip("休息一下");
  // No delay was given to ShowTip, so the button takes the press at once. The press closes the
  // tip, opens the pause panel, freezes time and requests the ads, all before another frame runs.
  ASSERT_TRUE(tipButton().Click());
  EXPECT_FALSE(tip().activeSelf());
  EXPECT_TRUE(pause().activeSelf());
  EXPECT_EQ(pause().GetComponent<ui::Image>()->sprite->name, "promo");
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_THAT(overlaytest::Methods(host), ElementsAre("ShowOPPO", "ShowVIVO"));
  // Reported like every other advertisement request of the kit.
  EXPECT_THAT(events.methods, ElementsAre("ShowOPPO", "ShowVIVO"));
  // 1.9 s is 114 frames and falls inside the two-second lock; the 12 frames below bring the total
  // to 2.1 s. The time scale is 0 throughout, so the lock has to count real time.
  Seconds(1.9);
  EXPECT_FALSE(pauseButton().Click()) << "the pause button took a press within 2 s";
  Seconds(0.2);
  EXPECT_TRUE(pauseButton().Click());
  EXPECT_FALSE(pause().activeSelf());
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(PausePanelsTest, ACallBackTipTagsTheObjectAndCallsItBackAfterBothPanels) {
  SetBridge(nullptr);
  Load();
  GameObject* target = GameObject::Create("Shop");
  auto* probe = target->AddComponent<CallBackProbe>();
  LogCapture log;
  manager().ShowTip(target, "OnTip", "42", "买下它？");
  // The target carries the suffix while its call-back is pending and gets its own name back on
  // delivery.
  EXPECT_EQ(target->name(), "Shop_ZRQX");
  EXPECT_TRUE(
      log.Has("I Shop(Shop_ZRQX)的 OnTip 方法调用了弹窗.\n值为：42 ,提示信息为： 买下它？"));
  // While the call-back is pending, other tips stay silent.
  manager().ShowTip("别的提示");
  EXPECT_EQ(manager().TipPanelText->text, "买下它？");
  ASSERT_TRUE(tipButton().Click());
  Seconds(2.1);
  ASSERT_TRUE(pauseButton().Click());
  EXPECT_TRUE(probe->values.empty()) << "called back before 0.1 s of game time";
  // Closing the pause panel set game time moving again, so these 12 frames pass the 0.1 s delay.
  Seconds(0.2);
  EXPECT_THAT(probe->values, ElementsAre("42"));
  EXPECT_EQ(target->name(), "Shop");
  EXPECT_TRUE(QX_PausePanelManager::preSceneNodeName.empty());
  // The line joins the method, the value and the object's restored name: OnTip, 42, Shop.
  EXPECT_TRUE(log.Has("I CallBack：OnTip42Shop"));
}

// A plain tip is ignored while a call-back is pending, but another call-back tip takes over the
// one pending record, so a single pass through both panels delivers "b" alone.
TEST_F(PausePanelsTest, ASecondCallBackTipReplacesTheFirst) {
  SetBridge(nullptr);
  Load();
  GameObject* first = GameObject::Create("First");
  auto* firstProbe = first->AddComponent<CallBackProbe>();
  GameObject* second = GameObject::Create("Second");
  auto* secondProbe = second->AddComponent<CallBackProbe>();
  manager().ShowTip(first, "OnTip", "a", "一");
  manager().ShowTip(second, "OnTip", "b", "二");
  ASSERT_TRUE(tipButton().Click());
  Seconds(2.1);
  ASSERT_TRUE(pauseButton().Click());
  Seconds(0.2);
  EXPECT_TRUE(firstProbe->values.empty());
  EXPECT_THAT(secondProbe->values, ElementsAre("b"));
  EXPECT_EQ(second->name(), "Second");
  // The name is restored for the object that is called back; the replaced one keeps its suffix.
  EXPECT_EQ(first->name(), "First_ZRQX");
}

// The timed tip of the game scene: its object's first child is the panel, the confirm button
// sits inside it.
class TipTimerTest : public ::testing::Test {
 protected:
  TipTimerTest() {
    overlaytest::ResetKitState();
    engine_.scenes().SetBuildList(
        {{"scene", [this] {
            GameObject* o = overlaytest::UiObject("TipTimer", nullptr);
            o->AddComponent<ui::Canvas>();
            GameObject* panel = overlaytest::UiObject("Panel", o);
            GameObject* button = overlaytest::UiObject("Confirm", panel);
            overlaytest::UiObject("Label", button)->AddComponent<ui::Text>();
            auto* b = button->AddComponent<ui::Button>();
            // The initializer hands over the confirm button alone. The panel and the label are
            // left for the timer to find in the hierarchy, so the nesting built above matters.
            timer_ =
                o->AddComponent<adkit::TipTimer>([&](adkit::TipTimer& t) { t.Confirm_btn = b; });
          }}});
    // No overlay canvas exists in this scene; this handler stands in for it and records what the
    // confirm button raises. ResetKitState in the destructor removes it again.
    adkit::QX_CanvasController::ShowPausePanel.Add(&Opened);
    engine_.scenes().LoadNow(0);
  }
  ~TipTimerTest() override { overlaytest::ResetKitState(); }
  static void Opened(const std::string& info) { opened.push_back(info); }
  // Static because the handler is a plain function without a fixture object. It outlives a test,
  // so a test that reads it has to clear it first.
  static inline std::vector<std::string> opened;
  Engine engine_{EngineConfig::InMemory()};
  adkit::TipTimer* timer_ = nullptr;
};

TEST_F(TipTimerTest, ItShowsAt60sCountsThreeTwoOneAndConfirmOpensThePausePanel) {
  opened.clear();
  auto frames = [&](double s) { engine_.Run(static_cast<int>(s * 60 + 0.5), 1.f / 60.f); };
  // 59.9 s is 3594 frames, just short of the minute; the next 12 frames bring the clock to 60.1 s.
  frames(59.9);
  GameObject& panel = *timer_->TipPanel;
  EXPECT_FALSE(panel.activeSelf());
  frames(0.2);
  ASSERT_TRUE(panel.activeSelf());
  std::vector<std::string> labels{timer_->Confirm_Text->text};
  EXPECT_FALSE(timer_->Confirm_btn->IsInteractable());
  for (int s = 0; s < 3; ++s) {
    frames(1.0);
    labels.push_back(timer_->Confirm_Text->text);
  }
  EXPECT_THAT(labels, ElementsAre("3", "2", "1", "确认"));
  ASSERT_TRUE(timer_->Confirm_btn->Click());
  EXPECT_THAT(opened, ElementsAre("继续游戏"));
  EXPECT_FALSE(panel.activeSelf());
  // The next notice comes 48 s of game time after the first showing (at 108 s); frozen time
  // does not count. The game clock stands at 63.1 s here.
  Time::SetTimeScale(0.f);
  // These 1800 frozen frames must not bring the next notice nearer. Then 44.4 s takes the game
  // clock from 63.1 to 107.5 s, still before 108, and one more second takes it to 108.5 s.
  frames(30.0);
  Time::SetTimeScale(1.f);
  frames(44.4);
  EXPECT_FALSE(panel.activeSelf());
  frames(1.0);
  EXPECT_TRUE(panel.activeSelf());
}

}  // namespace
