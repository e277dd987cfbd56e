// The launcher scene as a player meets it: the home panel with its service entries and music
// settings, the start through a tap, the pause panel over the game taking the presses meant for
// it, the music going on across the load, a direct start of the game scene with the kit's
// persistent objects and the music button; a player's whole session without any test panel, the
// kit's test panels with their switch (flag or stored setting), and the health reminder's wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "adkit/email_manager.h"
#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_canvas_controller.h"
#include "adkit/qx_music_setting.h"
#include "adkit/native_test_manager.h"
#include "adkit/qx_pause_panel_manager.h"
#include "adkit/tip_timer.h"
#include "adkit/touch_detection.h"
#include "content/content.h"
#include "content/kit_objects.h"
#include "content/notices.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/store.h"
#include "engine/core/time.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_host.h"
#include "engine/ui/lookup.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/column.h"

using namespace engine;
using adkit::QX_CanvasController;

namespace {

class LauncherSceneTest : public ::testing::Test {
 protected:
  LauncherSceneTest() {
    SetBridge(nullptr);
    Screen::SetSize(540, 960);
    QX_CanvasController::instance = nullptr;
    QX_CanvasController::ALL_QX_Panel_Close.Clear();
    QX_CanvasController::ShowPausePanel.Clear();
    adkit::QX_BgmManager::instance = nullptr;
    adkit::QX_BgmManager::BGM_ON.Clear();
    adkit::QX_BgmManager::BGM_OFF.Clear();
    adkit::QX_PausePanelManager::instance = nullptr;
    game::mc::score = 0;
    content::Register(engine_);
  }
  ~LauncherSceneTest() override {
    SetBridge(nullptr);
    content::SetKitTestSwitch(false);
  }
  // A host that implements every advertisement method and records the calls.
  TestHost& RecordingHost() {
    auto host = std::make_unique<TestHost>();
    TestHost* calls = host.get();
    for (const char* m : {"ShowOPPO", "ShowVIVO", "ShowADOnPlay", "ShowADOnAnyWhere",
                          "ShowADOnFinish", "ShowTestNative", "ShowTestChaPing"})
      calls->Implement(m, 0);
    SetBridge(std::move(host));
    return *calls;
  }
  static std::vector<std::string> Methods(const TestHost& host) {
    std::vector<std::string> methods;
    for (const auto& call : host.calls) methods.push_back(call.method);
    return methods;
  }
  // A drag across the lower half of the screen, where the column is turned.
  void Drag(float fromX, float toX, float y = 300.f) {
    engine_.QueueInput({InputEvent::Kind::PointerMove, {fromX, y}});
    engine_.QueueInput({InputEvent::Kind::PointerDown, {fromX, y}});
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
      engine_.QueueInput({InputEvent::Kind::PointerMove, {fromX + (toX - fromX) * i / 10.f, y}});
      Frames(1);
    }
    engine_.QueueInput({InputEvent::Kind::PointerUp, {toX, y}});
    Frames(1);
  }
  void Frames(int n) { engine_.Run(n, 1.f / 60.f); }
  // A tap: press on one frame, release on the next, at the centre of the named UI object.
  bool Tap(const char* name) {
    auto at = ui::TapPointOf(name);
    if (!at) return false;
    engine_.QueueInput({InputEvent::Kind::PointerMove, *at});
    engine_.QueueInput({InputEvent::Kind::PointerDown, *at});
    Frames(1);
    engine_.QueueInput({InputEvent::Kind::PointerUp, *at});
    Frames(1);
    return true;
  }
  QX_CanvasController& canvas() { return *QX_CanvasController::instance; }
  Engine engine_{EngineConfig::InMemory()};
};

TEST_F(LauncherSceneTest, TheHomePanelShowsTheStartButtonServiceEntriesAndMusicSettings) {
  engine_.scenes().LoadNow(0);
  Frames(1);
  ASSERT_NE(QX_CanvasController::instance.get(), nullptr);
  EXPECT_EQ(canvas().gameObject().name(), "QX_Canvas");
  EXPECT_TRUE(canvas().HomePanel->activeInHierarchy());
  EXPECT_EQ(canvas().StartButton->gameObject().name(), "StartButton");
  for (const char* entry :
       {"QX_EmailManager", "QX_MoreGameManager", "QX_PolicyManager", "QX_LogOutButton"})
    EXPECT_NE(GameObject::Find(entry), nullptr) << entry;
  auto* mail = GameObject::Find("QX_EmailManager")->GetComponent<adkit::EmailManager>();
  EXPECT_FALSE(mail->SupportMailDomain.empty());
  EXPECT_EQ(mail->EmailNum->text, "客服邮箱：1234567890" + mail->SupportMailDomain);
  // The settings panel connects itself the first time it is shown.
  ASSERT_TRUE(Tap("SettingsButton"));
  GameObject* settings = GameObject::Find("MusicSettingsPanel");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(ui::FirstText(GameObject::Find("VolumeValue"))->text, "音量：6");
  EXPECT_EQ(Prefs::GetInt("BGM_VOLUME_TYPE"), 6);
  ASSERT_TRUE(Tap("MusicToggle"));
  EXPECT_EQ(Prefs::GetInt("BGM_TYPE"), 0);
  EXPECT_FALSE(adkit::QX_BgmManager::instance->_aud->isPlaying());
  ASSERT_TRUE(Tap("CloseSettingsButton"));
  EXPECT_FALSE(settings->activeSelf());
}

