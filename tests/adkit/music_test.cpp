// The background music: a fresh store's settings panel, the off switch across a restart, a second
// manager, and a volume that is not a whole number.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "adkit/qx_music_setting.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/core/store.h"
#include "overlay_test_support.h"
#include "tests/support/test_folder.h"

using namespace engine;
using adkit::QX_BgmManager;
using adkit::QX_MusicSetting;

namespace {

// The scene: the music manager with a short tune, and a hidden settings panel.
struct MusicScene {
  Ref<GameObject> panel;
  Ref<ui::Toggle> toggle;
  Ref<ui::Slider> slider;
  Ref<ui::Text> label;

  // Separate from Build so that a test can add a manager after the panel has already started.
  static void BuildManager() {
    GameObject* music = GameObject::Create("Music");
    music
        ->AddComponent<QX_BgmManager>([](QX_BgmManager& m) {
          m._backGroundMusic = MakeTone("tune", Tone{Waveform::Sine, 440.f, 0.f, 1.f, 0.3f, {}});
        })
        ->Reset();
    // The source must not start by itself; otherwise isPlaying() would not show what the manager
    // made of the stored choice.
    music->GetComponent<AudioSource>()->playOnAwake = false;
  }
  // Builds the panel with its controls wired up, and the manager first unless withManager is
  // false. The fields are filled only when the scene loads, so tests read them after that.
  void Build(bool wholeNumbers, bool withManager = true) {
    if (withManager) BuildManager();
    GameObject* p = overlaytest::UiObject("Settings", nullptr);
    p->AddComponent<ui::Canvas>();
    toggle = overlaytest::UiObject("Toggle", p)->AddComponent<ui::Toggle>();
    slider = overlaytest::UiObject("Slider", p)->AddComponent<ui::Slider>();
    slider->SetWholeNumbers(wholeNumbers);
    label = overlaytest::UiObject("Volume", p)->AddComponent<ui::Text>();
    p->AddComponent<QX_MusicSetting>([&](QX_MusicSetting& m) {
      m._BGMController = toggle.get();
      m._volumeSlider = slider.get();
      m._volumeValue = label.get();
    });
    // Hidden before the first frame, so each test decides when the settings component starts: it
    // shows the panel and runs a frame.
    p->SetActive(false);
    panel = p;
  }
};

class MusicTest : public ::testing::Test {
 protected:
  // The kit keeps its state in statics, which would carry over from one test to the next; they are
  // reset on both sides of each test.
  MusicTest() {
    overlaytest::ResetKitState();
    dir_ = test_support::FreshTestFolder("ringfall_music_", /*create=*/false);
  }
  // The engines are locals of the test bodies and are gone by now, so the folder is removed after
  // its last user.
  ~MusicTest() override {
    overlaytest::ResetKitState();
    std::filesystem::remove_all(dir_);
  }
  // Starts an engine on the fixture's folder and runs one frame so that the manager has started. A
  // second call in the same test reads what the first engine stored. The build step holds the
  // scene by reference, so declare the scene before the engine.
  std::unique_ptr<Engine> Start(MusicScene& scene, bool wholeNumbers = false) {
    auto e = std::make_unique<Engine>(EngineConfig::InFolder(dir_));
    e->scenes().SetBuildList({{"scene", [&scene, wholeNumbers] { scene.Build(wholeNumbers); }}});
    e->scenes().LoadNow(0);
    e->Frame(1.f / 60.f);
    return e;
  }
  // Needs a running manager: neither the instance nor its source is checked for null.
  AudioSource& music() { return *QX_BgmManager::instance->_aud; }
  std::filesystem::path dir_;
};

TEST_F(MusicTest, TheEditorStepMakesALoopingSourceThatIgnoresTheListenerPause) {
  MusicScene scene;
  auto e = Start(scene);
  QX_BgmManager& m = *QX_BgmManager::instance;
  // The object was created as "Music", so the kit has renamed it.
  EXPECT_EQ(m.gameObject().name(), "QX_BGM Manager");
  EXPECT_TRUE(music().loop);
  EXPECT_TRUE(music().ignoreListenerPause);
  EXPECT_EQ(music().clip->name(), "tune");
  EXPECT_EQ(m.gameObject().scene(), kPersistentScene);
}

TEST_F(MusicTest, OnAFreshStoreTheMusicPlaysAndThePanelShowsOnAndSix) {
  MusicScene scene;
  // Capturing begins before the engine starts because the line about the music is written during
  // that start.
  LogCapture log;
  auto e = Start(scene);
  EXPECT_TRUE(log.Has("I BGM 开启"));
  EXPECT_TRUE(music().isPlaying());
  EXPECT_EQ(Prefs::GetInt("BGM_TYPE", -1), 1) << "the choice is written back at every start";
  EXPECT_FALSE(Prefs::HasKey("BGM_VOLUME_TYPE")) << "read only by a settings panel";
  // Cleared so that the last check sees only what opening the panel writes.
  log.lines.clear();
  scene.panel->SetActive(true);
  e->Frame(1.f / 60.f);
  EXPECT_TRUE(scene.toggle->isOn());
  EXPECT_EQ(scene.slider->maxValue(), 10.f);
  EXPECT_EQ(scene.slider->value(), 6.f);
  EXPECT_EQ(scene.label->text, "音量：6");
  EXPECT_EQ(Prefs::GetInt("BGM_VOLUME_TYPE", -1), 6);
  // The volume is the slider's value over its maximum: 6 / 10 = 0.6.
  EXPECT_FLOAT_EQ(music().volume, 0.6f);
  EXPECT_TRUE(log.lines.empty()) << "showing the stored state switched the music";
}

// The inner block ends the first engine, so the second can learn of the switch only from the store
// in the shared folder.
TEST_F(MusicTest, SwitchedOffTheMusicStaysOffAfterARestart) {
  {
    MusicScene scene;
    auto e = Start(scene);
    scene.panel->SetActive(true);
    e->Frame(1.f / 60.f);
    LogCapture log;
    scene.toggle->SetIsOn(false);
    EXPECT_TRUE(log.Has("I BGM 关闭"));
    EXPECT_FALSE(music().isPlaying());
    e->Frame(1.f / 60.f);
  }
  // Stands for the new process of a real restart: without it the statics of the first run would
  // still be set.
  overlaytest::ResetKitState();
  MusicScene scene;
  LogCapture log;
  auto e = Start(scene);
  EXPECT_TRUE(log.Has("I BGM 关闭"));
  EXPECT_FALSE(log.Has("I BGM 开启"));
  EXPECT_FALSE(music().isPlaying());
  scene.panel->SetActive(true);
  e->Frame(1.f / 60.f);
  // The panel opens on the stored choice, not on the default of a fresh store.
  EXPECT_FALSE(scene.toggle->isOn());
  // Switching on again plays the tune.
  scene.toggle->SetIsOn(true);
  EXPECT_TRUE(music().isPlaying());
  EXPECT_EQ(Prefs::GetInt("BGM_TYPE"), 1);
}

TEST_F(MusicTest, ASecondManagerDestroysItselfAndTheFirstKeepsPlaying) {
  MusicScene scene;
  auto e = Start(scene);
  QX_BgmManager* first = QX_BgmManager::instance.get();
  // The play count tells a tune that went on from one that was restarted, which isPlaying() alone
  // cannot.
  const uint64_t plays = music().playCount();
  e->Frame(0.5f);
  // Starts after the first manager's own line, so a line found here could come only from the
  // second.
  LogCapture log;
  // The scene again: its manager finds the role taken.
  MusicScene again;
  // The reload fills a scene struct of its own and leaves the references in the first one alone.
  e->scenes().SetBuildList({{"scene", [&again] { again.Build(false); }}});
  e->scenes().LoadNow(0);
  // The duplicate is counted only after this frame, which gives its destruction time to take
  // effect.
  e->Frame(1.f / 60.f);
  EXPECT_EQ(QX_BgmManager::instance.get(), first);
  EXPECT_EQ(FindObjectsOfType<QX_BgmManager>(true).size(), 1u);
  EXPECT_EQ(music().playCount(), plays) << "the tune restarted";
  EXPECT_TRUE(music().isPlaying());
  EXPECT_FALSE(log.Has("I BGM 开启"));
  // One entry is left, the first manager's; the second must not leave a handler behind.
  EXPECT_EQ(QX_BgmManager::BGM_ON.size(), 1u);
}

// With whole numbers off, the slider keeps 7.5. The store and the label drop the fraction and show
// 7, while the source plays at the exact 7.5 / 10 = 0.75.
TEST_F(MusicTest, AVolumeOfSevenAndAHalfStoresSevenAndPlaysAtThreeQuarters) {
  MusicScene scene;
  auto e = Start(scene);
  scene.panel->SetActive(true);
  e->Frame(1.f / 60.f);
  scene.slider->SetValue(7.5f);
  EXPECT_EQ(Prefs::GetInt("BGM_VOLUME_TYPE"), 7);
  EXPECT_EQ(scene.label->text, "音量：7");
  EXPECT_FLOAT_EQ(music().volume, 0.75f);
}

TEST_F(MusicTest, APanelThatStartsBeforeAnyManagerStaysUnconnected) {
  auto e = std::make_unique<Engine>(EngineConfig::InFolder(dir_));
  MusicScene scene;
  e->scenes().SetBuildList({{"scene", [&scene] {
                               // The second false leaves out the manager, and the panel is shown
                               // at once, so it starts in the first frame with nothing to connect
                               // to.
                               scene.Build(false, false);
                               scene.panel->SetActive(true);
                             }}});
  e->scenes().LoadNow(0);
  e->Frame(1.f / 60.f);
  // A manager that arrives later does not connect the panel.
  MusicScene::BuildManager();
  e->Frame(1.f / 60.f);
  ASSERT_NE(QX_BgmManager::instance.get(), nullptr);
  scene.slider->SetValue(3.f);
  scene.toggle->SetIsOn(false);
  // The 1 is what the late manager wrote at its own start; a connected toggle would have changed
  // it when switched off.
  EXPECT_EQ(Prefs::GetInt("BGM_TYPE"), 1);
  // Moving the slider stored nothing either.
  EXPECT_FALSE(Prefs::HasKey("BGM_VOLUME_TYPE"));
  EXPECT_EQ(scene.label->text, "");
}

}  // namespace
