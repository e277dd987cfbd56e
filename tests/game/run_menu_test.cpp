// The game menus: the sound switch, the settings group, the progress bar and its blim, the revive
// countdown and the reward that may come after it, and the wheel of fortune.
#include <gmock/gmock.h>

#include <cmath>

#include "adkit/qx_reward_manager.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "run_test_support.h"

using namespace runtest;
using engine::Prefs;

namespace {

// The volume is set to 0.3 before loading, so the 1.0 read afterwards can only come from the load
// applying the sound setting, not from a volume that was already full.
TEST_F(RunTest, TheSoundSwitchStartsOnFromAnEmptyStoreAndToggles) {
  engine::AudioListener::SetVolume(0.3f);
  Load(0);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.f);
  menu().SoundsClicked();
  EXPECT_EQ(Prefs::GetInt("soundsOn"), 0);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.f);
  EXPECT_TRUE(menu().click->isPlaying());
  menu().SoundsClicked();
  EXPECT_EQ(Prefs::GetInt("soundsOn"), 1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.f);
}

TEST_F(RunTest, TheSoundIconShowsOnAndOff) {
  // Returns the pair (on icon, off icon), so one comparison checks both that the right icon shows
  // and that the other is hidden. It calls menu() on each use instead of keeping a reference,
  // because the scene is reloaded halfway through the test.
  auto looks = [&] {
    return std::make_pair(menu().soundOnIcon->activeSelf(), menu().soundOffIcon->activeSelf());
  };
  Load(0);
  ASSERT_TRUE(menu().soundOnIcon && menu().soundOffIcon);
  EXPECT_EQ(looks(), std::make_pair(true, false));
  menu().SoundsClicked();
  EXPECT_EQ(looks(), std::make_pair(false, true));
  // The off look comes back with the scene, from the store.
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_EQ(looks(), std::make_pair(false, true));
  menu().SoundsClicked();
  EXPECT_EQ(looks(), std::make_pair(true, false));
  // Only the value 1 counts as on. A stored 2 must therefore bring up the off icon, although the
  // switch was on just before.
  Prefs::SetInt("soundsOn", 2);
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_EQ(looks(), std::make_pair(false, true));
}

TEST_F(RunTest, AStoredSoundValueOtherThanOneIsOffAndTheNextPressTurnsItOn) {
  Prefs::SetInt("soundsOn", 2);
  Load(0);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.f);
  menu().SoundsClicked();
  EXPECT_EQ(Prefs::GetInt("soundsOn"), 1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.f);
}

TEST_F(RunTest, SettingsPressedTwiceRestoresTheGroupAndKeepsNoAdsHidden) {
  Load(0);
  game::UI& ui = menu();
  // The four buttons whose state must come back after two presses. The no-ads button is left out
  // because it does not toggle with them: it has to be hidden after either press.
  auto state = [&] {
    return std::vector<bool>{ui.soundButton->activeSelf(), ui.restoreButton->activeSelf(),
                             ui.gcButton->activeSelf(), ui.shopButton->activeSelf()};
  };
  EXPECT_FALSE(ui.noadsButton->activeSelf()) << "hidden at start";
  const auto first = state();
  ui.SettingsClicked();
  EXPECT_NE(state(), first);
  EXPECT_EQ(ui.shopButton->activeSelf(), !ui.restoreButton->activeSelf());
  EXPECT_FALSE(ui.noadsButton->activeSelf());
  // Shown by hand so that the second press has something to hide. Without this line the last check
  // would pass merely because the button was hidden from the start.
  ui.noadsButton->SetActive(true);
  ui.SettingsClicked();
  EXPECT_EQ(state(), first);
  EXPECT_FALSE(ui.noadsButton->activeSelf());
}

TEST_F(RunTest, TheBarAtTheFirstPlatformIsEmptyWithTheStartColour) {
  Load(0);
  game::UI& ui = menu();
  EXPECT_FLOAT_EQ(ball().progression->fillAmount(), 0.f);
  EXPECT_EQ(ball().progression->color, ui.colorStart);
  EXPECT_EQ(ui.pointStart->gameObject().GetComponent<engine::ui::Image>()->color, ui.colorStart);
  // psGrow stands one hundredth of the way from the start point to the end point.
  engine::Camera* cam = engine::Camera::main();
  engine::Vec3 a = ui.pointStart->position(), b = ui.pointEnd->position();
  a.z += 1.f;
  b.z += 1.f;
  const engine::Vec3 wa = cam->ScreenToWorldPoint(a), wb = cam->ScreenToWorldPoint(b);
  const engine::Vec3 at = ui.psGrow->transform().position();
  // The bar's fill is 0 here, yet the marker is expected at 1% of the way, not exactly on the
  // start point.
  const engine::Vec3 expected = wa + (wb - wa) * 0.01f;
  EXPECT_NEAR(at.x, expected.x, 1e-3f);
  EXPECT_NEAR(at.y, expected.y, 1e-3f);
  EXPECT_NEAR(at.z, expected.z, 1e-3f);
}

