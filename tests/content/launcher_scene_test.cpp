// The launcher scene as a player meets it: the home panel with its service entries and music
// settings, the start through a tap, the pause panel over the game taking the presses meant for
// it, the music going on across the load, and a direct start of the game scene with the kit's
// persistent objects and the game scene's own notice and music button.
#include <gtest/gtest.h>

#include "adkit/email_manager.h"
#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_canvas_controller.h"
#include "adkit/qx_music_setting.h"
#include "adkit/qx_pause_panel_manager.h"
#include "adkit/tip_timer.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/core/store.h"
#include "engine/core/time.h"
#include "engine/platform/android_bridge.h"
#include "engine/ui/lookup.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ball.h"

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
  ~LauncherSceneTest() override { SetBridge(nullptr); }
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

TEST_F(LauncherSceneTest, ADirectGameStartGetsTheKitObjectsTheTimedTipAndTheMusicButton) {
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_EQ(QX_CanvasController::instance.get(), nullptr) << "the launcher's canvas appeared";
  ASSERT_NE(adkit::QX_BgmManager::instance.get(), nullptr);
  EXPECT_TRUE(adkit::QX_BgmManager::instance->_aud->isPlaying());
  ASSERT_NE(adkit::QX_PausePanelManager::instance.get(), nullptr);
  EXPECT_NE(FindObjectOfType<adkit::TipTimer>(), nullptr);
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

}  // namespace
