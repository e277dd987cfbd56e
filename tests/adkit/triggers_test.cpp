// The ad trigger components: the press counter and its host names, the press receiver that does
// nothing, the placement wiring of every control, the finish request on enable and the video icon.
#include <gmock/gmock.h>

#include "adkit/ad_type.h"
#include "adkit/click_ad.h"
#include "adkit/ov_click_ad.h"
#include "adkit/placement_triggers.h"
#include "adkit/play_video_icon.h"
#include "engine/core/services.h"
#include "engine/ui/pointer_event.h"
#include "kit_test_support.h"

using namespace engine;
using adkit::ADClass;
using adkit::ClickAD;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using TriggerTest = kittest::KitTest;

TEST_F(TriggerTest, ClickADRequestsOnEveryPressAboveItsThreshold) {
  ClickAD* counter = nullptr;
  // The launcher lambda has to be in place before Start(), which runs it; counter is still null
  // until then.
  launcher = [&] { counter = GameObject::Create("Gift")->AddComponent<ClickAD>(); };
  Start();
  struct Case {
    int threshold;
    std::vector<int> requestingPresses;
  };
  // With threshold 2, presses 1 and 2 only raise the count, press 3 goes above it, sends the
  // request and sets the count back to 0, so presses 3 and 6 request. Six presses divide evenly by
  // 1, 2 and 3, so each case ends right on a request and hands a zero count to the next case,
  // which reuses the same counter.
  for (const Case& c : {Case{0, {1, 2, 3, 4, 5, 6}}, Case{1, {2, 4, 6}}, Case{2, {3, 6}}}) {
    counter->弹出广告的点击次数 = c.threshold;
    std::vector<int> requested;
    for (int press = 1; press <= 6; ++press) {
      counter->OnPointerDown(PointerEventData{});
      // The calls are collected after every press, not once at the end, so that a request is
      // credited to the press that caused it.
      if (!TakeCalls().empty()) requested.push_back(press);
    }
    EXPECT_EQ(requested, c.requestingPresses) << "threshold " << c.threshold;
    EXPECT_EQ(counter->clickTime(), 0);
  }
}

TEST_F(TriggerTest, ClickADAsksTheHostForTheMemberNameLiterally) {
  ClickAD* counter = nullptr;
  launcher = [&] { counter = GameObject::Create("Gift")->AddComponent<ClickAD>(); };
  Start();
  // The default kind is checked first because the loop below overwrites it.
  EXPECT_EQ(counter->_adtype, ADClass::ShowADOnAnyWhere);
  // The method names are spelled out as literals, so a change in the text sent to the host fails
  // here even if the enum is renamed along with it.
  const std::vector<std::pair<ADClass, const char*>> kinds = {
      {ADClass::ShowTestNative, "ShowTestNative"},
      {ADClass::ShowTestTable, "ShowTestTable"},
      {ADClass::ShowADOnPlay, "ShowADOnPlay"},
      {ADClass::ShowADOnAnyWhere, "ShowADOnAnyWhere"},
      {ADClass::ShowOPPO, "ShowOPPO"},
      {ADClass::ShowVIVO, "ShowVIVO"},
      {ADClass::ShowOV, "ShowOV"}};
  for (auto& [kind, method] : kinds) {
    counter->_adtype = kind;
    // The threshold stays at its default, and the loop relies on that default letting a single
    // press through.
    counter->OnPointerDown(PointerEventData{});
    EXPECT_THAT(TakeCalls(), ElementsAre(method)) << "one host call";
  }
  // Read after all the kinds have been requested, so a handle left open by one of them shows up
  // here.
  EXPECT_EQ(host_->openHandles(), 0);
}

