// How a run ends and goes on: the fail screen with its percentage and record, the rate-us check,
// the win and the next level, the restart, the revive and its second fail, the shop, and the
// cohort switches.
#include <gmock/gmock.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "app/state_report.h"
#include "engine/core/store.h"
#include "run_test_support.h"

using namespace runtest;
using engine::Prefs;

namespace {

// Drives whole runs to their end by placing the ball and handing it contacts, then reads the
// labels, menus, stored values and static fields that the end leaves behind. The base fixture
// keeps one engine with an in-memory store per test, so a second Load or a Restart inside a test
// still sees what the run before it stored. Its constructor zeroes the static score, which Load
// does not do.
class OutcomeTest : public RunTest {
 protected:
  // Counts from platform 0, so it fits only a ball that has passed nothing yet. Each pass is clean
  // and earns one more than the last at level 0: three passes give 1 + 2 + 3 = 6 and leave the
  // combo at 4.
  void Pass(int n) {
    for (int i = 0; i < n; ++i) DropPast(i);
  }
  // Lands on the hazard of platform i (the next platform unless given).
  void FailOnHazard(int i = -1) {
    // The ball's index names the next platform to pass, so after Pass(3) the default is platform
    // 3.
    if (i < 0) i = ball().currentPlayformId;
    Above(i);
    // The combo is put back to 1 so that the contact is judged alike however many clean passes
    // came before it.
    ball().scoreInRow = 1;
    Touch(piece(i, "Hazard"));
  }
};

TEST_F(OutcomeTest, TheFailScreenShowsTheShareOfPlatformsPassed) {
  // The share is taken of the ten platforms without the finish: 3 of 10 gives 30%. Each round
  // loads the scene again, which puts the index back to 0 for Pass.
  for (auto [passed, text] : {std::pair{3, "30% 完成度"}, std::pair{7, "70% 完成度"}}) {
    Load(0);
    Pass(passed);
    FailOnHazard();
    EXPECT_EQ(Text(ball().restartPercentage), text);
    EXPECT_TRUE(ball().restartMenu->activeSelf());
    EXPECT_FALSE(ball().bestUI->activeSelf());
    // The scene builds the ball at scale 1.816, so 1.7 can only come from the fail.
    EXPECT_FLOAT_EQ(ball().transform().localScale().y, 1.7f);
  }
}

TEST_F(OutcomeTest, ANewBestIsShownAndStoredAnEqualOneIsNot) {
  Prefs::SetInt("bestScore", 3);
  Load(0);
  Pass(2);  // score 1 + 2 = 3
  ASSERT_EQ(game::mc::score, 3);
  // The score of 3 meets the stored 3, which pins the comparison as strictly greater.
  FailOnHazard();
  EXPECT_FALSE(ball().newRecord->gameObject().activeSelf()) << "equal to the best";
  EXPECT_EQ(Prefs::GetInt("bestScore"), 3);

  ball().Restart();
  // Restart only asks for the reload; this frame carries it out, so Pass starts on a new column
  // with the score back at 0.
  Frames(1);
  Pass(3);  // 1 + 2 + 3
  // Opened just before the second fail, so the line found below cannot stem from the first one.
  engine::LogCapture log;
  FailOnHazard();
  EXPECT_TRUE(ball().newRecord->gameObject().activeSelf());
  EXPECT_EQ(Text(ball().newRecord), "NEW RECORD!\n6");
  EXPECT_EQ(Prefs::GetInt("bestScore"), 6);
  EXPECT_TRUE(log.Has("I Report Score: 6"));
  Load(0);
  // The label comes from a freshly loaded scene, so the 6 has made the trip through the store.
  EXPECT_EQ(Text(ball().best), "最佳: 6");
}

TEST_F(OutcomeTest, RateUsComesAtAStoredSessionCountOfFiveNotSix) {
  for (auto [count, asked] : {std::pair{5, 1}, std::pair{6, 0}}) {
    // Stored before Load, so the count is in place whether it is read at the load or at the fail.
    Prefs::SetInt("sessionsCount", count);
    Load(0);
    FailOnHazard();
    // The second round expects 0 after a round that ended at 1, so the request counter must also
    // start afresh with the scene.
    EXPECT_EQ(menu().rateUsRequests, asked) << "stored count " << count;
    // A fail leaves the count as it was stored; adding one is the restart's part.
    EXPECT_EQ(ball().sessionsCount, count);
  }
}

TEST_F(OutcomeTest, RestartCountsTheSessionFromTheStoreOrFromMemory) {
  Load(0);
  ball().Restart();
  // Read before any frame runs: Restart stores the count at once and does not wait for the reload.
  EXPECT_EQ(Prefs::GetInt("sessionsCount"), 1) << "absent key: the in-memory 0 plus one";
  Frames(1);
  ball().Restart();
  EXPECT_EQ(Prefs::GetInt("sessionsCount"), 2);
  // A counter at the largest int stays there instead of wrapping negative.
  Frames(1);
  // Written after the reload and to the store alone, so the ball can reach this value only if
  // Restart reads the store.
  Prefs::SetInt("sessionsCount", std::numeric_limits<int>::max());
  ball().Restart();
  EXPECT_EQ(Prefs::GetInt("sessionsCount"), std::numeric_limits<int>::max());
  EXPECT_EQ(ball().sessionsCount, std::numeric_limits<int>::max());
}

TEST_F(OutcomeTest, AWinKeepsTheScoreIntoTheNextLevelAndARestartClearsIt) {
  Load(0);
  game::mc::score = 40;
  // Indices 0 to 9 are the plain platforms, so index 10 is the finish, whose safe piece carries
  // the Finish tag.
  ball().currentPlayformId = kPlatforms;  // every platform above is passed
  Above(kPlatforms);
  Touch(piece(kPlatforms, "Safe"));
  EXPECT_EQ(Prefs::GetInt("currentLevel"), 1);
  EXPECT_FALSE(game::MainCamera::Instance()->isFolloving);
  auto markers = [] {
    int n = 0;
    // Only markers at the scene root count; one that hangs under another object is left out.
    for (engine::GameObject* o : engine::AllSceneObjects())
      if (o->name() == "FinishMarker" && !o->parentObject()) ++n;
    return n;
  };
  EXPECT_EQ(markers(), 1) << "the first marker at once";
  // Thirty frames are 0.5 s. With a marker at once and one about every 0.1 s after it, five or six
  // are out by then, depending on how the frame times add up.
  Frames(30);
  EXPECT_GE(markers(), 5);
  EXPECT_LE(markers(), 6);
  Frames(40);
  EXPECT_EQ(markers(), 10);
  Frames(5);
  EXPECT_TRUE(ball().winMenu->activeSelf());
  // A Ref turns null when its object is destroyed, so it can tell that the scene was replaced,
  // where a raw pointer would dangle.
  engine::Ref<game::mc> before = &ball();
  Frames(100);  // 1.5 s later the scene reloads
  ASSERT_FALSE(before) << "the old scene is gone";
  EXPECT_EQ(game::Base::currentLevel, 1);
  // The score is static and outlives the scene; the win's reload does not clear it, while Restart
  // below does.
  EXPECT_EQ(game::mc::score, 40);
  // The labels count levels from one: index 1 shows as 2, with 3 as the level after it.
  EXPECT_EQ(Text(ball().levelFrom), "2");
  EXPECT_EQ(Text(ball().levelTo), "3");
  EXPECT_EQ(game::mc::Unit(), 2);

  ball().Restart();
  EXPECT_EQ(game::mc::score, 0);
  Frames(2);
  EXPECT_EQ(game::Base::currentLevel, 1) << "a restart replays the same level";
}

TEST_F(OutcomeTest, ARevivedBallPassesTheBlockThenThePlatformBeforeTheFailAgain) {
  Load(0);
  Pass(3);  // id 3, score 6, combo 4
  ASSERT_EQ(game::mc::score, 6);
  FailOnHazard();
  ASSERT_TRUE(ball().reviveShown);
  // Taken before the revive, because the inserted block moves this platform from index 2 to index
  // 3.
  engine::GameObject* passedBefore = &platform(2);
  Frames(1);  // the failing contact's kick is spent on the stopped body
  const float failY = ball().transform().position().y;
  const float camY = engine::Camera::main()->transform().position().y;

  ball().Revive();
  EXPECT_TRUE(ball().isActive);
  EXPECT_FALSE(ball().GetComponent<engine::Rigidbody>()->isKinematic);
  EXPECT_FALSE(ball().restartMenu->activeSelf());
  EXPECT_FLOAT_EQ(ball().transform().localScale().x, 1.816f);
  // Platform 3 lies at -45 and the ball failed about 3 above it, near -42. Twenty units up is
  // about -22, which is above the block at -30, so the ball can land on it.
  EXPECT_FLOAT_EQ(ball().transform().position().y, failY + 20.f);
  EXPECT_FLOAT_EQ(engine::Camera::main()->transform().position().y, camY + 20.f);
  // The index steps back from 3 to 2 to name the block, which takes the place of the last platform
  // passed.
  ASSERT_EQ(ball().currentPlayformId, 2);
  // Ten platforms, the finish and the block make twelve.
  EXPECT_EQ(base().platforms.size(), static_cast<size_t>(kPlatforms + 2));
  EXPECT_NE(&platform(2), passedBefore) << "the block is the next platform";
  EXPECT_EQ(&platform(3), passedBefore);

  // The combo is u after the failing contact; dropping below the block passes it, and the
  // next frame passes the old platform at the same height as a clean pass.
  ASSERT_EQ(ball().scoreInRow, 1);
  // The ball now lies below two entries of equal height, yet a frame passes only one of them. The
  // first frame earns 1 (6 to 7), the second earns 2 (7 to 9).
  Below(2);
  Frames(1);
  EXPECT_EQ(ball().currentPlayformId, 3);
  EXPECT_EQ(game::mc::score, 7);
  Frames(1);
  EXPECT_EQ(ball().currentPlayformId, 4);
  EXPECT_EQ(game::mc::score, 9) << "clean: earns the combo 2";
  EXPECT_EQ(ball().scoreInRow, 3);
}

TEST_F(OutcomeTest, AReviveBeforeTheFirstPassKeepsCountingPassesAndScore) {
  Load(0);
  FailOnHazard(0);  // on the top platform, nothing passed yet
  ASSERT_EQ(ball().currentPlayformId, 0);
  Frames(1);
  ball().Revive();
  // Stepping back by one, as after a later fail, would give -1 here.
  ASSERT_EQ(ball().currentPlayformId, 0) << "the index stays inside the list";
  EXPECT_EQ(base().platforms.size(), static_cast<size_t>(kPlatforms + 2));
  EXPECT_EQ(base().platforms[0]->name(), "TestBlock");
  // The block, then the platform it stands in for, then the next ones: each pass counts.
  Below(0);
  Frames(1);
  EXPECT_EQ(ball().currentPlayformId, 1);
  EXPECT_EQ(game::mc::score, 1);
  Frames(1);
  EXPECT_EQ(ball().currentPlayformId, 2);
  EXPECT_EQ(game::mc::score, 3);
  // The insertion moved platform 1, at -15, to index 2. Its pass is the third in a row and earns
  // 3, so the score goes from 3 to 6.
  DropPast(2);
  EXPECT_EQ(ball().currentPlayformId, 3);
  EXPECT_EQ(game::mc::score, 6);
  EXPECT_GT(ball().progression->fillAmount(), 0.f);
}

TEST_F(OutcomeTest, ASecondFailInOneSceneLoadMakesNoOffer) {
  Load(0);
  Pass(1);
  FailOnHazard();
  EXPECT_TRUE(menu().reviveBlock->activeSelf());
  // Three hundred frames are 5 s of game time.
  Frames(300);  // the countdown ends
  EXPECT_FALSE(menu().reviveBlock->activeSelf());
  ball().Revive();
  Frames(1);
  // The list now starts with the block, old platform 0 and old platform 1, so index 2 is the
  // platform of the first fail. The index must be given: the default would pick the block, whose
  // template has no Hazard piece.
  FailOnHazard(2);  // the platform after the block
  EXPECT_TRUE(ball().restartMenu->activeSelf());
  // One more frame, so that an offer made late would show up too.
  Frames(1);
  EXPECT_FALSE(menu().reviveBlock->activeSelf());
}

TEST_F(OutcomeTest, TheCoinBalanceIsReadBackAtEverySceneLoad) {
  Load(0);
  EXPECT_EQ(ball().currency, 0) << "no stored balance is 0";
  ball().AddMoney(120);
  // A restart and a plain reload both start from the stored balance; a later gain adds to it.
  ball().Restart();
  Frames(2);
  EXPECT_EQ(ball().currency, 120);
  EXPECT_EQ(Text(ball().currencyText), "120");
  ball().AddMoney(30);
  // Loads the game scene at once, with no Restart involved, so the stored balance is the only way
  // for the 150 to get across.
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_EQ(ball().currency, 150);
  EXPECT_EQ(Prefs::GetInt("currency"), 150);
  // Enough stored coins make the next decoration affordable right away.
  ASSERT_FALSE(ball().currencyList.empty());
  // Exactly the price: a balance equal to it is already enough.
  Prefs::SetInt("currency", ball().currencyList[0]);
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_TRUE(ball().AnimatedButton->activeSelf());
}

TEST_F(OutcomeTest, LevelUpBuysTheNextDecorationAndOpensTheShopAtTheEnd) {
  Load(0);
  auto& m = ball();
  const int n = static_cast<int>(m.objects.size());
  // One price more than there are objects, so the index is still valid once the last decoration
  // has been bought.
  ASSERT_EQ(m.currencyList.size(), static_cast<size_t>(n + 1));
  // One coin short of the price, the closest balance that must be refused.
  m.currency = m.currencyList[0] - 1;
  m.LevelUp();
  EXPECT_EQ(m.currentObjectLevel, 0) << "not enough coins";
  m.currency = m.currencyList[0] + 7;
  m.LevelUp();
  EXPECT_EQ(m.currentObjectLevel, 1);
  EXPECT_EQ(m.currency, 7);
  EXPECT_EQ(Prefs::GetInt("currency"), 7);
  EXPECT_EQ(Prefs::GetInt("currentObjectLevel"), 1);
  EXPECT_TRUE(m.objects[0]->activeSelf());
  EXPECT_TRUE(m.objects[0]->GetComponent<engine::Animator>()->IsInState("Base Layer.appear"));

  // Past the last object with the extra price in hand: LevelUp must take the shop branch although
  // the coins would suffice.
  m.currentObjectLevel = n;
  m.currency = m.currencyList[static_cast<size_t>(n)];
  engine::LogCapture log;
  m.LevelUp();
  EXPECT_EQ(m.currency, m.currencyList[static_cast<size_t>(n)]) << "nothing charged";
  EXPECT_TRUE(log.Has("I 接口：ShowADOnPlay()没有实现")) << "the shop was opened";
  EXPECT_TRUE(menu().skinsComingSoon->IsInState("Base Layer.comingSoon"));
}

TEST_F(OutcomeTest, AddMoneyPaysAndStoresAndSaturatesAtTheEndsOfTheIntRange) {
  Load(0);
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    int held, money, after;
  };
  // A plain loss (12 - 5 = 7), a gain that would end 40 above the largest int, one that starts at
  // that limit, and a loss that would end 47 below the smallest. The last three must stop at the
  // limit instead of wrapping.
  for (const Case& c : {Case{12, -5, 7}, Case{kMax - 10, 50, kMax}, Case{kMax, 1, kMax},
                        Case{kMin + 3, -50, kMin}}) {
    SCOPED_TRACE(std::to_string(c.held) + " + " + std::to_string(c.money));
    ball().currency = c.held;
    ball().AddMoney(c.money);
    EXPECT_EQ(ball().currency, c.after);
    EXPECT_EQ(Prefs::GetInt("currency"), c.after);
  }
}