TEST_F(RunTest, TheBlimStartsPastSeventyPercentAndStaysOn) {
  Load(0);
  game::UI& ui = menu();
  ball().currentPlayformId = 7;  // 0.7: not past it
  // Keeps the ball above the platforms, so that the pass check does not advance the index that the
  // test sets by hand.
  SetBallY(20.f);
  Frames(1);
  EXPECT_FALSE(ui.blimAnimator->enabled());
  ball().currentPlayformId = 8;
  Frames(1);
  EXPECT_TRUE(ui.blimAnimator->enabled());
  EXPECT_FLOAT_EQ(ball().progression->fillAmount(), 0.8f);
  // The bar drops back to 0.1, far below the threshold, which shows that the animator is switched
  // on once and not recomputed from the fill on each frame.
  ball().currentPlayformId = 1;
  Frames(1);
  EXPECT_TRUE(ui.blimAnimator->enabled());
}

TEST_F(RunTest, TheReviveCountdownEmptiesOverTwoHundredFortyFrames) {
  Load(0);
  game::UI& ui = menu();
  ui.ShowRevive();
  EXPECT_TRUE(ui.reviveBlock->activeSelf());
  // ShowRevive takes the first of the 240 steps itself, before any frame has run. Each later frame
  // takes one more.
  EXPECT_NEAR(ui.filledImage->fillAmount(), 1.f - 1.f / 240.f, 1e-5f);
  Frames(1);
  EXPECT_NEAR(ui.filledImage->fillAmount(), 1.f - 2.f / 240.f, 1e-5f);
  // This makes 1 + 1 + 236 = 238 steps, so the block must still be open. The next four frames
  // carry the count past 240 and close it.
  Frames(236);
  EXPECT_TRUE(ui.reviveBlock->activeSelf());
  Frames(4);
  EXPECT_FALSE(ui.reviveBlock->activeSelf());
  EXPECT_NEAR(ui.filledImage->fillAmount(), 0.f, 1e-3f);
}

TEST_F(RunTest, ARewardAfterTheCountdownStillRevivesTheBall) {
  Load(0);
  DropPast(0);
  Above(1);
  // A combo of 1 is below the level 0 limit of 3, so the hazard fails the run instead of being
  // smashed.
  ball().scoreInRow = 1;
  Touch(piece(1, "Hazard"));
  ASSERT_FALSE(ball().isActive);
  engine::LogCapture log;
  menu().Revive();  // the host cannot be reached: the request logs and the callback waits
  EXPECT_TRUE(log.Has(
      "I 接口：ShowVideo(String SceneNodeName,String Method,String CallbackValue)没有实现"));
  // Longer than the 240-frame countdown, so the offer has closed by itself before the reward comes
  // in.
  Frames(300);
  EXPECT_FALSE(menu().reviveBlock->activeSelf());
  EXPECT_FALSE(ball().isActive);
  engine_.PostHostMessage("QX_RewardManager", "RewardCallBack", "");
  Frames(2);
  EXPECT_TRUE(ball().isActive);
  // The run failed on platform 1, and the revived ball starts again with platform 0 as its current
  // one.
  EXPECT_EQ(ball().currentPlayformId, 0);
  EXPECT_FALSE(menu().reviveBlock->activeSelf());
}

// The revive offer with a test host that plays rewarded videos.
class ReviveWithHost : public RunTest {
 protected:
  // A host with "ShowVideo" (answering `replyAfter` frames later; never when negative), and a
  // run that fails at its first hazard, so the revive offer shows.
  void FailWithVideoHost(int replyAfter) {
    auto host = std::make_unique<engine::TestHost>();
    host->Implement("ShowVideo", 3);
    // With a negative value no reply is scheduled, which leaves the test free to post its own
    // message when it wants.
    if (replyAfter >= 0) host->ReplyAfter("ShowVideo", replyAfter);
    // The bridge takes ownership of the host, so the host must be fully set up before this call.
    engine_.SetBridge(std::move(host));
    Load(0);
    DropPast(0);
    Above(1);
    ball().scoreInRow = 1;
    Touch(piece(1, "Hazard"));
  }
};

