// The level builder: heights and column size from the counts, the platforms' turns and the order
// of the random draws, the endless generator, the revive block, and bad count lists or pools.
#include <cmath>

#include "engine/core/time.h"
#include "game/tower_platform.h"
#include "tower_test_support.h"

namespace towertest {
namespace {

using engine::GameObject;

// The difference a - b of two angles in degrees, wrapped into (-180, 180].
float AngleDiff(float a, float b) {
  float d = std::fmod(a - b, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d <= -180.f) d += 360.f;
  return d;
}

float Sign() { return engine::Random::Range(-5, 5) >= 0 ? 1.f : -1.f; }

using LevelBuilder = TowerTest;

TEST_F(LevelBuilder, HeightsAndColumnForTwoOneOneOne) {
  GameObject* cylinder = nullptr;
  Load(0, Counts(2, 1, 1, 1, [&](game::Base& b) {
         cylinder = GameObject::Create("Cylinder");
         b.mainBranch = cylinder;
       }));
  const std::vector<float> expected = {0.f, -15.f, -30.f, -45.f, -62.5f, -80.5f};
  ASSERT_EQ(Heights().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(Heights()[i], expected[i]) << i;
  EXPECT_EQ(Names().back(), "Finish");
  EXPECT_EQ(Names()[0].substr(0, 5), "begin");
  EXPECT_EQ(Names()[2].substr(0, 4), "easy");
  EXPECT_EQ(Names()[3].substr(0, 3), "mid");
  EXPECT_EQ(Names()[4].substr(0, 4), "hard");
  EXPECT_FLOAT_EQ(base_->currentYOffset, -80.5f);
  EXPECT_FLOAT_EQ(cylinder->transform().position().y, 4.75f);
  EXPECT_FLOAT_EQ(cylinder->transform().position().x, 0.f);
  EXPECT_FLOAT_EQ(cylinder->transform().localScale().y, 85.25f);
  EXPECT_FLOAT_EQ(cylinder->transform().localScale().x, 9.9f);
  EXPECT_FLOAT_EQ(cylinder->transform().localScale().z, 9.9f);
  // Every platform hangs under the column holder, so turning it turns them all.
  for (auto& p : base_->platforms) EXPECT_EQ(p->parentObject(), &base_->gameObject());
}

TEST_F(LevelBuilder, AllCountsZeroPlaceOnlyTheFinishAtTheStartingOffset) {
  Load(0, Counts(0, 0, 0, 0, [](game::Base& b) { b.currentYOffset = 7.f; }));
  ASSERT_EQ(Names(), std::vector<std::string>{"Finish"});
  EXPECT_FLOAT_EQ(Heights()[0], 7.f);
  EXPECT_FLOAT_EQ(base_->currentYOffset, 7.f);
}

TEST_F(LevelBuilder, ReadsTheStoredLevelIndexIntoTheStaticLevel) {
  Load(3, [](game::Base& b) {
    b.beginCount = {0, 0, 0, 2};
    b.easyCount = b.midCount = b.hardCount = {0, 0, 0, 0};
  });
  EXPECT_EQ(game::Base::currentLevel, 3);
  EXPECT_EQ(base_->platforms.size(), 3u);
}

TEST_F(LevelBuilder, FirstPlatformTurn) {
  // A level that starts with a begin (or easy) platform turns it by -20 degrees exactly.
  Load(0, Counts(1, 0, 0, 0));
  EXPECT_NEAR(AngleDiff(YawOf(base_->platforms[0]->transform().rotation()), -20.f), 0.f, 1e-3f);

  // A level that starts with a mid platform adds the first random turn before placing it.
  engine::Random::Seed(99);
  const float sign = Sign();
  const float turn = static_cast<float>(engine::Random::Range(80, 120));
  engine::Random::Seed(99);
  Load(0, Counts(0, 0, 1, 0));
  EXPECT_NEAR(AngleDiff(YawOf(base_->platforms[0]->transform().rotation()), -20.f + sign * turn),
              0.f, 1e-3f);
}

TEST_F(LevelBuilder, RandomDrawsComeInTheDocumentedOrder) {
  for (uint64_t seed : {1u, 7u, 12345u}) {
    // Replay the draws: begin and easy draw element, sign, turn; mid and hard draw sign, turn,
    // element; the finish draws sign and turn.
    engine::Random::Seed(seed);
    struct Step {
      std::string name;
      float angle;
    };
    std::vector<Step> expected;
    float angle = -20.f;
    const int e0 = engine::Random::Range(0, 3);
    expected.push_back({"begin" + std::to_string(e0), angle});
    angle += Sign() * static_cast<float>(engine::Random::Range(20, 60));
    const int e1 = engine::Random::Range(0, 3);
    expected.push_back({"easy" + std::to_string(e1), angle});
    angle += Sign() * static_cast<float>(engine::Random::Range(60, 80));
    angle += Sign() * static_cast<float>(engine::Random::Range(80, 120));
    expected.push_back({"mid" + std::to_string(engine::Random::Range(0, 3)), angle});
    angle += Sign() * static_cast<float>(engine::Random::Range(90, 180));
    expected.push_back({"hard" + std::to_string(engine::Random::Range(0, 3)), angle});
    angle += Sign() * static_cast<float>(engine::Random::Range(90, 180));
    expected.push_back({"Finish", angle});

    engine::Random::Seed(seed);
    Load(0, Counts(1, 1, 1, 1));
    ASSERT_EQ(base_->platforms.size(), expected.size()) << seed;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(base_->platforms[i]->name(), expected[i].name) << "seed " << seed << " #" << i;
      EXPECT_NEAR(AngleDiff(YawOf(base_->platforms[i]->transform().rotation()), expected[i].angle),
                  0.f, 1e-3f)
          << "seed " << seed << " #" << i;
    }
    EXPECT_NEAR(AngleDiff(base_->constructAngle, angle), 0.f, 1e-3f);
  }
}

TEST_F(LevelBuilder, ShorterLevelsVariantDividesEachCountByThree) {
  // The column is created before the ball, so it reads the scene's gameId before the ball's
  // creation hook changes it.
  engine_.prefs().SetInt("currentLevel", 0);
  engine_.scenes().SetBuildList({{"tower", [] {
                                    GameObject* column = GameObject::Create("Column");
                                    GameObject* ball = GameObject::Create("Ball");
                                    ball->AddComponent<game::mc>(
                                        [](game::mc& m) { m.gameId = game::GameType::GAME_SHORT; });
                                    column->AddComponent<game::Base>([](game::Base& b) {
                                      b.begin = Pool("begin", 1);
                                      b.easy = Pool("easy", 1);
                                      b.finish = engine::Resources::LoadTemplate("Finish");
                                      b.beginCount = {7};
                                      b.easyCount = {5};
                                      b.midCount = b.hardCount = {2};
                                    });
                                  }}});
  engine_.scenes().LoadNow(0);
  base_ = game::Base::Instance();
  // 7 / 3 = 2 begin, 5 / 3 = 1 easy, 2 / 3 = 0 mid and hard, then the finish.
  EXPECT_EQ(Names(), (std::vector<std::string>{"begin0", "begin0", "easy0", "Finish"}));
}

// ----- Faults in the scene data -----

TEST_F(LevelBuilder, LevelIndexWithoutCountsBuildsTheLastLevelThatHasThem) {
  for (int stored : {9, -2, 4}) {
    engine::LogCapture log;
    Load(stored, [](game::Base& b) {
      b.beginCount = {1, 2, 3, 4};
      b.easyCount = {0, 0, 0, 0, 0};  // longer than the others: only four levels have counts
      b.midCount = {0, 0, 0, 0};
      b.hardCount = {0, 0, 0, 0};
    });
    EXPECT_EQ(log.Count("has no platform counts"), 1) << stored;
    EXPECT_TRUE(log.Has("E Base: level index " + std::to_string(stored) +
                        " has no platform counts; building level 3"))
        << stored;
    EXPECT_EQ(base_->platforms.size(), 5u) << stored;  // level 3: four begin plus the finish
    EXPECT_EQ(game::Base::currentLevel, 3) << stored;
  }
}

TEST_F(LevelBuilder, NoCountsAtAllBuildsOnlyTheFinish) {
  engine::LogCapture log;
  Load(0, [](game::Base& b) { b.beginCount = {2}; });  // the other three lists are empty
  EXPECT_EQ(log.Count("has no platform counts"), 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"Finish"});
}

TEST_F(LevelBuilder, EmptyPoolIsSkippedWithOneErrorLine) {
  engine::LogCapture log;
  Load(0, Counts(1, 0, 3, 1, [](game::Base& b) { b.mid.clear(); }));
  EXPECT_TRUE(log.Has("E Base: the platform pool \"mid\" is empty; its 3 platforms are skipped"));
  EXPECT_EQ(log.Count("is empty"), 1);
  ASSERT_EQ(base_->platforms.size(), 3u);
  EXPECT_EQ(Names()[0].substr(0, 5), "begin");
  EXPECT_EQ(Names()[1].substr(0, 4), "hard");
  EXPECT_FLOAT_EQ(Heights()[1], -15.f);
  EXPECT_FLOAT_EQ(Heights()[2], -33.f);
}

// ----- The endless level -----

class EndlessLevel : public TowerTest {
 protected:
  // Level 5 with a ball far above, so the generator always wants another platform.
  void LoadEndless() {
    Load(game::Base::kEndlessLevel, [this](game::Base& b) {
      cylinder_ = GameObject::Create("Cylinder");
      cylinder_->transform().SetPosition({0.f, 3.f, 0.f});
      b.mainBranch = cylinder_;
      b.generateThreshold = 1e9f;
    });
  }
  // Frames of 0.1 s: the generator steps once per frame.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(0.1f);
  }
  GameObject* cylinder_ = nullptr;
};

