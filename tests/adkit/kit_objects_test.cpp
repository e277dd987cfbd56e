// The kit's persistent objects as the scenes create them: one "QX_ADManager" whether the run
// starts on the launcher or directly on the game scene, kept across loads; and the integrators'
// save of the edited button lists.
#include "content/kit_objects.h"

#include <gmock/gmock.h>

#include "adkit/qx_ad_manager.h"
#include "adkit/show_ad_manager.h"
#include "content/content.h"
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
  ~KitObjectsTest() override { SetBridge(nullptr); }
  Engine engine_{EngineConfig{{}, true, {}}};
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

TEST(KitSaveTest, SavingWritesTheEditedListsBackToTheAsset) {
  kittest::ResourceFolder folder;
  std::filesystem::copy_file(Resources::DefaultFolder() / "btnManager.json", folder.asset());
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
  Engine engine(EngineConfig{{}, true, {}});
  LogCapture log;
  EXPECT_FALSE(content::SaveBtnLists());
  EXPECT_EQ(log.Count("no button router runs"), 1);
}

}  // namespace
