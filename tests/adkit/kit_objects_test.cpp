// The kit's persistent objects as the scenes create them: one "QX_ADManager" whether the run
// starts on the launcher or directly on the game scene, kept across loads; and the integrators'
// save of the edited button lists.
#include "content/kit_objects.h"

#include <gmock/gmock.h>

#include <set>
#include <string>

#include "adkit/native_test_manager.h"
#include "adkit/qx_ad_manager.h"
#include "adkit/show_ad_manager.h"
#include "content/content.h"
#include "engine/core/services.h"
#include "kit_test_support.h"

using namespace engine;
using ::testing::ElementsAre;

namespace {

int KitObjects() {
  int n = 0;
  for (GameObject* o : AllSceneObjects()) n += o->name() == "QX_ADManager";
  return n;
}

class KitObjectsTest : public ::testing::Test {
 protected:
  KitObjectsTest() {
    auto host = std::make_unique<TestHost>();
    host_ = host.get();
    for (auto& m : kittest::kAdMethods) host_->Implement(m, 0);
    SetBridge(std::move(host));
    content::Register(engine_);
  }
  ~KitObjectsTest() override {
    SetBridge(nullptr);
    content::SetKitTestSwitch(false);
  }
  Engine engine_{EngineConfig::InMemory()};
  TestHost* host_;
};

TEST_F(KitObjectsTest, ADirectGameStartGetsTheKitTheLauncherWouldHaveMade) {
  engine_.scenes().LoadNow(1);
  GameObject* kit = GameObject::Find("QX_ADManager");
  ASSERT_NE(kit, nullptr);
  EXPECT_NE(kit->GetComponent<adkit::QXADManager>(), nullptr);
  EXPECT_NE(kit->GetComponent<adkit::ShowADManager>(), nullptr);
  EXPECT_EQ(kit->scene(), kPersistentScene);
  engine_.Run(2);
  // The game's own controls route through it: the play control is a game-operation button.
  host_->calls.clear();
  GameObject::Find("PlayButton")->GetComponent<ui::Button>()->Click();
  ASSERT_EQ(host_->calls.size(), 1u);
  EXPECT_EQ(host_->calls[0].method, "ShowADOnPlay");
  // A reload keeps the running kit and makes no second one.
  engine_.scenes().LoadNow(1);
  engine_.Run(1);
  EXPECT_EQ(GameObject::Find("QX_ADManager"), kit);
  EXPECT_EQ(KitObjects(), 1);
}

TEST_F(KitObjectsTest, TheLauncherCarriesTheKitAndALaterLauncherLosesItsCopy) {
  engine_.scenes().LoadNow(0);
  GameObject* kit = GameObject::Find("QX_ADManager");
  ASSERT_NE(kit, nullptr);
  engine_.scenes().LoadNow(1);
  engine_.Run(1);
  engine_.scenes().LoadNow(0);
  engine_.Run(1);
  EXPECT_EQ(GameObject::Find("QX_ADManager"), kit);
  EXPECT_EQ(KitObjects(), 1);
}

// The shipped lists against the shipped scenes, test panels included (the simulated native-ad
// card opened): every listed name is a button or toggle there, so a renamed control cannot quietly
// fall back to the anywhere placement; and every control of ours asks only for what its category
// promises, however often the game reloads: the run's start its play placement, everything else
// (menu navigation, settings, closing crosses, the overlay's and the test panels' controls,
// which gain one router listener per scene change) nothing at all.
TEST_F(KitObjectsTest, TheShippedListsNameOurControlsAndOnlyARunsStartAsksForAnAdvertisement) {
  content::SetKitTestSwitch(true);
  engine_.scenes().LoadNow(0);
  engine_.Run(2);
  engine_.scenes().LoadNow(1);
  engine_.Run(2);
  engine_.scenes().LoadNow(1);  // a level reload: a third listener on each persistent control
  engine_.Run(2);
  adkit::NativeTestManager::ShowTestNative("listed?");
  engine_.Run(2);
  content::SetKitTestSwitch(false);
  std::set<std::string> controls;
  GameObject* close = nullptr;  // on the pause panel, hidden until the game is entered
  for (GameObject* o : AllSceneObjects()) {
    if (o->GetComponent<ui::Button>() || o->GetComponent<ui::Toggle>()) controls.insert(o->name());
    if (o->name() == "ClosePauseButton") close = o;
  }
  for (const char* testControl : {"Close", "Action", "PopOutTab", "TipTimerConfirm"})
    EXPECT_TRUE(controls.count(testControl)) << testControl << " is not in play";
  const adkit::ADList* lists = adkit::ShowADManager::lists();
  ASSERT_NE(lists, nullptr);
  for (const adkit::BtnList& list : lists->按钮列表)
    for (const std::string& name : list.buttons())
      EXPECT_TRUE(controls.count(name)) << name << " (" << list.name << ") is no control of ours";

  for (const std::string& name : controls) {
    host_->calls.clear();
    adkit::ShowADManager::ClickEvent(name);
    std::vector<std::string> asked;
    for (const auto& call : host_->calls) asked.push_back(call.method);
    if (name == "PlayButton" || name == "RestartButton")
      EXPECT_THAT(asked, ElementsAre("ShowADOnPlay")) << name;
    else
      EXPECT_THAT(asked, ::testing::IsEmpty()) << name;
  }

  // Real presses on a persistent control carrying three listeners, and on the card's cross.
  ASSERT_NE(close, nullptr);
  ASSERT_EQ(close->scene(), kPersistentScene);
  // Show the pause panel's card as the game's entry does, so the button takes the press.
  for (GameObject* o = close; o; o = o->parentObject())
    o->SetActive(true);
  ASSERT_TRUE(close->activeInHierarchy());
  host_->calls.clear();
  close->GetComponent<ui::Button>()->Click();
  GameObject::Find("Close")->GetComponent<ui::Button>()->Click();
  EXPECT_TRUE(host_->calls.empty()) << "first call: " << host_->calls[0].method;
}

TEST(KitSaveTest, SavingWritesTheEditedListsBackToTheAsset) {
  kittest::ResourceFolder folder;
  std::filesystem::copy_file(content::ResourceFolder() / "btnManager.json", folder.asset());
  {
    EngineConfig config;
    config.inMemoryPrefs = true;
    config.resourceDir = folder.path();
    Engine engine(config);
    content::Register(engine);
    engine.scenes().LoadNow(0);
    engine.QueueInput({InputEvent::Kind::KeyDown, {0, 0}, Key::T});
    engine.QueueInput({InputEvent::Kind::KeyDown, {0, 0}, Key::I});
    engine.Frame(1.f / 60.f);
    adkit::ShowADManager::ClickEvent("TestTableButton");
    EXPECT_TRUE(adkit::ShowADManager::lists()
                    ->List(adkit::ADType::测试插屏的按钮)
                    .Contains("TestTableButton"));
    LogCapture log;
    EXPECT_TRUE(content::SaveBtnLists());
    EXPECT_EQ(log.Count("btnManager: the button lists were saved to"), 1);
  }
  auto saved = nlohmann::json::parse(folder.ReadAsset());
  EXPECT_EQ(saved["按钮列表"][4]["按钮列表"], nlohmann::json::array({"TestTableButton"}));
  EXPECT_EQ(saved["按钮列表"][6]["按钮列表"], nlohmann::json::array({"ReviveButton"}));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "btnManager.json.tmp"));
}

TEST(KitSaveTest, WithoutARouterThereIsNothingToSave) {
  Engine engine(EngineConfig::InMemory());
  LogCapture log;
  EXPECT_FALSE(content::SaveBtnLists());
  EXPECT_EQ(log.Count("no button router runs"), 1);
}

}  // namespace