TEST_F(TriggerTest, OffTheDeviceClickADCountsAndLogsNothing) {
  ClickAD* counter = nullptr;
  launcher = [&] {
    counter = GameObject::Create("Gift")->AddComponent<ClickAD>();
    counter->弹出广告的点击次数 = 1;
  };
  Start();
  // The bridge is taken away only after Start(), so start-up still has it and just the presses run
  // without one.
  SetBridge(nullptr);
  LogCapture log;
  counter->OnPointerDown(PointerEventData{});
  // At threshold 1 the first press leaves the count at 1; the second goes above it and resets to
  // 0, although no host is there to take the request.
  EXPECT_EQ(counter->clickTime(), 1);
  counter->OnPointerDown(PointerEventData{});
  EXPECT_EQ(counter->clickTime(), 0);
  EXPECT_THAT(log.lines, IsEmpty());
  // A copy keeps the settings and starts counting afresh.
  counter->OnPointerDown(PointerEventData{});
  // The original's count stands at 1 at this moment, so a 0 in the copy cannot come from copying
  // the field.
  ClickAD* copy = Instantiate(counter);
  EXPECT_EQ(copy->弹出广告的点击次数, 1);
  EXPECT_EQ(copy->clickTime(), 0);
}

TEST_F(TriggerTest, OV_ClickADIgnoresPressesAndLogsItsOwnFailureLine) {
  adkit::OV_ClickAD* receiver = nullptr;
  launcher = [&] { receiver = GameObject::Create("Banner")->AddComponent<adkit::OV_ClickAD>(); };
  Start();
  receiver->OnPointerDown(PointerEventData{});
  EXPECT_THAT(TakeCalls(), IsEmpty());
  // ShowAD is static and goes to the host without the receiver, which is why it requests although
  // the press did not.
  adkit::OV_ClickAD::ShowAD("ShowOPPO");
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowOPPO"));
  // Capturing starts after the successful request, so the single expected line belongs to the
  // failing one.
  LogCapture log;
  adkit::OV_ClickAD::ShowAD("ShowSanXing");
  EXPECT_THAT(log.lines, ElementsAre("I 接口：ShowSanXing没有实现。"));
}

TEST_F(TriggerTest, ShowADOnPlayWiresAToggleForEveryChangeOnTopOfTheRouter) {
  ui::Toggle* music = nullptr;
  launcher = [&] {
    kittest::MakeKitObject();
    // Reset() is called by hand to stand for the editor step; it renames the object from
    // "Trigger", which the Find below depends on.
    GameObject::Create("Trigger")->AddComponent<adkit::ShowADOnPlay>()->Reset();
    music = GameObject::Create("MusicToggle")->AddComponent<ui::Toggle>();
    // The toggle starts off, set without notifying, so that SetIsOn(true) below is a real change
    // and the setup itself requests nothing.
    music->SetIsOnWithoutNotify(false);
  };
  Start();
  Frames(1);  // the trigger wires at its first frame
  EXPECT_NE(GameObject::Find("ShowADOnPlay"), nullptr) << "the editor step names the object";
  music->SetIsOn(true);
  music->SetIsOn(false);
  // Each change gives two calls, the router's first and the trigger's second; switching off counts
  // as much as switching on, hence four.
  EXPECT_THAT(TakeCalls(),
              ElementsAre("ShowADOnAnyWhere", "ShowADOnPlay", "ShowADOnAnyWhere", "ShowADOnPlay"));
}

