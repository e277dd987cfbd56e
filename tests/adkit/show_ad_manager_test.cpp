// The button ad router: the classification of a pressed control's name with the key-pair edits,
// listeners once per scene change, the retry while a scene loads and the late-control refresh.
#include <gmock/gmock.h>

#include <map>

#include "kit_test_support.h"

using namespace engine;
using adkit::ADType;
using adkit::ShowADManager;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds on the shared kit fixture. A test fills in the scene callbacks, calls Start, and then
// compares the requests that TakeCalls hands over.
class RouterTest : public kittest::KitTest {
 protected:
  RouterTest() {
    // Only stored here and run by Start, so a test can replace it first to add its own controls.
    launcher = [] { kittest::MakeKitObject(); };
  }
  // Dereferences the router's asset, so it may be used only after Start has created a router.
  adkit::ADList& Lists() { return *ShowADManager::lists(); }
  /// The categories whose list holds `name`, with how often.
  std::map<ADType, int> Where(const std::string& name) {
    // A category without the name gets no entry at all, so an empty map means the name is in no
    // list, and a count of 2 would reveal a duplicate.
    std::map<ADType, int> out;
    for (auto& l : Lists().按钮列表)
      for (auto& b : l.buttons())
        if (b == name) ++out[l.adType()];
    return out;
  }
};

