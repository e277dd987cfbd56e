// The Android bridge backends and the random source.
#include <gmock/gmock.h>

#include "core_test_support.h"
#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_host.h"
#include "engine/platform/test_twins.h"

using namespace engine;

// No Engine exists in this test, yet Bridge() can still be called: it answers with a backend that
// refuses every operation by throwing. The handle 1 was never opened, and the calls throw
// BridgeError all the same, which callers can catch.
TEST(BridgeTest, NullBridgeFailsEveryOperationCatchably) {
  EXPECT_THROW(Bridge().OpenClass(kPlayerClass), BridgeError);
  EXPECT_THROW(Bridge().GetStaticObjectField(1, kCurrentActivityField), BridgeError);
  EXPECT_THROW(Bridge().Call(1, "ShowVideo", {}), BridgeError);
  EXPECT_THROW(Bridge().CallStatic(1, "Initialize", {}), BridgeError);
}

TEST(BridgeTest, TestHostRecordsImplementedCallsAndRepliesLater) {
  EngineConfig config;
  config.inMemoryPrefs = true;
  Engine engine(config);
  auto host = std::make_unique<TestHost>();
  TestHost* h = host.get();
  // The 3 is the argument count the host accepts: the call with three strings goes through, while
  // the one with a single string throws.
  h->Implement("ShowVideo", 3);
  h->ReplyAfter("ShowVideo", 2);
  engine.SetBridge(std::move(host));

  JavaHandle cls = Bridge().OpenClass(kPlayerClass);
  JavaHandle act = Bridge().GetStaticObjectField(cls, kCurrentActivityField);
  Bridge().Call(act, "ShowVideo",
                {std::string("QX_RewardManager"), std::string("RewardCallBack"), std::string("")});
  EXPECT_THROW(Bridge().Call(act, "ShowVideo", {std::string("one")}), BridgeError) << "wrong arity";
  EXPECT_THROW(Bridge().Call(act, "ShowSanXing", {}), BridgeError);
  Bridge().Release(act);
  Bridge().Release(cls);
  EXPECT_EQ(h->openHandles(), 0);
  // Three calls were tried but only one is recorded, so a refused call leaves no trace in the
  // list.
  ASSERT_EQ(h->calls.size(), 1u);
  EXPECT_THAT(h->calls[0].args, ::testing::ElementsAre("QX_RewardManager", "RewardCallBack", ""));
}

// Each engine starts on the null twins and owns what it was given: nothing carries over.
TEST(PlatformTest, ANewEngineStartsOnTheNullTwins) {
  EngineConfig config;
  config.inMemoryPrefs = true;
  {
    // The inner scope destroys this engine before the next one is built, so whatever the static
    // Leaderboard and Bridge() calls reach afterwards cannot come from it.
    Engine engine(config);
    auto board = std::make_unique<TestLeaderboard>();
    board->SetSignInSucceeds(true);
    engine.SetLeaderboard(std::move(board));
    Leaderboard::SignIn(nullptr);
    EXPECT_TRUE(Leaderboard::IsSignedIn());
    engine.SetBridge(std::make_unique<TestHost>());
    EXPECT_NO_THROW(Bridge().OpenClass(kPlayerClass));
  }
  Engine engine(config);
  EXPECT_FALSE(Leaderboard::IsSignedIn());
  // Starts as true so that false can only come from the callback, which must have run before
  // SignIn returned, as no frame is run in between.
  bool outcome = true;
  Leaderboard::SignIn([&](bool ok) { outcome = ok; });
  EXPECT_FALSE(outcome);
  EXPECT_EQ(Leaderboard::LocalUserName(), "");
  EXPECT_THROW(Bridge().OpenClass(kPlayerClass), BridgeError);
  EXPECT_TRUE(engine.audioOutput().silent());
  EXPECT_FALSE(engine.window().hasContext());
  Haptics::LightImpact();  // the null device takes it and does nothing
}

TEST(RandomTest, SeededSourceRepeatsAndRangesHoldTheirEnds) {
  Random::Seed(42);
  std::vector<int> a;
  for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 3));
  Random::Seed(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 3), a[static_cast<size_t>(i)]);
  bool sawTop = false;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(0, 3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
    // The upper end of an integer range is left out, so 2 is the highest value Range(0, 3) can
    // give; the float range may touch both ends.
    sawTop |= v == 2;
    float f = Random::Range(-1.f, 1.f);
    EXPECT_GE(f, -1.f);
    EXPECT_LE(f, 1.f);
  }
  EXPECT_TRUE(sawTop);
  // An empty integer range gives its lower end.
  EXPECT_EQ(Random::Range(5, 5), 5);
}