TEST_F(TriggerTest, TwoAnywhereTriggersEachAddARequestToEveryButton) {
  ui::Button* quit = nullptr;
  ui::Button* hidden = nullptr;
  launcher = [&] {
    kittest::MakeKitObject();
    GameObject::Create("One")->AddComponent<adkit::ShowADOnAnyWhere>()->Reset();
    GameObject::Create("Two")->AddComponent<adkit::ShowADOnAnyWhere>()->Reset();
    quit = kittest::MakeButton("QuitButton");
    hidden = kittest::MakeButton("HiddenButton");
    // Deactivated before the first frame, so the triggers meet this button as an inactive one when
    // they wire.
    hidden->gameObject().SetActive(false);
  };
  Start();
  // Putting both buttons on this list keeps the router's own request out of the count, so two
  // calls mean one per trigger. It has to happen before the frame in which the wiring is done.
  adkit::ShowADManager::lists()->List(adkit::ADType::不接广告的按钮).Add("QuitButton");
  adkit::ShowADManager::lists()->List(adkit::ADType::不接广告的按钮).Add("HiddenButton");
  Frames(1);
  quit->Click();
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnAnyWhere", "ShowADOnAnyWhere"));
  hidden->gameObject().SetActive(true);  // inactive controls were wired too
  hidden->Click();
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnAnyWhere", "ShowADOnAnyWhere"));
  // A control made after the first frame is not wired.
  kittest::MakeButton("LateButton")->Click();
  // LateButton is not on the list above, so the empty result shows that the router did not wire it
  // either.
  EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST_F(TriggerTest, ShowADOnFinishRequestsEachTimeItIsEnabled) {
  GameObject* screen = nullptr;
  launcher = [&] {
    screen = GameObject::Create("WinScreen");
    screen->AddComponent<adkit::ShowADOnFinish>();
  };
  Start();
  // Adding the component to an active object already enables it once. Taking that call here leaves
  // only the later ones for the count below.
  EXPECT_THAT(TakeCalls(), ElementsAre("ShowADOnFinish"));
  for (int i = 0; i < 3; ++i) {
    // Only the enabling half of each round requests: three rounds give 3 calls, not 6.
    screen->SetActive(false);
    screen->SetActive(true);
  }
  EXPECT_EQ(TakeCalls().size(), 3u);
}

TEST_F(TriggerTest, VideoIconsFollowTheClassWideCallWhileEnabled) {
  std::vector<GameObject*> icons;
  std::vector<adkit::PlayVideoIcon*> holders;
  launcher = [&] {
    for (int i = 0; i < 3; ++i) {
      GameObject* holder = GameObject::Create("Holder" + std::to_string(i));
      // The icon must be a child of the holder before Reset() runs, since that step picks the
      // first child as the icon.
      icons.push_back(GameObject::Create("Icon", &holder->transform()));
      auto* c = holder->AddComponent<adkit::PlayVideoIcon>();
      c->Reset();
      holders.push_back(c);
    }
    // Disabled before any frame has run, so this component neither hides its icon nor listens to
    // the class-wide call yet.
    holders[2]->SetEnabled(false);
  };
  Start();
  Frames(1);
  EXPECT_EQ(holders[0]->gameObject().name(), "QX_PlayVideoIconManager");
  EXPECT_EQ(holders[0]->_chi.get(), icons[0]) << "the editor step takes the first child";
  EXPECT_FALSE(icons[0]->activeSelf()) << "an icon starts hidden";
  EXPECT_FALSE(icons[1]->activeSelf());
  EXPECT_TRUE(icons[2]->activeSelf()) << "a disabled component never got its first frame";

  adkit::PlayVideoIcon::ShowVideoIcon(true);
  EXPECT_TRUE(icons[0]->activeSelf());
  EXPECT_TRUE(icons[1]->activeSelf());
  // This icon was still visible, so it is hidden by hand; otherwise a wrongly delivered
  // ShowVideoIcon(true) would change nothing and go unnoticed.
  icons[2]->SetActive(false);
  adkit::PlayVideoIcon::ShowVideoIcon(true);
  EXPECT_FALSE(icons[2]->activeSelf()) << "the disabled component's icon stays as it was";

  // Swapping which components are enabled checks both directions: holder 2 joins the call late and
  // holder 0 leaves it.
  holders[2]->SetEnabled(true);
  holders[0]->SetEnabled(false);
  adkit::PlayVideoIcon::ShowVideoIcon(true);
  EXPECT_TRUE(icons[2]->activeSelf());
  adkit::PlayVideoIcon::ShowVideoIcon(false);
  // Icon 0 keeps the visible state from the earlier calls, because its component no longer listens
  // when false is sent.
  EXPECT_TRUE(icons[0]->activeSelf());
  EXPECT_FALSE(icons[1]->activeSelf());
  EXPECT_FALSE(icons[2]->activeSelf());
  // Holders 1 and 2 are left as listeners, so disabling removes an entry from the event and does
  // not merely silence it.
  EXPECT_EQ(adkit::PlayVideoIcon::ShowPlayerVideoIcon.size(), 2u);
}

TEST(VideoIconEventTest, CallingWithoutIconsDoesNothing) {
  // The event is static and shared by the whole process, so entries left by other tests are
  // dropped first.
  adkit::PlayVideoIcon::ShowPlayerVideoIcon.Clear();
  adkit::PlayVideoIcon::ShowVideoIcon(true);
  EXPECT_TRUE(adkit::PlayVideoIcon::ShowPlayerVideoIcon.empty());
}

}  // namespace
