// The host ad bridge: the host call convention with its failure lines, handle release, the
// counted OPPO/VIVO request across a process restart, and the rewarded-video reply convention.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "adkit/qx_ad_manager.h"
#include "adkit/qx_reward_manager.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_host.h"

using namespace engine;
using adkit::QXADManager;
using adkit::QXRewardManager;
using ::testing::ElementsAre;

namespace {

class BridgeTest : public ::testing::Test {
 protected:
  // Request ids are class-wide, so they are reset here; tests can then expect the ids 1 and 2
  // whatever ran before. The second, empty scene exists for the test that changes scenes.
  BridgeTest() {
    engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine_.scenes().LoadNow(0);
    QXRewardManager::ResetRequests();
  }
  // The engine takes ownership of the host, so the raw pointer is taken before the move. The
  // returned reference is good until another bridge is set.
  TestHost& UseTestHost() {
    auto host = std::make_unique<TestHost>();
    TestHost* h = host.get();
    engine_.SetBridge(std::move(host));
    return *h;
  }
  std::vector<std::string> Methods(const TestHost& h) const {
    std::vector<std::string> out;
    for (auto& c : h.calls) out.push_back(c.method);
    return out;
  }
  // The game's resources, for the button asset.
  static EngineConfig Config() {
    EngineConfig c = EngineConfig::InMemory();
    c.resourceDir = content::ResourceFolder();
    return c;
  }
  // Config is static because it is called while the fixture's members are still being initialized.
  Engine engine_{Config()};
};

TEST_F(BridgeTest, EachOverloadLogsItsOwnFailureLineOnTheDesktop) {
  LogCapture log;
  QXADManager::ShowAD("ShowADOnPlay");
  QXADManager::ShowAD("SetEmail", "QX_EmailManager");
  QXADManager::ShowAD("SetEmail", "QX_EmailManager", "setEmail");
  // The empty last argument still selects the three-argument overload, and the logged signature
  // follows the overload, not the values.
  QXADManager::ShowAD("ShowVideo", "QX_RewardManager", "RewardCallBack", "");
  EXPECT_THAT(log.lines, ElementsAre("I 接口：ShowADOnPlay()没有实现",
                                     "I 接口：SetEmail(String SceneNodeName)没有实现",
                                     "I 接口：SetEmail(String SceneNodeName,String Method)没有实现",
                                     "I 接口：ShowVideo(String SceneNodeName,String Method,String "
                                     "CallbackValue)没有实现"));
}

TEST_F(BridgeTest, EntryPointsAskTheActivityByNameAndReleaseEveryHandle) {
  // Two entry points do not share their name with the host method: ShowTestTable asks for
  // "ShowTestChaPing", and ShowOV asks for "ShowOPPO" and then "ShowVIVO". The method the host
  // lacks leaves no recorded call, so eight calls are expected.
  TestHost& host = UseTestHost();
  for (const char* m : {"ShowTestNative", "ShowTestChaPing", "ShowADOnPlay", "ShowADOnAnyWhere",
                        "ShowADOnFinish", "ShowOPPO", "ShowVIVO"})
    host.Implement(m, 0);
  LogCapture log;
  QXADManager::ShowTestNative();
  QXADManager::ShowTestTable();
  QXADManager::ShowADOnPlay();
  QXADManager::ShowADOnAnyWhere();
  QXADManager::ShowADOnFinish();
  QXADManager::ShowOV();
  QXADManager::ShowSanXing();  // the host lacks it: one line, the others keep working
  QXADManager::ShowOPPO();
  EXPECT_THAT(Methods(host),
              ElementsAre("ShowTestNative", "ShowTestChaPing", "ShowADOnPlay", "ShowADOnAnyWhere",
                          "ShowADOnFinish", "ShowOPPO", "ShowVIVO", "ShowOPPO"));
  EXPECT_THAT(log.lines, ElementsAre("I 接口：ShowSanXing()没有实现"));
  // Zero after the missing method as well: the failing path has to release its handles just like
  // the successful one.
  EXPECT_EQ(host.openHandles(), 0);
}

TEST_F(BridgeTest, AFailingHostMethodIsCaughtAndItsHandlesReleased) {
  TestHost& host = UseTestHost();
  // Unlike a missing method, a failing one is recorded as called before it fails. The kit logs the
  // same line for both, and the failure must not keep ShowVIVO from being asked.
  host.ImplementFailing("ShowOPPO");
  host.Implement("ShowVIVO", 0);
  LogCapture log;
  QXADManager::ShowOV();
  EXPECT_THAT(Methods(host), ElementsAre("ShowOPPO", "ShowVIVO"));
  EXPECT_THAT(log.lines, ElementsAre("I 接口：ShowOPPO()没有实现"));
  EXPECT_EQ(host.openHandles(), 0);
}

TEST_F(BridgeTest, CountedRequestFiresOnEveryCallAboveTheCount) {
  TestHost& host = UseTestHost();
  host.Implement("ShowOPPO", 0);
  host.Implement("ShowVIVO", 0);
  struct Case {
    int clickNum;
    std::vector<int> firingCalls;  // 1-based calls of six that request both
  };
  // The stored count goes up by one per call; when it exceeds clickNum both ads are requested and
  // it returns to 0. With clickNum 2 the counts 1 and 2 stay quiet and 3 fires, hence calls 3 and
  // 6. With 0 the first count is already above the limit.
  for (const Case& c : {Case{0, {1, 2, 3, 4, 5, 6}}, Case{1, {2, 4, 6}}, Case{2, {3, 6}}}) {
    // The cases share one key, so a count left by the case before would shift the firing calls.
    Prefs::DeleteAll();
    std::vector<int> fired;
    for (int call = 1; call <= 6; ++call) {
      size_t before = host.calls.size();
      QXADManager::ShowOV("ovKey", c.clickNum);
      // Exactly two new host calls count as firing, since one request covers both OPPO and VIVO.
      if (host.calls.size() == before + 2) fired.push_back(call);
    }
    EXPECT_EQ(fired, c.firingCalls) << "clickNum " << c.clickNum;
  }
}

// Does not use the fixture, which keeps one in-memory engine alive for the whole test; here two
// engines live one after the other on the same folder.
TEST(BridgeRestartTest, CountedRequestKeepsCountingAcrossAProcessRestart) {
  auto dir = std::filesystem::temp_directory_path() / "ringfall_adkit_showov";
  // A count left on disk by an interrupted run would change which call fires.
  std::filesystem::remove_all(dir);
  // Makes a new host per engine because SetBridge takes ownership of the one it is given.
  auto Host = [] {
    auto host = std::make_unique<TestHost>();
    host->Implement("ShowOPPO", 0);
    host->Implement("ShowVIVO", 0);
    return host;
  };
  {
    Engine first(EngineConfig::InFolder(dir));
    auto host = Host();
    TestHost* h = host.get();
    first.SetBridge(std::move(host));
    QXADManager::ShowOV("counter", 2);
    QXADManager::ShowOV("counter", 2);
    first.Frame(1.f / 60.f);  // the end of the frame flushes the store
    // Counts 1 and 2 are not above 2, so nothing has been requested yet.
    EXPECT_TRUE(h->calls.empty());
  }
  {
    Engine second(EngineConfig::InFolder(dir));
    auto host = Host();
    TestHost* h = host.get();
    second.SetBridge(std::move(host));
    QXADManager::ShowOV("counter", 2);  // the third call overall
    // The count read back from disk was 2; this call made it 3, which fired both ads and put the
    // count back to 0.
    EXPECT_EQ(Prefs::GetInt("counter"), 0);
    EXPECT_EQ(h->calls.size(), 2u);
  }
  // Runs after the second engine's block has closed, so no engine is still using the folder.
  std::filesystem::remove_all(dir);
}

TEST_F(BridgeTest, TwoVideoRequestsAndOneReplyRunOnlyTheSecondCallbackOnce) {
  TestHost& host = UseTestHost();
  // The 3 matches the arguments a video request sends: the receiver object, its method and the
  // request id.
  host.Implement("ShowVideo", 3);
  int first = 0, second = 0;
  LogCapture log;
  // Assigning to ShowVideo is itself the request: it stores the callback and calls the host at
  // once, which is why two assignments give two host calls with the ids 1 and 2.
  QXADManager::ShowVideo = [&] { ++first; };
  QXADManager::ShowVideo = [&] { ++second; };
  EXPECT_EQ(log.Count("激励管理器已就绪"), 1) << "the receiver is made once";
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_THAT(host.calls[0].args, ElementsAre("QX_RewardManager", "RewardCallBack", "1"));
  EXPECT_THAT(host.calls[1].args, ElementsAre("QX_RewardManager", "RewardCallBack", "2"));
  ASSERT_NE(GameObject::Find("QX_RewardManager"), nullptr);

  // A host that sends no id answers the newest request; a second such reply finds none.
  engine_.PostHostMessage("QX_RewardManager", "RewardCallBack", "");
  // A posted message is handled while frames run, so the reply needs a few of them before its
  // effect can be checked.
  engine_.Run(3);
  engine_.PostHostMessage("QX_RewardManager", "RewardCallBack", "");
  engine_.Run(3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(log.Has("W 激励回调没有待发放的请求，忽略"));
}

// Each reply names its request by the id the request sent; only the newest request can be
// settled, once. Anything else pays nothing and writes one warning.
TEST_F(BridgeTest, ARewardReplyPaysOnlyTheRequestItNamesAndRefusesTheRestWithALine) {
  TestHost& host = UseTestHost();
  host.Implement("ShowVideo", 3);
  // A reply is an id alone for a reward, or an id, a colon and a reason for a failure. With
  // nothing before the colon the failure goes to the newest request.
  struct Case {
    const char* name;
    std::vector<std::string> replies;  // sent after requests 1 and 2
    int firstPaid, secondPaid, secondFailed;
    std::vector<std::string> lines;  // the kit's lines about the replies
  };
  const Case cases[] = {
      {"the newest id pays", {"2"}, 0, 1, 0, {}},
      {"a stale id pays nothing",
       {"1"},
       0,
       0,
       0,
       {"W 激励回调 1 已过期（最新的请求是 2），不发放奖励"}},
      {"an id never given out", {"3"}, 0, 0, 0, {"W 激励回调 \"3\" 无法识别（没有这个请求），不发放奖励"}},
      {"not an id", {"x7"}, 0, 0, 0, {"W 激励回调 \"x7\" 无法识别（没有这个请求），不发放奖励"}},
      {"a duplicate pays once",
       {"2", "2"},
       0,
       1,
       0,
       {"W 激励回调 2 重复（这个请求已经答复过），不发放奖励"}},
      {"a failure ends the request", {"2:nofill", "2"}, 0, 0, 1,
       {"I 激励视频 2 没有奖励：nofill", "W 激励回调 2 重复（这个请求已经答复过），不发放奖励"}},
      {"a failure without an id ends the newest", {":closed"}, 0, 0, 1,
       {"I 激励视频 2 没有奖励：closed"}},
      {"a stale failure changes nothing", {"1:closed", "2"}, 0, 1, 0,
       {"W 激励回调 1 已过期（最新的请求是 2），不发放奖励"}},
  };
  for (const Case& c : cases) {
    // Starts the ids over, so that the two requests of each case are again 1 and 2, as the replies
    // assume.
    QXRewardManager::ResetRequests();
    int first = 0, second = 0, secondFailed = 0;
    std::string reason;
    // A failure reported to the first request would add 100, so the check against firstPaid also
    // catches a failure that reaches the wrong request.
    QXADManager::RequestRewardedVideo([&] { ++first; }, [&](const std::string&) { first += 100; });
    QXADManager::RequestRewardedVideo([&] { ++second; }, [&](const std::string& why) {
      ++secondFailed;
      reason = why;
    });
    // Capturing starts after the requests, so the exact comparison below sees just the lines about
    // the replies.
    LogCapture log;
    for (auto& value : c.replies) {
      engine_.PostHostMessage("QX_RewardManager", "RewardCallBack", value);
      // Frames run between replies, so the first one is settled before its duplicate arrives.
      engine_.Run(2);
    }
    EXPECT_EQ(first, c.firstPaid) << c.name;
    EXPECT_EQ(second, c.secondPaid) << c.name;
    EXPECT_EQ(secondFailed, c.secondFailed) << c.name;
    EXPECT_EQ(log.lines, c.lines) << c.name;
    if (c.secondFailed) {
      // The reason is what follows the first colon: "2:nofill" gives "nofill", and ":closed", with
      // the colon at position 0, gives "closed".
      EXPECT_EQ(reason, c.replies[0].substr(c.replies[0].find(':') + 1)) << c.name;
    }
  }
}

TEST_F(BridgeTest, AFailedVideoRequestLeavesTheCallbackPendingForALateReply) {
  // Without a bridge the request cannot reach a host, yet its callback must stay stored.
  engine_.SetBridge(nullptr);
  int rewarded = 0;
  LogCapture log;
  QXADManager::ShowVideo = [&] { ++rewarded; };
  EXPECT_TRUE(log.Has(
      "I 接口：ShowVideo(String SceneNodeName,String Method,String CallbackValue)没有实现"));
  // Five frames without a reply show that the failed call does not pay out by itself.
  engine_.Run(5);
  EXPECT_EQ(rewarded, 0);
  engine_.PostHostMessage("QX_RewardManager", "RewardCallBack", "");
  engine_.Run(2);
  EXPECT_EQ(rewarded, 1);
}

TEST_F(BridgeTest, TheReceiverSurvivesSceneLoadsAndIsReused) {
  TestHost& host = UseTestHost();
  host.Implement("ShowVideo", 3);
  // The host answers by itself here, so the test posts no message, and the reply has to find its
  // receiver across the scene change.
  host.ReplyAfter("ShowVideo", 1);
  int rewarded = 0;
  QXADManager::ShowVideo = [&] { ++rewarded; };
  engine_.scenes().Load(1);
  engine_.Run(3);
  EXPECT_EQ(rewarded, 1);
  LogCapture log;
  // Adding 10 tells the callbacks apart: 1 + 10 gives 11, while running the first one again would
  // add 1.
  QXADManager::ShowVideo = [&] { rewarded += 10; };
  EXPECT_EQ(log.Count("激励管理器已就绪"), 0) << "the persistent receiver is reused";
  engine_.Run(3);
  EXPECT_EQ(rewarded, 11);
}

TEST_F(BridgeTest, ADuplicateManagerLosesItsObjectAndTheFirstLoadsTheButtonAsset) {
  GameObject* first = GameObject::Create("QX_ADManager");
  first->AddComponent<QXADManager>();
  // No frame has run yet, so adding the component must already have loaded the asset.
  ASSERT_TRUE(QXADManager::_ADList);
  const auto& lists = QXADManager::_ADList->按钮列表;
  ASSERT_EQ(lists.size(), 9u);
  EXPECT_EQ(lists[0].name, "OV都弹广告按钮");
  EXPECT_EQ(lists[8].name, "更新列表的按钮");

  GameObject* second = GameObject::Create("QX_ADManager");
  second->AddComponent<QXADManager>();
  // Destruction is deferred; until this call carries it out the duplicate object still exists.
  engine_.ProcessDestroys();
  EXPECT_EQ(QXADManager::instance(), first->GetComponent<QXADManager>());
  EXPECT_EQ(GameObject::Find("QX_ADManager"), first);
}

}  // namespace