TEST_F(OutcomeTest, AShortPriceListIsNeverAffordableAndNeverReadPastItsEnd) {
  Load(0);
  auto& m = ball();
  m.currencyList = {10};  // shorter than objects + 1
  m.currentObjectLevel = 1;
  // Far more than any price in the list, so only the missing entry at index 1 can be the reason
  // for the refusal.
  m.currency = 1000000;
  m.UpdateObjects();
  EXPECT_FALSE(m.AnimatedButton->activeSelf());
  m.LevelUp();
  EXPECT_EQ(m.currency, 1000000);
  EXPECT_EQ(m.currentObjectLevel, 1);
}

TEST_F(OutcomeTest, TheLevelUpButtonShowsWhileTheNextObjectIsAffordable) {
  // Level 2 means two objects are bought: indices 0 and 1 are shown, and the next price is entry
  // 2.
  Prefs::SetInt("currentObjectLevel", 2);
  Load(0);
  auto& m = ball();
  EXPECT_EQ(m.currentObjectLevel, 2);
  EXPECT_TRUE(m.objects[0]->activeSelf());
  EXPECT_TRUE(m.objects[1]->activeSelf());
  EXPECT_FALSE(m.objects[2]->activeSelf());
  // No balance is stored, so the ball holds 0 coins and the button stays hidden until the price is
  // reached below.
  EXPECT_FALSE(m.AnimatedButton->activeSelf());
  EXPECT_EQ(Text(m.levelUpText), std::to_string(m.currencyList[2]));
  m.currency = m.currencyList[2];
  m.UpdateObjects();
  EXPECT_TRUE(m.AnimatedButton->activeSelf());
}

