// The ad-zone initializer (silent off the device, progress lines and an error let through on it)
// and the placement helper of the kit's set-up steps.
#include "adkit/ad_zone_init.h"

#include <gmock/gmock.h>

#include <cmath>

#include "adkit/qx_kuo_zhan.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_host.h"

using namespace engine;
using adkit::AdZoneInit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The tests register the fake class under this name and expect the recorded call to carry it too,
// so both sides change together.
constexpr const char* kAdZoneClass = "adzoneinit.pellam.io.adzoneinit.AdZoneInit";

class AdZoneInitTest : public ::testing::Test {
 protected:
  // Declared before the log capture, so it is built first and destroyed last.
  Engine engine_{EngineConfig::InMemory()};  // owns the bridge
  // Installs a fresh test host as the bridge. The raw pointer is taken before the move because the
  // unique_ptr is empty afterwards; the returned reference is borrowed and must not be used once
  // another bridge is set.
  TestHost& Host() {
    auto host = std::make_unique<TestHost>();
    TestHost* h = host.get();
    SetBridge(std::move(host));
    return *h;
  }
  LogCapture log_;
};

// A null bridge stands for running off the device. The check covers both halves of being silent:
// no exception and no log line.
TEST_F(AdZoneInitTest, OffTheDeviceItWritesNothingAndDoesNothing) {
  SetBridge(nullptr);
  EXPECT_NO_THROW(AdZoneInit::Initialize());
  EXPECT_THAT(log_.lines, IsEmpty());
}

// The host knows no class here, so the class lookup is what throws. Each progress line is written
// before its step, which is why the line for the failing step is still in the log.
TEST_F(AdZoneInitTest, AnApplicationWithoutTheClassStopsAfterTwoLinesWithAnError) {
  TestHost& host = Host();
  EXPECT_THROW(AdZoneInit::Initialize(), BridgeError);
  EXPECT_THAT(log_.lines, ElementsAre("I [AdZoneInitializer] Getting activity...",
                                      "I [AdZoneInitializer] Gettint AdZoneInit class"));
  // Handles taken before the throw must be released while the exception unwinds.
  EXPECT_EQ(host.openHandles(), 0);
}

// Two calls give the full four lines twice and two recorded calls, so nothing is remembered from
// the first call.
TEST_F(AdZoneInitTest, ItHandsTheActivityToTheStaticInitializeOnEveryCall) {
  TestHost& host = Host();
  host.AddClass(kAdZoneClass, {"Initialize"});
  AdZoneInit::Initialize();
  AdZoneInit::Initialize();
  EXPECT_THAT(log_.lines,
              ElementsAre("I [AdZoneInitializer] Getting activity...",
                          "I [AdZoneInitializer] Gettint AdZoneInit class",
                          "I [AdZoneInitializer] Calling Initialize of AdZoneInit",
                          "I [AdZoneInitializer] Done", "I [AdZoneInitializer] Getting activity...",
                          "I [AdZoneInitializer] Gettint AdZoneInit class",
                          "I [AdZoneInitializer] Calling Initialize of AdZoneInit",
                          "I [AdZoneInitializer] Done"));
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0].className, kAdZoneClass);
  EXPECT_EQ(host.calls[0].method, "Initialize");
  // The host records an object argument as this placeholder: the check proves that one object was
  // passed, not which one.
  EXPECT_THAT(host.calls[0].args, ElementsAre("<object>"));
  EXPECT_EQ(host.openHandles(), 0);
}

// The class exists but has no methods, so the lookup succeeds and the static call throws. Three
// lines mean "Done" was not written.
TEST_F(AdZoneInitTest, AFailingJavaInitializeReachesTheCallerAfterThreeLines) {
  TestHost& host = Host();
  host.AddClass(kAdZoneClass, {});
  EXPECT_THROW(AdZoneInit::Initialize(), BridgeError);
  EXPECT_EQ(log_.lines.back(), "I [AdZoneInitializer] Calling Initialize of AdZoneInit");
  EXPECT_EQ(log_.lines.size(), 3u);
}

TEST(QX_KuoZhanTest, ZeroSetsTheWorldPlacementOfAChildAndChains) {
  Engine engine(EngineConfig::InMemory());
  engine.scenes().SetBuildList({{"launcher", [] {}}});
  engine.scenes().LoadNow(0);
  GameObject* parent = GameObject::Create("Parent");
  // The parent is moved, turned and scaled so that world and local values differ; under an
  // identity parent, zeroing the local values would pass as well.
  parent->transform().SetPosition({4, -2, 7});
  parent->transform().SetEulerAngles({0, 90, 30});
  parent->transform().SetLocalScale({2, 2, 2});
  GameObject* child = GameObject::Create("Child", &parent->transform());
  child->transform().SetLocalPosition({1, 1, 1});
  child->transform().SetLocalEulerAngles({10, 20, 30});
  child->transform().SetLocalScale({3, 3, 3});
  Transform& same = adkit::QX_KuoZhan::Zero(child->transform());
  EXPECT_EQ(&same, &child->transform());
  const Vec3 p = child->transform().position();
  EXPECT_NEAR(glm::length(p), 0.f, 1e-4f);
  const Vec3 angles = child->transform().eulerAngles();
  for (int i = 0; i < 3; ++i) {
    // Rounding can leave an angle just below zero: -0.0001 becomes 359.9999 here, so both ends of
    // the range count as zero.
    const float a = std::fmod(angles[i] + 360.f, 360.f);
    EXPECT_TRUE(a < 1e-3f || a > 360.f - 1e-3f) << "world angle " << i << " is " << angles[i];
  }
  // Scale is the one local value: at 1 the child still takes on the parent's factor of 2.
  EXPECT_EQ(child->transform().localScale(), Vec3(1.f));
  // The local position has to cancel the parent's offset, so its length is about sqrt(16 + 4 + 49)
  // / 2 = 4.15.
  EXPECT_NE(child->transform().localPosition(), Vec3(0.f)) << "the local values are not zero";
}

}  // namespace
