// The Android bridge backends and the random source.
#include <gmock/gmock.h>

#include "core_test_support.h"
#include "engine/core/random.h"
#include "engine/platform/android_bridge.h"

using namespace engine;

TEST(BridgeTest, DesktopBridgeFailsEveryOperationCatchably) {
  SetBridge(nullptr);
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
  h->Implement("ShowVideo", 3);
  h->ReplyAfter("ShowVideo", 2);
  SetBridge(std::move(host));

  JavaHandle cls = Bridge().OpenClass(kPlayerClass);
  JavaHandle act = Bridge().GetStaticObjectField(cls, kCurrentActivityField);
  Bridge().Call(act, "ShowVideo",
                {std::string("QX_RewardManager"), std::string("RewardCallBack"), std::string("")});
  EXPECT_THROW(Bridge().Call(act, "ShowVideo", {std::string("one")}), BridgeError) << "wrong arity";
  EXPECT_THROW(Bridge().Call(act, "ShowSanXing", {}), BridgeError);
  Bridge().Release(act);
  Bridge().Release(cls);
  EXPECT_EQ(h->openHandles(), 0);
  ASSERT_EQ(h->calls.size(), 1u);
  EXPECT_THAT(h->calls[0].args, ::testing::ElementsAre("QX_RewardManager", "RewardCallBack", ""));
  SetBridge(nullptr);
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
    sawTop |= v == 2;
    float f = Random::Range(-1.f, 1.f);
    EXPECT_GE(f, -1.f);
    EXPECT_LE(f, 1.f);
  }
  EXPECT_TRUE(sawTop);
  EXPECT_EQ(Random::Range(5, 5), 5);
}