TEST_F(ReviveWithHost, TheTestHostRewardRevivesThroughTheReviveButton) {
  FailWithVideoHost(30);
  // Goes through the button's own click event instead of calling Revive(), so the scene's wiring
  // is tested too.
  menu()
      .reviveBlock->transform()
      .Find("ReviveButton")
      ->gameObject()
      .GetComponent<engine::ui::Button>()
      ->onClick.Invoke();
  Frames(10);
  EXPECT_TRUE(menu().reviveBlock->activeSelf());
  // Frame 35 in all: past the reply due at 30 but far short of the countdown's 240, so it is the
  // reward that closes the block.
  Frames(25);
  EXPECT_TRUE(ball().isActive);
  EXPECT_FALSE(menu().reviveBlock->activeSelf());
}

TEST_F(ReviveWithHost, ARewardArrivingAfterTheSceneThatAskedWasReloadedIsRefusedWithALine) {
  FailWithVideoHost(-1);
  menu().Revive();
  // Copied now because the reload below resets pendingId to 0, and the late message has to carry
  // the old number.
  const int asked = adkit::QXRewardManager::pendingId;
  ASSERT_GT(asked, 0);
  Load(0);  // the player restarted before the video ended
  EXPECT_EQ(adkit::QXRewardManager::pendingId, 0) << "the request left with its scene";
  engine::LogCapture log;
  engine_.PostHostMessage("QX_RewardManager", "RewardCallBack", std::to_string(asked));
  Frames(2);
  EXPECT_TRUE(log.Has("W 激励回调 " + std::to_string(asked) +
                      " 的请求已取消（发起请求的场景已关闭），不发放奖励"));
  EXPECT_EQ(adkit::QXRewardManager::tally.refused, 1);
  EXPECT_EQ(adkit::QXRewardManager::tally.paid, 0);
}

TEST_F(ReviveWithHost, AHostReplyThatTheVideoWillNotPayEndsTheReviveOfferAtOnce) {
  FailWithVideoHost(-1);
  menu().Revive();
  Frames(10);
  ASSERT_TRUE(menu().reviveBlock->activeSelf());
  const float fill = menu().filledImage->fillAmount();
  // The reply is the request's number, a colon and a reason. It must name the pending request to
  // end this offer.
  engine_.PostHostMessage("QX_RewardManager", "RewardCallBack",
                          std::to_string(adkit::QXRewardManager::pendingId) + ":nofill");
  Frames(1);
  EXPECT_FALSE(menu().reviveBlock->activeSelf()) << "the offer ends without its countdown";
  // A countdown still running would lower the fill by 5/240 in these frames.
  Frames(5);
  EXPECT_EQ(menu().filledImage->fillAmount(), fill) << "the countdown stopped";
  EXPECT_FALSE(ball().isActive) << "no revive";
  EXPECT_EQ(adkit::QXRewardManager::tally.failed, 1);
}

// A seed under which the wheel draws `sector` (the spin's first draw of the random source).
uint64_t SeedFor(int sector) {
  // The loop has no upper bound, so the sector must be one the draw can give, or it never ends.
  // The search also uses up the matching draw, so a caller has to seed again with the result
  // before spinning.
  for (uint64_t seed = 1;; ++seed) {
    engine::Random::Seed(seed);
    if (engine::Random::Range(0, 8) == sector) return seed;
  }
}

struct WheelCase {
  int sector;
  int prize;
  // Two full turns plus 45 degrees per sector: sector 7 gives 720 + 7 x 45 = 1035.
  float angle;
};

