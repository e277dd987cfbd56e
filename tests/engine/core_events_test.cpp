// Class-wide multicast events.
#include <gmock/gmock.h>

#include "core_test_support.h"
#include "engine/core/event.h"

using namespace engine;
using ::testing::ElementsAre;

namespace {
// Plain functions such as Free and Rewires have no object to carry state, so the call record and
// the event under test are globals. Each test that reads the record clears it first.
std::vector<std::string> g_calls;
struct Listener {
  std::string id;
  void A() { g_calls.push_back(id + ".A"); }
  void B() { g_calls.push_back(id + ".B"); }
};
void Free() { g_calls.push_back("free"); }

// Points at a test's local event, so it is set before raising and put back to null before that
// event goes away.
ClassEvent<>* g_event = nullptr;
Listener g_late{"late"};
// Subscribes g_late and unsubscribes Free while the event is being raised.
void Rewires() {
  g_calls.push_back("rewires");
  g_event->Add(&g_late, &Listener::A);
  g_event->Remove(&Free);
}
}  // namespace

TEST(ClassEventTest, AppendRemoveLastEqualAndRaiseInOrder) {
  g_calls.clear();
  ClassEvent<> e;
  e.Raise();  // nothing subscribed: nothing happens
  EXPECT_TRUE(g_calls.empty());
  Listener x{"x"}, y{"y"};
  e.Add(&x, &Listener::A);
  e.Add(&y, &Listener::A);
  e.Add(&x, &Listener::A);
  e.Add(&x, &Listener::B);
  e.Add(&Free);
  e.Raise();
  EXPECT_THAT(g_calls, ElementsAre("x.A", "y.A", "x.A", "x.B", "free"));
  g_calls.clear();
  e.Remove(&x, &Listener::A);  // the most recent equal one: the third entry
  e.Remove(&y, &Listener::B);  // not subscribed: nothing
  e.Raise();
  EXPECT_THAT(g_calls, ElementsAre("x.A", "y.A", "x.B", "free"));
}

TEST(ClassEventTest, SubscriptionsChangedWhileRaisingCountFromTheNextRaise) {
  g_calls.clear();
  ClassEvent<> e;
  g_event = &e;
  e.Add(&Rewires);
  e.Add(&Free);
  e.Raise();
  // Free was removed and g_late added during this raise, yet Free still runs and g_late does not.
  EXPECT_THAT(g_calls, ElementsAre("rewires", "free"));
  // Without this the second raise would run Rewires again and subscribe g_late a second time.
  e.Remove(&Rewires);
  g_calls.clear();
  e.Raise();
  EXPECT_THAT(g_calls, ElementsAre("late.A"));
  g_event = nullptr;
}

TEST(ClassEventTest, DestroyedComponentTargetsAreSkipped) {
  EngineConfig config;
  config.inMemoryPrefs = true;
  Engine engine(config);
  engine.scenes().SetBuildList({{"s", [] {}}});
  engine.scenes().LoadNow(0);
  struct Target : Component {
    int hits = 0;
    void Hit(int n) { hits += n; }
  };
  auto* t = GameObject::Create("t")->AddComponent<Target>();
  ClassEvent<int> e;
  e.Add(t, &Target::Hit);
  e.Raise(2);
  EXPECT_EQ(t->hits, 2);
  // The frame run after Destroy lets the engine finish the destruction before the event is raised
  // again.
  Destroy(&t->gameObject());
  engine.Frame(1 / 60.f);
  e.Raise(3);  // must not touch the destroyed target
  // Raise skips the dead target but leaves its entry in the list, so the size stays 1.
  EXPECT_EQ(e.size(), 1u);
}