TEST_F(OutcomeTest, StartWorldWipesTheStoreAndLeavesTheCohortName) {
  Prefs::SetInt("currentLevel", 3);
  Prefs::SetInt("bestScore", 120);
  Prefs::SetInt("soundsOn", 0);
  Prefs::SetInt("BGM_VOLUME_TYPE", 4);
  Load(3);
  game::mc::score = 55;
  // Run first so that StartWorld has to replace the outcome of another switch as well.
  ball().StartBase();
  ball().StartWorld();
  EXPECT_EQ(Prefs::GetString("PellamKit_Cohort"), "WorldBuilder");
  // The cohort name is the single key left, so the four values set above are gone, along with
  // anything else stored since.
  EXPECT_EQ(engine_.prefs().values().size(), 1u);
  Frames(2);  // the reload, then the new scene's first frame
  EXPECT_EQ(game::Base::currentLevel, 0);
  EXPECT_EQ(Text(ball().best), "最佳: 0");
  // The stored soundsOn of 0 was wiped too, so the new scene starts at full volume.
  EXPECT_EQ(engine::AudioListener::volume(), 1.f);
  EXPECT_EQ(game::mc::score, 55) << "the run's score in memory stays";
  EXPECT_EQ(ball().gameId, game::GameType::GAME_ANIM);
}