TEST_F(RouterTest, ClassificationFollowsTheListsAndTheKeyPairs) {
  using K = Key;
  // One press: the lists holding the name beforehand, the keys held, the requests expected in
  // order, and the lists holding the name afterwards.
  struct Case {
    const char* what;
    std::vector<ADType> listed;
    std::vector<K> held;
    std::vector<std::string> requests;
    std::map<ADType, int> listedAfter;
  };
  const ADType OV = ADType::OV都弹广告按钮, OPPO = ADType::OPPO广告的按钮,
               Native = ADType::测试原生的按钮, Table = ADType::测试插屏的按钮,
               Play = ADType::游戏操作的按钮, Reward = ADType::激励广告的按钮,
               NoAd = ADType::不接广告的按钮, Refresh = ADType::更新列表的按钮;
  // The key edits come first, then the lists are read. Each matching network or test category
  // sends its own request; the general placement follows separately. Category 5 turns that into
  // ShowADOnPlay, and 6 or 7 drops it. So a name in 1 and 7 still sends ShowOPPO but nothing after
  // it. T+N+D first adds to 3 through T+N and then removes through T+D, leaving an unlisted name
  // and just ShowADOnAnyWhere.
  const std::vector<Case> cases = {
      {"unlisted", {}, {}, {"ShowADOnAnyWhere"}, {}},
      {"category 0", {OV}, {}, {"ShowOPPO", "ShowVIVO", "ShowADOnAnyWhere"}, {{OV, 1}}},
      {"category 1", {OPPO}, {}, {"ShowOPPO", "ShowADOnAnyWhere"}, {{OPPO, 1}}},
      {"category 3", {Native}, {}, {"ShowTestNative", "ShowADOnAnyWhere"}, {{Native, 1}}},
      {"category 4", {Table}, {}, {"ShowTestChaPing", "ShowADOnAnyWhere"}, {{Table, 1}}},
      {"category 5", {Play}, {}, {"ShowADOnPlay"}, {{Play, 1}}},
      {"category 6", {Reward}, {}, {}, {{Reward, 1}}},
      {"category 7", {NoAd}, {}, {}, {{NoAd, 1}}},
      {"category 8", {Refresh}, {}, {"ShowADOnAnyWhere"}, {{Refresh, 1}}},
      {"categories 1 and 7", {OPPO, NoAd}, {}, {"ShowOPPO"}, {{OPPO, 1}, {NoAd, 1}}},
      {"categories 0 and 5",
       {OV, Play},
       {},
       {"ShowOPPO", "ShowVIVO", "ShowADOnPlay"},
       {{OV, 1}, {Play, 1}}},
      {"A+O adds to 1 and acts at once",
       {},
       {K::A, K::O},
       {"ShowOPPO", "ShowADOnAnyWhere"},
       {{OPPO, 1}}},
      {"H+D adds to 7 and stops", {}, {K::H, K::D}, {}, {{NoAd, 1}}},
      {"T+D removes from every list", {OPPO, NoAd}, {K::T, K::D}, {"ShowADOnAnyWhere"}, {}},
      {"T+N+D adds to 3, then removes", {}, {K::T, K::N, K::D}, {"ShowADOnAnyWhere"}, {}},
      {"a duplicate add does nothing",
       {OPPO},
       {K::A, K::O},
       {"ShowOPPO", "ShowADOnAnyWhere"},
       {{OPPO, 1}}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one running engine, so each uses its own name and cannot meet list entries
    // left by another row.
    const std::string name = std::string("Control ") + c.what;
    for (ADType t : c.listed) Lists().List(t).Add(name);
    for (K k : c.held) Hold(k);
    // The held keys need a frame to reach the input state that ClickEvent reads.
    Frames(1);
    // Drops whatever was requested before the press, so the comparison sees this press alone.
    TakeCalls();
    ShowADManager::ClickEvent(name);
    EXPECT_EQ(TakeCalls(), c.requests);
    EXPECT_EQ(Where(name), c.listedAfter);
    for (K k : c.held) Release(k);
    // Lets the releases take effect, or this row's keys would edit the lists in the next row.
    Frames(1);
  }
}

TEST_F(RouterTest, PressesOnButtonsAndTogglesClassifyTheNameAtThePress) {
  ui::Button* shop = nullptr;
  ui::Toggle* music = nullptr;
  launcher = [&] {
    kittest::MakeKitObject();
    shop = kittest::MakeButton("ShopButton");
    music = GameObject::Create("MusicToggle")->AddComponent<ui::Toggle>();
    kittest::MakeButton("ShopButton");  // a second control of the same name
  };
  Start();
  // Added after the controls already have their listeners; it still counts, because the lists are
  // read at the press.
  Lists().List(ADType::游戏操作的按钮).Add("ShopButton");
  shop->Click();
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnPlay"));
  // A toggle counts every change, off and on alike.
  music->SetIsOn(false);
  music->SetIsOn(true);
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnAnyWhere", "ShowADOnAnyWhere"));
  // Renamed, the same control classifies under its new name from the next press on.
  shop->gameObject().SetName("FreeButton");
  shop->Click();
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnAnyWhere"));
}

TEST_F(RouterTest, PersistentControlsGetOneMoreListenerPerSceneChangeNotPerLoad) {
  ui::Button* overlay = nullptr;
  launcher = [&] {
    kittest::MakeKitObject();
    overlay = kittest::MakeButton("OverlayButton");
    // Keeps this button alive through the loads below, while GameButton is made anew by each one.
    overlay->gameObject().AddComponent<kittest::KeepAcrossLoads>();
  };
  ui::Button* local = nullptr;
  game = [&] { local = kittest::MakeButton("GameButton"); };
  Start();
  // The router was created inside the launcher's load and also hears that load end: one listener.
  overlay->Click();
  EXPECT_EQ(TakeCalls().size(), 1u);
  // Loading the same scene again also counts as a change. The surviving button gains a listener
  // each time, so one press gives 2 requests after the first change and 3 after the second.
  for (size_t change = 2; change <= 3; ++change) {
    engine_->scenes().LoadNow(1);
    overlay->Click();
    EXPECT_EQ(TakeCalls().size(), change) << "after scene change " << change - 1;
    local->Click();
    EXPECT_EQ(TakeCalls().size(), 1u) << "a control of the new scene is classified once";
  }
  // The overlay button and the current GameButton: extra listeners add no second entry, and
  // buttons of unloaded scenes are gone.
  EXPECT_EQ(ShowADManager::_instance->allButtons().size(), 2u);
}

TEST_F(RouterTest, ARouterMadeWhileItsSceneLoadsChecksAgainEveryHalfSecondOfGameTime) {
  LogCapture log;
  Start();
  // The check runs twice during the load, once for the router's own start and once for the load's
  // end; only the second finds the scene.
  const std::vector<std::string> atLoad = {"I 广告管理器已就绪", "I 按钮检测器已就绪",
                                           "I 检测场景加载是否完成", "I 检测场景加载是否完成",
                                           "I 新场景已加载，场景名字launcher"};
  EXPECT_EQ(log.lines, atLoad);
  // The retry asked for while the scene was still loading comes after 0.5 s and finds the
  // scene known; a frozen game time holds it back.
  Time::SetTimeScale(0.f);
  // A frame here is 0.1 s, so this is 2 s of real time but none of game time.
  Frames(20);
  EXPECT_EQ(log.lines.size(), atLoad.size());
  Time::SetTimeScale(1.f);
  // 0.4 s of game time, just short of the retry; the two frames after the next check bring it to
  // 0.6 s.
  Frames(4);
  EXPECT_EQ(log.lines.size(), atLoad.size());
  Frames(2);
  EXPECT_EQ(log.Count("检测场景加载是否完成"), 3);
  Frames(20);
  // Exactly one more line after another 2 s, so a retry that finds the scene known does not ask
  // again.
  EXPECT_EQ(log.lines.size(), atLoad.size() + 1);
}

TEST_F(RouterTest, TheRefreshCategoryPicksUpLateControlsAfterOneSecond) {
  ui::Button* refresh = nullptr;
  launcher = [&] {
    kittest::MakeKitObject();
    refresh = kittest::MakeButton("RefreshButton");
  };
  Start();
  Lists().List(ADType::更新列表的按钮).Add("RefreshButton");
  // Listing it here as well silences the button's own press, so every request taken below comes
  // from the late button.
  Lists().List(ADType::不接广告的按钮).Add("RefreshButton");
  // Made after the router gathered its controls, so it has no listener until a refresh.
  ui::Button* late = kittest::MakeButton("LatePanelButton");
  late->Click();
  EXPECT_THAT(TakeCalls(), IsEmpty());
  LogCapture log;
  refresh->Click();
  EXPECT_THAT(log.lines, ElementsAre("I 更新列表"));
  Frames(9);  // 0.9 s
  late->Click();
  EXPECT_THAT(TakeCalls(), IsEmpty());
  // 1.1 s since the refresh press, past the one-second delay.
  Frames(2);
  late->Click();
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnAnyWhere"));
  // Known controls keep the one listener they had.
  refresh->Click();
  Frames(11);
  late->Click();
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnAnyWhere"));
}

TEST_F(RouterTest, ALaterKitObjectLosesItselfAndTheFirstKeepsRouting) {
  Start();
  // Kept as a plain pointer, to compare identity after the second load.
  ShowADManager* first = ShowADManager::_instance.get();
  GameObject* firstObject = &first->gameObject();
  engine_->scenes().LoadNow(0);  // the launcher again: its kit object is a duplicate now
  // Gives the duplicate a frame to be removed before the objects are counted.
  Frames(1);
  EXPECT_EQ(ShowADManager::_instance.get(), first);
  int kitObjects = 0;
  for (GameObject* o : AllSceneObjects()) kitObjects += o->name() == "QX_ADManager";
  EXPECT_EQ(kitObjects, 1);
  EXPECT_EQ(firstObject->scene(), kPersistentScene);
  // Sharing one asset means a list edited through the router is the list the bridge reads.
  EXPECT_EQ(ShowADManager::lists(), adkit::QXADManager::_ADList.get())
      << "the bridge and the router hold one loaded asset";
}

TEST_F(RouterTest, TheEditorStepMakesThePairOnAZeroedObjectNamedQX_ADManager) {
  launcher = [] {
    GameObject* parent = GameObject::Create("Holder");
    // The offset parent tells world from local: a child with a local position of zero would still
    // stand at (3, 4, 5) and fail the check below.
    parent->transform().SetPosition({3, 4, 5});
    GameObject* o = GameObject::Create("Router", &parent->transform());
    o->transform().SetLocalScale({2, 2, 2});
    o->AddComponent<ShowADManager>()->Reset();
  };
  LogCapture log;
  Start();
  GameObject* o = &ShowADManager::_instance->gameObject();
  EXPECT_EQ(o->name(), "QX_ADManager");
  // The scene added only the router, so its partner component comes from the editor step.
  EXPECT_NE(o->GetComponent<adkit::QXADManager>(), nullptr);
  EXPECT_EQ(o->transform().position(), Vec3(0.f)) << "the world placement is zeroed";
  EXPECT_EQ(o->transform().localScale(), Vec3(1.f));
  EXPECT_TRUE(log.Has("I 按钮检测器已就绪"));
  EXPECT_TRUE(log.Has("I 广告管理器已就绪"));
}

}  // namespace

namespace {

TEST_F(RouterTest, ADamagedAssetLeavesARouterWithEmptyListsThatStillEdits) {
  // The text breaks off inside the array. It must be written before Start, which loads the asset.
  folder_.WriteAsset(R"({"按钮列表": [)");
  LogCapture log;
  Start();
  // One warning, although the router and the bridge both use the asset.
  EXPECT_EQ(log.Count("btnManager: damaged JSON"), 1);
  ShowADManager::ClickEvent("AnyButton");
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnAnyWhere"));
  Hold(Key::H);
  Hold(Key::D);
  Frames(1);
  // H+D puts the name in the no-ad list in memory, and the same press already obeys it.
  ShowADManager::ClickEvent("AnyButton");
  EXPECT_THAT(TakeCalls(), IsEmpty());
  EXPECT_TRUE(Lists().List(ADType::不接广告的按钮).Contains("AnyButton"));
  Frames(5);
  // Shuts the engine down before reading the file, so a write made on the way out would show up
  // too.
  engine_.reset();
  EXPECT_EQ(folder_.ReadAsset(), R"({"按钮列表": [)") << "the running kit never writes the asset";
}

}  // namespace