TEST_F(EndlessLevel, PlacesOnePlatformAtOnceAndKeepsTheColumn) {
  LoadEndless();
  ASSERT_EQ(base_->platforms.size(), 1u);
  EXPECT_FLOAT_EQ(Heights()[0], 0.f);
  EXPECT_EQ(game::Base::currentLevel, 5);
  EXPECT_FLOAT_EQ(cylinder_->transform().position().y, 3.f);
  EXPECT_FLOAT_EQ(cylinder_->transform().localScale().y, 1.f);
  Steps(3);
  EXPECT_EQ(base_->platforms.size(), 4u);
  // Each step goes down by its pool's height step.
  for (size_t i = 1; i < Heights().size(); ++i) {
    const float step = Heights()[i - 1] - Heights()[i];
    EXPECT_TRUE(step == 15.f || step == 17.5f || step == 18.f) << step;
  }
}

TEST_F(EndlessLevel, StopsWhileEnoughPlatformsLieBelowTheBall) {
  Load(game::Base::kEndlessLevel, [](game::Base& b) {
    GameObject* ball = GameObject::Create("Ball");
    b.playerTransform = ball;
  });
  Steps(40);
  // Platforms are added until the lowest is at least 60 below the ball (at height 0).
  const float lowest = Heights().back();
  EXPECT_LE(lowest, -60.f);
  EXPECT_GT(Heights()[Heights().size() - 2], -60.f);
}