TEST_F(LauncherSceneTest, TheStartLeadsToThePausePanelWhoseControlsWinOverTheGame) {
  engine_.scenes().LoadNow(0);
  Frames(1);
  AudioSource* music = adkit::QX_BgmManager::instance->_aud.get();
  ASSERT_TRUE(music && music->isPlaying());
  const uint64_t plays = music->playCount();
  ASSERT_TRUE(Tap("StartButton"));
  EXPECT_TRUE(canvas().LoadingPanel->activeInHierarchy());
  Frames(150);
  ASSERT_EQ(SceneManager::GetActiveScene().name, "game");
  ASSERT_TRUE(canvas().PausePanel->activeInHierarchy());
  EXPECT_EQ(canvas()._infoText->text, "进入游戏");
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(adkit::QX_BgmManager::instance->_aud.get(), music) << "the music player changed";
  EXPECT_EQ(music->playCount(), plays) << "the tune restarted on the load";
  // The game's full-screen play control lies under the pause panel: a tap there goes to the
  // panel, and the run does not start.
  ASSERT_TRUE(Tap("PlayButton"));
  EXPECT_FALSE(game::mc::Instance()->isGameStarted);
  EXPECT_TRUE(canvas().PausePanel->activeInHierarchy());
  ASSERT_TRUE(Tap("ClosePauseButton"));
  EXPECT_FALSE(canvas().PausePanel->activeInHierarchy());
  ASSERT_TRUE(Tap("PlayButton"));
  EXPECT_TRUE(game::mc::Instance()->isGameStarted);
}

TEST_F(LauncherSceneTest, ADirectGameStartGetsTheKitObjectsAndTheMusicButton) {
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_EQ(QX_CanvasController::instance.get(), nullptr) << "the launcher's canvas appeared";
  ASSERT_NE(adkit::QX_BgmManager::instance.get(), nullptr);
  EXPECT_TRUE(adkit::QX_BgmManager::instance->_aud->isPlaying());
  ASSERT_NE(adkit::QX_PausePanelManager::instance.get(), nullptr);
  EXPECT_EQ(FindObjectOfType<adkit::TipTimer>(true), nullptr) << "the rest notice is a test panel";
  ASSERT_TRUE(Tap("MusicButton"));
  GameObject* settings = GameObject::Find("MusicSettingsPanel");
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(ui::FirstButton(settings) != nullptr);
  EXPECT_EQ(ui::FirstText(GameObject::Find("VolumeValue"))->text, "音量：6");
  EXPECT_FALSE(game::mc::Instance()->isGameStarted) << "the tap reached the play control";
  // A reload keeps one of each manager.
  engine_.scenes().LoadNow(1);
  Frames(2);
  EXPECT_EQ(FindObjectsOfType<adkit::QX_BgmManager>(true).size(), 1u);
  EXPECT_EQ(FindObjectsOfType<adkit::QX_PausePanelManager>(true).size(), 1u);
}

// A player's session as shipped: from the launcher into the game, through the menus and a run
// with drags on the column. No test panel is in play, nothing but the run's start asks for an
// advertisement (the entry's pause panel asks for its two itself), and no notice interrupts.
TEST_F(LauncherSceneTest, APlayersSessionMeetsNoTestPanelAndItsMenusAskForNothing) {
  TestHost& host = RecordingHost();
  engine_.scenes().LoadNow(0);
  Frames(1);
  ASSERT_TRUE(Tap("StartButton"));
  Frames(150);
  ASSERT_EQ(SceneManager::GetActiveScene().name, "game");
  ASSERT_TRUE(Tap("ClosePauseButton"));
  EXPECT_THAT(Methods(host), ::testing::ElementsAre("ShowOPPO", "ShowVIVO"));
  host.calls.clear();
  for (const char* control : {"SettingsButton", "SoundButton", "SoundButton", "LeaderboardButton",
                              "SettingsButton", "MusicButton", "MusicToggle", "MusicToggle",
                              "CloseSettingsButton"})
    EXPECT_TRUE(Tap(control)) << control;
  EXPECT_THAT(Methods(host), ::testing::IsEmpty());
  EXPECT_FALSE(game::mc::Instance()->isGameStarted) << "a menu press reached the play control";
  // The first press starts the run (its play placement); drags turn the column.
  Drag(200.f, 340.f);
  Drag(340.f, 160.f);
  Frames(30);
  EXPECT_TRUE(game::mc::Instance()->isGameStarted);
  EXPECT_THAT(Methods(host), ::testing::ElementsAre("ShowADOnPlay"));
  EXPECT_NE(game::Base::Instance()->currentAngle, 0.f) << "the drags did not turn the column";
  EXPECT_EQ(adkit::TouchDetection::instance.get(), nullptr);
  EXPECT_EQ(adkit::NativeTestManager::instance.get(), nullptr) << "the native-ad card was made";
  EXPECT_EQ(GameObject::Find("PopOutCanvas"), nullptr);
  EXPECT_EQ(FindObjectOfType<adkit::TipTimer>(true), nullptr);
  EXPECT_TRUE(content::ShownNotices().empty());
}

