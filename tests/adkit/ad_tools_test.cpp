// The press bookkeeping in front of the simulated native-ad panel: a name whose press is open
// opens the panel once, until its press is finished; a press without a name is "UnKnowObject".
#include "adkit/ad_tools.h"

#include <gtest/gtest.h>

#include "adkit/native_test_manager.h"
#include "content/test_panels.h"
#include "engine/core/engine.h"
#include "engine/ui/text.h"

using adkit::ADTools;
using adkit::NativeTestManager;

namespace {

TEST(ADToolsTest, AnOpenPressOpensThePanelOnceUntilItIsFinished) {
  engine::Engine engine(engine::EngineConfig::InMemory());
  content::RegisterTestPanelTemplates(engine);
  engine.scenes().SetBuildList({{"launcher", [] {}}});
  engine.scenes().LoadNow(0);
  auto shown = [] {
    NativeTestManager* panel = NativeTestManager::instance.get();
    return panel && panel->_infoText ? panel->_infoText->text : std::string("<no panel>");
  };

  ADTools::PressButton("Gift");
  ASSERT_TRUE(NativeTestManager::instance) << "the first press makes the panel";
  EXPECT_EQ(shown(), "触发弹窗的对象名称为：Gift");
  ADTools::PressButton();
  EXPECT_EQ(shown(), "触发弹窗的对象名称为：UnKnowObject");
  ADTools::PressButton("Gift");  // its press is still open: the panel keeps the last text
  EXPECT_EQ(shown(), "触发弹窗的对象名称为：UnKnowObject");
  EXPECT_EQ(ADTools::pressedBtnName, (std::vector<std::string>{"Gift", "UnKnowObject"}));

  ADTools::PressButtonFinish("Gift");
  ADTools::PressButtonFinish("NeverPressed");  // an unknown name changes nothing
  EXPECT_EQ(ADTools::pressedBtnName, std::vector<std::string>{"UnKnowObject"});
  ADTools::PressButton("Gift");
  EXPECT_EQ(shown(), "触发弹窗的对象名称为：Gift") << "a finished press opens the panel again";

  ADTools::PressButtonFinish();
  EXPECT_EQ(ADTools::pressedBtnName, std::vector<std::string>{"Gift"});
  ADTools::PressButtonFinish("Gift");
  EXPECT_TRUE(ADTools::pressedBtnName.empty());
}

}  // namespace