TEST_F(EndlessLevel, HoldsAtMostFiftyAndDropsTheTopmostWithAllItsPieces) {
  LoadEndless();
  while (base_->platforms.size() < 50) Steps(1);
  ASSERT_EQ(base_->platforms.size(), 50u);

  // Shatter the topmost platform as the ball does: its pieces are detached to the scene root
  // and deactivated; a decal sits on one of them.
  engine::Ref<GameObject> top = base_->platforms[0];
  engine::Ref<GameObject> second = base_->platforms[1];
  std::vector<engine::Ref<GameObject>> pieces;
  for (int i = 0; i < top->transform().childCount(); ++i)
    pieces.emplace_back(&top->transform().GetChild(i)->gameObject());
  ASSERT_EQ(pieces.size(), 2u);
  engine::Ref<GameObject> decal = GameObject::Create("Decal", &pieces[0]->transform());
  for (auto& p : pieces) p->transform().SetParent(nullptr, true);
  for (auto& p : pieces) p->SetActive(false);
  top->SetActive(false);

  Steps(1);
  EXPECT_EQ(base_->platforms.size(), 50u);
  EXPECT_FALSE(top) << "the dropped platform is destroyed";
  for (auto& p : pieces) EXPECT_FALSE(p) << "a detached piece of the dropped platform stays";
  EXPECT_FALSE(decal);
  EXPECT_EQ(base_->platforms[0], second) << "every later platform moves up by one";

  // Over a long run nothing piles up: the scene keeps 50 platforms' worth of objects.
  Steps(200);
  EXPECT_EQ(base_->platforms.size(), 50u);
  size_t objects = 0;
  for (GameObject* o : engine::AllSceneObjects()) objects += o != nullptr;
  EXPECT_LE(objects, 1u + 50u * 3u + 2u);
}

TEST_F(EndlessLevel, DroppedUnshatteredPlatformTakesItsPiecesWithIt) {
  LoadEndless();
  while (base_->platforms.size() < 50) Steps(1);
  engine::Ref<GameObject> top = base_->platforms[0];
  engine::Ref<GameObject> piece = &top->transform().GetChild(0)->gameObject();
  Steps(1);
  EXPECT_FALSE(top);
  EXPECT_FALSE(piece);
}