// With the kit's test switch, the integrators' tools are in play: each new touch is listed on the
// simulated native-ad card, the card takes the presses that land on it (none reaches the column
// behind), its cross and its call to action close it and ask for nothing; the game scene carries
// the pop-out drawer and the timed rest notice.
TEST_F(LauncherSceneTest, WithTheTestSwitchTouchesAreListedOnTheCardWhichTakesItsOwnPresses) {
  TestHost& host = RecordingHost();
  content::SetKitTestSwitch(true);
  engine_.scenes().LoadNow(1);
  Frames(2);
  ASSERT_NE(adkit::TouchDetection::instance.get(), nullptr);
  EXPECT_NE(GameObject::Find("PopOutCanvas"), nullptr);
  EXPECT_NE(FindObjectOfType<adkit::TipTimer>(true), nullptr);

  Drag(200.f, 340.f);  // starts the run and is listed on the card
  Frames(30);
  adkit::NativeTestManager* card = adkit::NativeTestManager::instance.get();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->_openPanel);
  EXPECT_EQ(card->_infoText->text.rfind("1你点击到了这些按钮：\n", 0), 0u) << card->_infoText->text;
  // A drag that starts on the card's face goes to the card, not to the column.
  auto face = ui::TapPointOf("Face");
  ASSERT_TRUE(face);
  const float angle = game::Base::Instance()->currentAngle;
  Drag(face->x - 120.f, face->x + 120.f, face->y);
  EXPECT_EQ(game::Base::Instance()->currentAngle, angle) << "a press on the card turned the column";
  EXPECT_EQ(card->_infoText->text.rfind("2你点击到了这些按钮：", 0), 0u) << "the touch was listed";
  // Its call to action closes it, and so does its cross; neither asks for an advertisement,
  // however many scene changes the card has lived through (each gave it a router listener).
  engine_.scenes().LoadNow(1);
  Frames(2);
  host.calls.clear();
  ASSERT_TRUE(Tap("Action"));
  Frames(30);
  EXPECT_FALSE(card->_openPanel);
  adkit::NativeTestManager::ShowTestNative("again");
  Frames(30);
  ASSERT_TRUE(card->_openPanel);
  ASSERT_TRUE(Tap("Close"));
  Frames(30);
  EXPECT_FALSE(card->_openPanel);
  EXPECT_THAT(Methods(host), ::testing::IsEmpty());
  EXPECT_FALSE(game::mc::Instance()->isGameStarted) << "a press on the card reached the game";
}

// The stored setting is the host's way to the test panels: written during a session, it puts
// them into play from the next scene load; cleared, the game scene is built without them again
// (the diagnostics, once made, keep their one instance).
TEST_F(LauncherSceneTest, TheStoredTestSettingTakesEffectAtTheNextLoad) {
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_EQ(adkit::TouchDetection::instance.get(), nullptr);
  Prefs::SetInt(content::kKitTestKey, 1);
  EXPECT_EQ(GameObject::Find("PopOutCanvas"), nullptr) << "the scene changed before a load";
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_NE(adkit::TouchDetection::instance.get(), nullptr);
  EXPECT_NE(GameObject::Find("PopOutCanvas"), nullptr);
  Prefs::SetInt(content::kKitTestKey, 0);
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_EQ(GameObject::Find("PopOutCanvas"), nullptr);
  EXPECT_EQ(FindObjectOfType<adkit::TipTimer>(true), nullptr);
}

// The health reminder falls due in the middle of a run: it waits for the run's end, and then for
// the revive offer to count down, before it shows.
TEST_F(LauncherSceneTest, AReminderDueDuringARunWaitsForTheRunsEndAndTheReviveOffer) {
  engine_.scenes().LoadNow(1);
  Frames(1);
  auto* timer = FindObjectOfType<content::HealthNoticeTimer>(true);
  ASSERT_NE(timer, nullptr);
  timer->period = 1.f;
  GameObject& tip = *adkit::QX_PausePanelManager::instance->TipPanel;
  ASSERT_TRUE(Tap("PlayButton"));
  ASSERT_TRUE(content::RunActive());
  Frames(120);  // the ball keeps bouncing on the top platform
  EXPECT_GE(timer->played(), timer->period);
  EXPECT_FALSE(tip.activeSelf()) << "the reminder opened in the middle of a run";
  game::mc::Instance()->Fail();
  Frames(60);
  ASSERT_TRUE(content::ReviveOffered());
  EXPECT_FALSE(tip.activeSelf()) << "the reminder covers the revive offer";
  Frames(4 * 60);
  EXPECT_FALSE(content::ReviveOffered());
  EXPECT_TRUE(tip.activeSelf());
  EXPECT_EQ(adkit::QX_PausePanelManager::instance->TipPanelText->text,
            adkit::QX_PausePanelManager::instance->健康提示);
}

}  // namespace
