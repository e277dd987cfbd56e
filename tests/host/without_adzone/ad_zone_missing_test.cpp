// The ad-zone initializer against the reference host in an application that lacks the ad-zone
// class: two lines, then the Java error reaches the caller and the game's bridge goes on working.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adkit/ad_zone_init.h"
#include "engine/android/jni_bridge.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

TEST(JavaHostWithoutAdZone, TheInitializerStopsAfterTwoLinesWithTheJavaError) {
  std::string error;
  JavaVM_* vm = StartDesktopJavaVm(RINGFALL_HOST_JAR_WITHOUT_ADZONE, error, /*checkJni=*/true);
  ASSERT_NE(vm, nullptr) << error;
  EngineConfig config;
  config.inMemoryPrefs = true;
  Engine e(config);
  auto owned = std::make_unique<JniBridge>(vm, e);
  JniBridge& bridge = *owned;
  e.SetBridge(std::move(owned));
  JavaHandle host = bridge.OpenClass("com.brindlewood.host.ReferenceHost");
  bridge.CallStatic(host, "launch", {std::string()});

  LogCapture log;
  try {
    adkit::AdZoneInit::Initialize();
    ADD_FAILURE() << "Initialize returned without the ad-zone class";
  } catch (const BridgeError& err) {
    EXPECT_THAT(err.what(), HasSubstr("adzoneinit.pellam.io.adzoneinit.AdZoneInit"));
    EXPECT_THAT(err.what(), HasSubstr("ClassNotFoundException"));
    EXPECT_EQ(err.kind(), BridgeError::Kind::Missing);
  }
  EXPECT_THAT(log.lines, ElementsAre("I [AdZoneInitializer] Getting activity...",
                                     "I [AdZoneInitializer] Gettint AdZoneInit class"));
  // The failed look-up left nothing open and the bridge still reaches the host.
  EXPECT_EQ(bridge.liveLocalReferences(), 1) << "only the test's own class handle";
  EXPECT_EQ(bridge.CallStaticText(host, "callsJson"), "[]");
  bridge.Release(host);
  EXPECT_THAT(TakeJavaVmWarnings(), ::testing::IsEmpty()) << "the VM's JNI checks found misuse";
}

}  // namespace