TEST_F(OutcomeTest, TheProgressPinShowsAtTheFinishIndex) {
  Load(0);
  EXPECT_FALSE(ball().LevelPassedPin->gameObject().activeSelf());
  ball().currentPlayformId = kPlatforms;
  // Above the whole column, so the frame passes no platform and the index stays at the finish.
  SetBallY(20.f);
  Frames(1);
  EXPECT_TRUE(ball().LevelPassedPin->gameObject().activeSelf());
}

}  // namespace

namespace {

TEST_F(OutcomeTest, TheStateReportCarriesTheRunFields) {
  engine::Prefs::SetInt("bestScore", 9);
  Load(0);
  DropPast(0);
  FailOnHazard();
  nlohmann::json state;
  app::RunState(state);
  // One clean pass at level 0 earns 1, which is below the stored best of 9, so the fail leaves
  // that best alone. One of ten platforms gives the 10% below.
  EXPECT_EQ(state["score"], 1);
  EXPECT_EQ(state["bestScore"], 9);
  EXPECT_EQ(state["currentPlayformId"], 1);
  EXPECT_EQ(state["isActive"], false);
  EXPECT_EQ(state["reviveShown"], true);
  EXPECT_EQ(state["restartPercentage"], "10% 完成度");
  // For these keys only their presence is checked, not their values.
  for (const char* key : {"scoreInRow", "isGameStarted", "currency", "levelText"})
    EXPECT_TRUE(state.contains(key)) << key;
}

}  // namespace