TEST_F(EndlessLevel, BallIndexFollowsTheListWhenTheTopmostIsDropped) {
  Load(
      game::Base::kEndlessLevel, [](game::Base& b) { b.generateThreshold = 1e9f; },
      /*withBall=*/true);
  game::mc* ball = game::mc::Instance();
  ASSERT_NE(ball, nullptr);
  while (base_->platforms.size() < 50) Steps(1);
  ball->currentPlayformId = 10;
  engine::Ref<GameObject> next = base_->platforms[10];
  Steps(1);
  ASSERT_EQ(base_->platforms.size(), 50u);
  EXPECT_EQ(ball->currentPlayformId, 9);
  EXPECT_EQ(base_->platforms[9], next) << "the ball still names the platform it will pass next";
  // An index at the top stays at the top.
  ball->currentPlayformId = 0;
  Steps(1);
  EXPECT_EQ(ball->currentPlayformId, 0);
}

TEST_F(EndlessLevel, EmptyDrawnPoolPlacesNothingAndReportsOnce) {
  engine::LogCapture log;
  Load(game::Base::kEndlessLevel, [](game::Base& b) {
    b.generateThreshold = 1e9f;
    b.begin.clear();
    b.easy.clear();
    b.mid.clear();
  });
  Steps(60);
  EXPECT_EQ(log.Count("is empty"), 3);
  EXPECT_TRUE(log.Has("E Base: the platform pool \"begin\" is empty; its platforms are skipped"));
  ASSERT_FALSE(base_->platforms.empty());
  for (auto& name : Names()) EXPECT_EQ(name.substr(0, 4), "hard");
}

// ----- Revive -----

TEST_F(LevelBuilder, ReviveInsertsTheBlockLevelWithPlatformK) {
  Load(0, Counts(3, 1, 1, 1), /*withBall=*/true);
  game::mc* ball = game::mc::Instance();
  ASSERT_NE(ball, nullptr);
  // Turn the column by 30 degrees, as a drag would have.
  base_->currentAngle = 30.f;
  engine_.Frame(1.f / 60.f);
  ASSERT_NEAR(YawOf(base_->transform().rotation()), 30.f, 1e-3f);

  const std::vector<float> before = Heights();
  engine::Ref<GameObject> atK = base_->platforms[2];
  base_->Revive(2);
  EXPECT_FLOAT_EQ(base_->currentAngle, 0.f);
  ASSERT_EQ(base_->platforms.size(), before.size() + 1);
  GameObject* block = base_->platforms[2].get();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->name(), "Block");
  EXPECT_EQ(block->parentObject(), &base_->gameObject());
  EXPECT_FLOAT_EQ(Heights()[2], before[2]);
  EXPECT_EQ(base_->platforms[3], atK) << "the platforms from k on move one place down";
  EXPECT_FALSE(atK->activeSelf()) << "the block stands in for the platform level with it";
  EXPECT_TRUE(block->activeSelf());
  EXPECT_NEAR(YawOf(block->transform().rotation()), 50.f, 1e-3f);

  // On its next frame the column is back at 0, so the block ends up at 50 - 30 = 20 degrees.
  engine_.Frame(1.f / 60.f);
  EXPECT_NEAR(YawOf(base_->transform().rotation()), 0.f, 1e-3f);
  EXPECT_NEAR(YawOf(block->transform().rotation()), 20.f, 1e-3f);
}

TEST_F(LevelBuilder, ReviveIndexOutsideTheListStaysInside) {
  Load(0, Counts(2, 0, 0, 0));
  for (int index : {-1, 99}) {
    engine::LogCapture log;
    const size_t count = base_->platforms.size();
    base_->Revive(index);
    EXPECT_EQ(log.Count("outside the platform list"), 1) << index;
    ASSERT_EQ(base_->platforms.size(), count + 1);
    const size_t at = index < 0 ? 0 : count - 1;
    EXPECT_EQ(base_->platforms[at]->name(), "Block") << index;
    EXPECT_FLOAT_EQ(Heights()[at], Heights()[at + 1]) << index;
  }
}

TEST_F(LevelBuilder, ReviveWithNoPlatformPlacesNothing) {
  engine::LogCapture log;
  Load(game::Base::kEndlessLevel, [](game::Base& b) {
    b.begin.clear();
    b.easy.clear();
    b.mid.clear();
    b.hard.clear();
  });
  ASSERT_TRUE(base_->platforms.empty());
  base_->Revive(0);
  EXPECT_EQ(log.Count("Revive with no platform"), 1);
  EXPECT_TRUE(base_->platforms.empty());
}

}  // namespace
}  // namespace towertest