class WheelTest : public RunTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, TheSpinStopsAtTheSectorAndPaysItsPrizeBeforeTheReload) {
  const WheelCase& c = GetParam();
  Load(0);
  game::UI& ui = menu();
  ball().currency = 30;
  ui.WheelofFortune();
  EXPECT_TRUE(ui.SpinWheel->activeSelf());
  // Seeded right before Spin() so that the wheel's draw is the first one after the seed.
  engine::Random::Seed(SeedFor(c.sector));
  ui.Spin();
  EXPECT_FALSE(ui.fortuneSpinButtonRounded->activeSelf());
  Frames(125);  // past two seconds of turning
  const float z = ui.spinWheelRounded->transform().localEulerAngles().z;
  // At about the sector's angle, a fraction of a degree short of it.
  const float shortBy = std::remainder(c.angle - z, 360.f);
  // The remainder drops whole turns: for sector 7 a z of 314.95 gives 1035 - 314.95 = 720.05,
  // hence 0.05. A negative value would mean that the wheel turned too far.
  EXPECT_GE(shortBy, 0.f);
  EXPECT_LT(shortBy, 0.1f);
  // The prize of the sector sits under the pointer at the top of the wheel.
  engine::Transform* sector =
      ui.spinWheelRounded->transform().Find("Sector" + std::to_string(c.sector));
  const engine::Vec3 centre = ui.spinWheelRounded->transform().position();
  const engine::Vec3 at = sector->position();
  EXPECT_NEAR(at.x, centre.x, 3.f);
  EXPECT_GT(at.y, centre.y);
  Frames(30 + 30);
  EXPECT_TRUE(ui.prizeBGRounded->activeSelf());
  EXPECT_TRUE(ui.prizeSound->isPlaying());
  Frames(70);
  EXPECT_EQ(Text(ui.prizeMoneyTextRounded), "+" + std::to_string(c.prize));
  EXPECT_EQ(ball().currency, 30 + c.prize);
  EXPECT_EQ(Prefs::GetInt("currency"), 30 + c.prize);
  // A Ref turns false once its object is destroyed, so it can be tested after the reload, when a
  // plain reference would dangle.
  engine::Ref<game::mc> before = &ball();
  Frames(100);
  EXPECT_FALSE(before) << "the scene reloaded";
  // Read from the store, since the old ball is gone. The same sum as before shows that the reload
  // neither loses the prize nor pays it twice.
  EXPECT_EQ(Prefs::GetInt("currency"), 30 + c.prize);
}

INSTANTIATE_TEST_SUITE_P(Sectors, WheelTest,
                         ::testing::Values(WheelCase{0, 500, 720.f}, WheelCase{7, 50, 1035.f}),
                         [](const auto& info) {
                           return "Sector" + std::to_string(info.param.sector);
                         });

TEST_F(RunTest, ThePrizeCountsUpFromThreeToTwoHundredAtSixtyFramesPerSecond) {
  Load(0);
  game::UI& ui = menu();
  engine::Random::Seed(SeedFor(3));
  ui.Spin();
  // The turning ends after 120 frames (time just past 2 s), then two waits of 0.5 s.
  std::vector<std::string> texts;
  // The turning and the waits take about 180 frames, which leaves some 80 for collecting up to 70
  // texts. The frame limit ends the loop if the prize never shows.
  for (int f = 0; f < 260 && texts.size() < 70; ++f) {
    Frames(1);
    if (ui.prizeMoneyTextRounded->gameObject().activeSelf())
      texts.push_back(Text(ui.prizeMoneyTextRounded));
  }
  // The count needs 60 steps of 3.33 to reach 200, so 61 texts are enough to see it finish.
  ASSERT_GE(texts.size(), 61u);
  EXPECT_EQ(texts.front(), "+3") << "200 x 1/60 = 3.33";
  // 6.67 shows as 6, so the amount is cut down, not rounded.
  EXPECT_EQ(texts[1], "+6");
  // Uncapped, 61 steps would already give 203, so this also checks that the count stops at the
  // prize.
  EXPECT_EQ(texts.back(), "+200");
}

TEST_F(RunTest, PlayStartsTheRunAndHidesTheStartMenu) {
  Load(0);
  EXPECT_FALSE(ball().isGameStarted);
  EXPECT_TRUE(menu().MM->activeSelf());
  engine::GameObject* play = engine::GameObject::Find("PlayButton");
  ASSERT_NE(play, nullptr);
  play->GetComponent<engine::ui::Button>()->onClick.Invoke();
  EXPECT_TRUE(ball().isGameStarted);
  EXPECT_FALSE(menu().MM->activeSelf());
}

TEST_F(RunTest, TheSceneCarriesEveryNamedControl) {
  Load(0);
  for (const char* name : {"PlayButton", "SettingsButton", "SoundButton", "RestoreButton",
                           "LeaderboardButton", "NoAdsButton", "ShopButton", "RestartButton",
                           "ReviveButton", "LevelUpButton", "WheelButton", "SpinButton"}) {
    bool found = false;
    // An object counts only if it has both the name and a Button component, so a label or panel of
    // the same name does not satisfy the check.
    for (engine::GameObject* o : engine::AllSceneObjects())
      if (o->name() == name && o->GetComponent<engine::ui::Button>()) found = true;
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(RunTest, TheLeaderboardButtonOpensTheViewAndClicks) {
  Load(0);
  const int views = leaderboard_->viewCount();
  menu().ShowGC();
  EXPECT_EQ(leaderboard_->viewCount(), views + 1);
  EXPECT_TRUE(menu().click->isPlaying());
}

}  // namespace
