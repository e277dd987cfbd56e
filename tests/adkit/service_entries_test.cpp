// The host-driven service entries: their editor steps, the requests when shown with their own
// failure lines, the host's answers (hide on "-1", a mail number, anything else ignored), answers
// to a renamed object, presses, and the log-out hint written only when the host call fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adkit/clean_package_data.h"
#include "adkit/email_manager.h"
#include "adkit/more_game_manager.h"
#include "adkit/policy_manager.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_event.h"
#include "overlay_test_support.h"

using namespace engine;
using ::testing::ElementsAre;

namespace {

// Holds one engine whose only scene is built by Build. Load rebuilds that scene, Named looks
// objects up by name, and Reply plays the host's answer.
class ServiceEntriesTest : public ::testing::Test {
 protected:
  ServiceEntriesTest() {
    // The bridge is set through a free function and not through the engine, so it is cleared
    // before and after each test; a host left behind would answer the next test's requests.
    SetBridge(nullptr);
    // The callback captures this and runs on each load, so Build sees whatever rename_ holds at
    // that time.
    engine_.scenes().SetBuildList({{"scene", [this] { Build(); }}});
  }
  ~ServiceEntriesTest() override { SetBridge(nullptr); }

  // An entry object with a label below it; `rename` stands for a scene that renamed the object
  // after the editor step.
  template <class Entry>
  GameObject* Entry_(const char* name, GameObject* parent, const char* rename = nullptr) {
    GameObject* o = overlaytest::UiObject(name, parent);
    // The label, image and button are in place before the entry's editor step runs, because that
    // step restyles the label and switches the mail entry's button off.
    overlaytest::UiObject("Label", o)->AddComponent<ui::Text>();
    o->AddComponent<ui::Image>();
    o->AddComponent<ui::Button>();
    o->AddComponent<Entry>([](Entry& e) {
       // Decided at compile time, so the other entry types need no SupportMailDomain member.
       if constexpr (std::is_same_v<Entry, adkit::EmailManager>)
         e.SupportMailDomain = "@example.test";
     })->Reset();
    // The editor step names the object itself (QX_EmailManager for mail), so a rename made any
    // earlier would be overwritten.
    if (rename) o->SetName(rename);
    return o;
  }
  void Build() {
    GameObject* root = overlaytest::UiObject("Home", nullptr);
    root->AddComponent<ui::Canvas>();
    Entry_<adkit::EmailManager>("Mail", root, rename_);
    Entry_<adkit::MoreGameManager>("More", root);
    Entry_<adkit::PolicyManager>("Policy", root);
    Entry_<adkit::CleanPackageData>("LogOut", root);
  }
  void Load(const char* renameMail = nullptr) {
    // Set before the load because Build reads it there. The null default also undoes the rename of
    // an earlier Load.
    rename_ = renameMail;
    engine_.scenes().LoadNow(0);
    engine_.Frame(kDt);
  }
  GameObject* Named(const char* name) {
    for (GameObject* o : AllSceneObjects())
      if (o->name() == name) return o;
    return nullptr;
  }
  void Reply(const std::string& object, const std::string& method, const std::string& value) {
    engine_.PostHostMessage(object, method, value);
    // The frame gives the posted answer its chance to act, so a caller can check the result
    // straight away.
    engine_.Frame(kDt);
  }

  static constexpr float kDt = 1.f / 60.f;
  const char* rename_ = nullptr;
  // Declared after rename_ and so destroyed before it; the destructor's body has already cleared
  // the bridge by then.
  Engine engine_{EngineConfig::InMemory()};
};

TEST_F(ServiceEntriesTest, EditorStepsNameLabelAndStyleTheEntries) {
  LogCapture log;
  Load();
  // Only the first eight lines are compared: two from mail and three each from more-games and
  // policy. The frame inside Load shows the entries without a host, which can write further lines.
  EXPECT_THAT(std::vector<std::string>(log.lines.begin(), log.lines.begin() + 8),
              ElementsAre("I 邮箱检测器已就绪", "I 邮箱管理器名字已重置", "I 更多精彩检测器已就绪",
                          "I 更多精彩管理器名字已重置", "I 更多精彩按钮文案已重置为“更多精彩”",
                          "I 隐私政策检测器已就绪", "I 隐私政策管理器名字已重置",
                          "I 隐私政策按钮文案已重置为“隐私政策”"));
  auto* mail = Named("QX_EmailManager")->GetComponent<adkit::EmailManager>();
  ui::Text& label = *mail->EmailNum;
  // The default number 1234567890 is followed directly by the domain set in Entry_, which brings
  // its own "@".
  EXPECT_EQ(label.text, "客服邮箱：1234567890@example.test");
  EXPECT_EQ(label.fontSize, 20);
  EXPECT_EQ(label.alignment, ui::TextAnchor::UpperLeft);
  EXPECT_TRUE(label.bold());
  EXPECT_EQ(label.color, (Color{0.5f, 0.5f, 0.5f, 1.f}));
  auto* outline = label.gameObject().GetComponent<ui::Outline>();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->effectColor, (Color{1, 1, 1, 1}));
  EXPECT_EQ(outline->effectDistance, Vec2(2, 2));
  ui::RectTransform& r = *mail->GetComponent<ui::RectTransform>();
  EXPECT_EQ(r.anchorMin(), Vec2(0, 1));
  EXPECT_EQ(r.sizeDelta(), Vec2(0, 0));
  // With the anchor at (0, 1) and a zero size, this puts the label's entry 5 units in from the
  // left and 5 down from the top of its parent.
  EXPECT_EQ(r.anchoredPosition(), Vec2(5, -5));
  EXPECT_FALSE(Named("QX_EmailManager")->GetComponent<ui::Button>()->enabled());
  EXPECT_EQ(ui::FirstText(Named("QX_MoreGameManager"))->text, "更多精彩");
  EXPECT_EQ(ui::FirstText(Named("QX_PolicyManager"))->text, "隐私政策");
  EXPECT_EQ(ui::FirstText(Named("QX_LogOutButton"))->text, "注销账号");
}

TEST_F(ServiceEntriesTest, OffDeviceEachRequestWritesItsOwnFailureLine) {
  Load();
  // Starts after Load, so the lines written by the first showing stay out of the comparison.
  LogCapture log;
  for (const char* name : {"QX_EmailManager", "QX_MoreGameManager", "QX_PolicyManager"}) {
    // Hiding and showing again repeats each entry's request, which gives the first three expected
    // lines in the order of this list.
    Named(name)->SetActive(false);
    Named(name)->SetActive(true);
  }
  // The handlers are called directly, without a pointer event passing through the engine. These
  // two presses give the last two lines.
  Named("QX_MoreGameManager")->GetComponent<adkit::MoreGameManager>()->OnPointerDown({});
  Named("QX_PolicyManager")->GetComponent<adkit::PolicyManager>()->OnPointerDown({});
  EXPECT_THAT(log.lines,
              ElementsAre("I 接口：SetEmail()没有实现",
                          "I 接口：SetMoreGame(String SceneNodeName,String Method,String "
                          "CallbackValue)没有实现",
                          "I 接口：SetPolicy(String SceneNodeName,String Method,String "
                          "CallbackValue)没有实现",
                          "I 接口：MoreGame()没有实现", "I 接口：Policy()没有实现"));
}

TEST_F(ServiceEntriesTest, TheHostIsAskedWithTheObjectsCurrentName) {
  auto host = std::make_unique<TestHost>();
  // SetBridge takes ownership below, so this reference is how the test still reaches the recorded
  // calls. It stays usable while that host remains installed.
  TestHost& h = *host;
  // Three arguments each: the object's name, the callback method and a starting value.
  for (const char* m : {"SetEmail", "SetMoreGame", "SetPolicy"}) h.Implement(m, 3);
  SetBridge(std::move(host));
  // The host must be installed before this load, since the entries send their requests as they are
  // shown.
  Load("SupportMail");
  std::vector<std::vector<std::string>> calls;
  for (auto& c : h.calls) {
    // Each call is flattened to its method followed by its arguments, so one comparison covers
    // both.
    calls.push_back({c.method});
    calls.back().insert(calls.back().end(), c.args.begin(), c.args.end());
  }
  using V = std::vector<std::string>;
  // The mail request carries "SupportMail" and not the name given by the editor step, so the name
  // is read when the request is made.
  EXPECT_THAT(calls, ElementsAre(V{"SetEmail", "SupportMail", "setEmail", "1234567890"},
                                 V{"SetMoreGame", "QX_MoreGameManager", "setMoreGame", "1"},
                                 V{"SetPolicy", "QX_PolicyManager", "setPolicy", "1"}));
  // The answer reaches the renamed object.
  Reply("SupportMail", "setEmail", "12345");
  EXPECT_EQ(Named("SupportMail")->GetComponent<adkit::EmailManager>()->EmailNum->text,
            "客服邮箱：12345@example.test");
}

TEST_F(ServiceEntriesTest, OnlyMinusOneHidesAnEntry) {
  struct Case {
    const char* object;
    const char* method;
    const char* value;
    bool hidden;
  };
  // The first two rows answer with other numbers, which must neither hide the entry nor write a
  // line.
  for (Case c : {Case{"QX_PolicyManager", "setPolicy", "0", false},
                 Case{"QX_MoreGameManager", "setMoreGame", "12345", false},
                 Case{"QX_MoreGameManager", "setMoreGame", "-1", true},
                 Case{"QX_PolicyManager", "setPolicy", "-1", true},
                 Case{"QX_EmailManager", "setEmail", "-1", true}}) {
    // A fresh scene for each row, so an entry hidden by one row is active again for the next.
    Load();
    LogCapture log;
    Reply(c.object, c.method, c.value);
    // Named goes through inactive objects too, so it still finds the entry after it was hidden.
    EXPECT_EQ(!Named(c.object)->activeSelf(), c.hidden) << c.object << " " << c.value;
    EXPECT_EQ(log.Has(std::string("I 隐藏") + c.object), c.hidden) << c.object << " " << c.value;
  }
}

TEST_F(ServiceEntriesTest, TheLogOutHintIsWrittenOnlyWhenTheHostCallFails) {
  Load();
  auto* logOut = Named("QX_LogOutButton")->GetComponent<adkit::CleanPackageData>();
  {
    LogCapture log;
    // No host is installed yet, so the call fails and the hint names the object and the callback
    // to answer with.
    logOut->OnPointerClick({});
    EXPECT_THAT(log.lines,
                ElementsAre("I CleanPackageData\n如果游戏内有需要因此清理的游戏数据，请回调("
                            "\"QX_LogOutButton\",\"CleanPackageCallBack\",\"\")"));
  }
  auto host = std::make_unique<TestHost>();
  TestHost& h = *host;
  h.Implement("CleanPackageData", 0);
  // The same component is pressed again with a host that implements the call, so only the bridge
  // differs between the two presses.
  SetBridge(std::move(host));
  LogCapture log;
  logOut->OnPointerClick({});
  EXPECT_TRUE(log.lines.empty());
  // Stops the test here if nothing was recorded, because the next line indexes the first call.
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].method, "CleanPackageData");
  // The host's answer is accepted (and changes nothing).
  Reply("QX_LogOutButton", "CleanPackageCallBack", "");
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
