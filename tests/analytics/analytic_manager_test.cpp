// The analytics facade: routing to every system or to the one in use, the error messages,
// mirroring with and without a callback, the list form, the shared instance and the registry.
#include "analytics/analytic_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Brindlewood::Analytics {
namespace {

// Records every call as one text: "event", "event p=v" or "event [a,b]".
class RecordingSystem : public IAnalyticsInterface {
 public:
  explicit RecordingSystem(std::string name) : name_(std::move(name)) {}
  std::string pName() const override { return name_; }
  void LogEvent(const std::string& e) override { Note(e); }
  // The letter before the value (i, d or l) records which overload was called. Without it a 42
  // sent as int32_t and one sent as int64_t would leave the same text.
  void LogEvent(const std::string& e, const std::string& p, int32_t v) override {
    Note(e + " " + p + "=i" + std::to_string(v));
  }
  void LogEvent(const std::string& e, const std::string& p, double v) override {
    Note(e + " " + p + "=d" + DoubleToString(v));
  }
  void LogEvent(const std::string& e, const std::string& p, int64_t v) override {
    Note(e + " " + p + "=l" + std::to_string(v));
  }
  void LogEvent(const std::string& e, const std::vector<AnalyticsValue>& list) override {
    std::string text = e + " [";
    // The comma goes before every element but the first: for i = 0 the prefix is empty, so three
    // values give "1,2.5,x".
    for (size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + list[i].ToString();
    Note(text + "]");
  }

  std::vector<std::string> calls;
  // While set, each call throws instead of being recorded.
  bool fail = false;

 private:
  void Note(std::string call) {
    // Throws before the push, so a failed call leaves no trace in calls and the tests can tell it
    // from a delivered one.
    if (fail) throw std::runtime_error("system down");
    calls.push_back(std::move(call));
  }
  std::string name_;
};

// A facade with its callbacks writing into three lists.
struct Facade {
  AnalyticManager manager;
  std::vector<std::string> info, warnings, errors;
  Facade() {
    // The callbacks go in as info, warning, error. They capture this, so a Facade must stay where
    // it was built; a copy or a move would leave them writing into the old object.
    manager.SetLogCallbacks([this](const std::string& s) { info.push_back(s); },
                            [this](const std::string& s) { warnings.push_back(s); },
                            [this](const std::string& s) { errors.push_back(s); });
  }
  // Sends one event through each overload; kAllForms holds the matching texts in the same order,
  // so the two must be changed together.
  void AllForms() {
    manager.LogEvent("start");
    manager.LogEvent("fail", "percentage", int32_t{42});
    manager.LogEvent("speed", "value", 0.5);
    // 5000000000 is above the int32_t maximum of 2147483647, so a value cut down to 32 bits on the
    // way would show.
    manager.LogEvent("coins", "total", int64_t{5000000000});
    manager.LogEvent("mix", {1, 2.5, "x"});
  }
};

const std::vector<std::string> kAllForms = {"start", "fail percentage=i42", "speed value=d0.5",
                                            "coins total=l5000000000", "mix [1,2.5,x]"};

TEST(AnalyticManager, EverySystemGetsEveryEventOnceWhenNoneIsInUse) {
  Facade f;
  RecordingSystem a("a"), b("b");
  f.manager.AddAnalyticsSystem("first", &a);
  f.manager.AddAnalyticsSystem("second", &b);
  f.AllForms();
  // Comparing the whole list checks order and number too: an event delivered twice would fail as
  // surely as a lost one.
  EXPECT_EQ(a.calls, kAllForms);
  EXPECT_EQ(b.calls, kAllForms);
  EXPECT_TRUE(f.errors.empty());
  EXPECT_TRUE(f.info.empty()) << "mirroring is off by default";
}

TEST(AnalyticManager, TheSystemInUseAloneGetsTheEvents) {
  Facade f;
  RecordingSystem a("a"), b("b");
  f.manager.AddAnalyticsSystem("first", &a);
  f.manager.AddAnalyticsSystem("second", &b);
  // The selection goes by the name given at registration, "second", and not by the system's own
  // pName(), which is "b".
  f.manager.SetAnalyticsSystemInUse("second");
  f.AllForms();
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(b.calls, kAllForms);
  // An empty name selects every system again.
  f.manager.SetAnalyticsSystemInUse("");
  f.manager.LogEvent("again");
  EXPECT_EQ(a.calls, std::vector<std::string>{"again"});
  EXPECT_EQ(b.calls.back(), "again");
}

TEST(AnalyticManager, UnknownSystemInUseAndEmptyRegistryGoToTheErrorCallback) {
  Facade f;
  f.manager.EnableConsoleLog(true);
  // An unregistered name is accepted without complaint here; the error comes only when an event is
  // logged.
  f.manager.SetAnalyticsSystemInUse("missing");
  f.manager.LogEvent("start");
  // Empty registry: the availability message, then the not-found one; still mirrored.
  EXPECT_EQ(f.errors,
            (std::vector<std::string>{"No analytics interface found. Will only log to console if "
                                      "mEnableConsoleLog is true",
                                      "Did not find analytics Interface missing"}));
  // The mirrored line does not depend on delivery: it is written although no system took the
  // event.
  EXPECT_EQ(f.info, std::vector<std::string>{"Event Logged : start"});

  RecordingSystem a("a");
  f.manager.AddAnalyticsSystem("first", &a);
  f.errors.clear();
  f.manager.LogEvent("start");
  // With a system registered the availability message no longer applies, and only the missing name
  // is reported.
  EXPECT_EQ(f.errors, std::vector<std::string>{"Did not find analytics Interface missing"});
  // An unknown selection does not fall back to the registered systems; the event reaches none of
  // them.
  EXPECT_TRUE(a.calls.empty());
  EXPECT_TRUE(f.warnings.empty()) << "nothing of the facade goes to the warning callback";
}

// A game with no analytics service sends events all session long: the empty registry is said
// once, not once per event, and said again only once a system came and went.
TEST(AnalyticManager, AnEmptyRegistryIsReportedOnceUntilSystemsComeAndGo) {
  Facade f;
  const std::string message = AnalyticManager::kNoInterfaceMessage;
  f.AllForms();
  f.manager.LogEvent("again");
  // Six events have gone out by now, five from AllForms and one more, for a single message.
  EXPECT_EQ(f.errors, std::vector<std::string>{message});

  RecordingSystem a("a");
  f.manager.AddAnalyticsSystem("first", &a);
  f.manager.LogEvent("served");
  // The count is still the 1 from before, so an event that finds a system adds no error.
  EXPECT_EQ(f.errors.size(), 1u);
  // Emptying the registry again makes the message due once more: the two events that follow add
  // one entry, not two.
  f.manager.RemoveAnalyticsSystem("first", &a);
  f.manager.LogEvent("alone");
  f.manager.LogEvent("alone");
  EXPECT_EQ(f.errors, (std::vector<std::string>{message, message}));
  // A system in use that is missing is still named on every event: that is a set-up fault.
  f.manager.SetAnalyticsSystemInUse("missing");
  f.manager.LogEvent("x");
  f.manager.LogEvent("y");
  // The two earlier messages plus one for each of x and y. The registry is still empty, but that
  // message is not repeated among them.
  EXPECT_EQ(f.errors.size(), 4u);
  EXPECT_EQ(f.errors.back(), "Did not find analytics Interface missing");
}

TEST(AnalyticManager, WithoutAnErrorCallbackTheMessagesAreDropped) {
  AnalyticManager manager;
  // The empty registry and the unknown name make both error messages due on the next event, with
  // no callback set to take either.
  manager.SetAnalyticsSystemInUse("missing");
  EXPECT_NO_THROW(manager.LogEvent("start"));
}

TEST(AnalyticManager, MirrorLinesForEveryForm) {
  Facade f;
  RecordingSystem a("a");
  f.manager.AddAnalyticsSystem("first", &a);
  f.manager.EnableConsoleLog(true);
  f.AllForms();
  EXPECT_EQ(f.info, (std::vector<std::string>{
                        "Event Logged : start",
                        "Event Logged : fail Parameter Name : percentage ParameterValue : 42",
                        "Event Logged : speed Parameter Name : value ParameterValue : 0.5",
                        "Event Logged : coins Parameter Name : total ParameterValue : 5000000000",
                        // One line per list element; "Parameter Data :" ends in two blanks.
                        "Event Logged : mix Parameter Data :  1",
                        "Event Logged : mix Parameter Data :  2.5",
                        "Event Logged : mix Parameter Data :  x",
                    }));
  f.info.clear();
  // List events are mirrored per element and have no line for the event name itself, so an empty
  // list writes nothing at all.
  f.manager.LogEvent("empty", std::vector<AnalyticsValue>{});
  EXPECT_TRUE(f.info.empty());
}

TEST(AnalyticManager, MirroringWithoutALogCallbackWritesNothingAndFailsNothing) {
  AnalyticManager manager;
  std::vector<std::string> errors;
  // Only the error callback is set, so the info lines that mirroring would write have nowhere to
  // go.
  manager.SetLogCallbacks(nullptr, nullptr, [&](const std::string& s) { errors.push_back(s); });
  manager.EnableConsoleLog(true);
  EXPECT_NO_THROW(manager.LogEvent("start"));
  // A list takes a separate mirroring path with a line per element, so the absent callback is
  // tried on it as well.
  EXPECT_NO_THROW(manager.LogEvent("mix", {1, 2}));
  EXPECT_EQ(errors.size(), 1u) << "only the availability message, once";
}

TEST(AnalyticManager, DuplicateNamesAreRefusedAndTheFirstStays) {
  Facade f;
  RecordingSystem a("a"), b("b");
  f.manager.AddAnalyticsSystem("same", &a);
  EXPECT_THROW(f.manager.AddAnalyticsSystem("same", &b), AnalyticsRegistrationError);
  // A null system is refused with the same error type as a duplicate name; the name list checked
  // below shows that "none" was not entered either.
  EXPECT_THROW(f.manager.AddAnalyticsSystem("none", nullptr), AnalyticsRegistrationError);
  f.manager.LogEvent("start");
  EXPECT_EQ(a.calls, std::vector<std::string>{"start"});
  EXPECT_TRUE(b.calls.empty());
  EXPECT_EQ(f.manager.SystemNames(), std::vector<std::string>{"same"});
}

TEST(AnalyticManager, RemovingGoesByNameOnly) {
  Facade f;
  RecordingSystem a("a"), other("other");
  f.manager.AddAnalyticsSystem("first", &a);
  // The pointer belongs to a registered system but the name does not, so nothing is removed and no
  // error is raised.
  f.manager.RemoveAnalyticsSystem("unknown", &a);
  EXPECT_EQ(f.manager.SystemNames(), std::vector<std::string>{"first"});
  f.manager.RemoveAnalyticsSystem("first", &other);  // the system argument is not consulted
  EXPECT_TRUE(f.manager.SystemNames().empty());
  f.manager.LogEvent("start");
  // Shows that the removal took "first" out of the routing and not only out of the list of names.
  EXPECT_TRUE(a.calls.empty());
}

TEST(AnalyticManager, AFailingSystemStopsThatEventAndReachesTheCaller) {
  Facade f;
  RecordingSystem a("a"), b("b"), c("c");
  // The names "1", "2" and "3" place the failing system in the middle of the walk, with one system
  // before it and one after it to observe.
  f.manager.AddAnalyticsSystem("1", &a);
  f.manager.AddAnalyticsSystem("2", &b);
  f.manager.AddAnalyticsSystem("3", &c);
  f.manager.EnableConsoleLog(true);
  b.fail = true;
  // The facade does not catch what a system throws, so a caller of LogEvent must be ready for it.
  // Systems already visited keep the event.
  EXPECT_THROW(f.manager.LogEvent("start"), std::runtime_error);
  EXPECT_EQ(a.calls, std::vector<std::string>{"start"});
  EXPECT_TRUE(c.calls.empty()) << "the systems after the failing one are skipped";
  EXPECT_TRUE(f.info.empty()) << "and so is the mirrored line";
  // The next event is routed normally again.
  b.fail = false;
  f.manager.LogEvent("next");
  // The missed "start" is not delivered later: c holds only the event logged after the failure.
  EXPECT_EQ(c.calls, std::vector<std::string>{"next"});
}

// A system that removes itself and registers another while it handles an event.
class ReshufflingSystem : public RecordingSystem {
 public:
  // Keeps references to both arguments, so the manager and the added system must outlive this
  // object.
  ReshufflingSystem(AnalyticManager& m, IAnalyticsInterface& added)
      : RecordingSystem("r"), manager(m), extra(added) {}
  // Overriding this one form hides the other LogEvent overloads of the base class, which is why
  // the using declaration below brings them back.
  void LogEvent(const std::string& e) override {
    RecordingSystem::LogEvent(e);
    // The name is fixed, so this system has to be registered as "b" for the removal to hit itself.
    manager.RemoveAnalyticsSystem("b", this);
    // "a0" sorts after "a" and before "b", a place the walk has already passed. This step can run
    // only once per manager, as a second registration of "a0" would be refused with an exception.
    manager.AddAnalyticsSystem("a0", &extra);
  }
  using RecordingSystem::LogEvent;
  AnalyticManager& manager;
  IAnalyticsInterface& extra;
};

TEST(AnalyticManager, ASystemChangingTheRegistryMidEventIsSafe) {
  Facade f;
  RecordingSystem a("a"), c("c"), extra("extra");
  // Declared after the facade and extra, which it refers to, so it is destroyed before them.
  ReshufflingSystem b(f.manager, extra);
  f.manager.AddAnalyticsSystem("a", &a);
  f.manager.AddAnalyticsSystem("b", &b);
  f.manager.AddAnalyticsSystem("c", &c);
  f.manager.LogEvent("start");
  EXPECT_EQ(a.calls.size(), 1u);
  // The system is called once even though its entry disappears while the call is still running.
  EXPECT_EQ(b.calls.size(), 1u);
  EXPECT_EQ(c.calls.size(), 1u) << "the walk goes on after the removed entry";
  EXPECT_TRUE(extra.calls.empty()) << "a name before the current one is not visited again";
}

TEST(AnalyticManager, SharedInstance) {
  // Holds only while nothing else in the process has called Init(), so another test that does so
  // before this one would break it.
  EXPECT_EQ(AnalyticManager::pInstance(), nullptr);
  AnalyticManager::Init();
  AnalyticManager* first = AnalyticManager::pInstance();
  // An ASSERT, not an EXPECT, because the lines below dereference the pointer.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pVersion(), "1.0.0");
  EXPECT_FALSE(first->consoleLogEnabled());
  RecordingSystem a("a");
  first->AddAnalyticsSystem("first", &a);
  AnalyticManager::Init();
  EXPECT_EQ(AnalyticManager::pInstance(), first) << "Init twice keeps the first instance";
  EXPECT_EQ(first->SystemNames(), std::vector<std::string>{"first"}) << "and its registry";
  // The shared instance outlives this test while a is a local, so it is taken out to leave no
  // dangling pointer in the registry.
  first->RemoveAnalyticsSystem("first", &a);
}

TEST(AnalyticsValue, TextForms) {
  // The cases sit where conversions go wrong: a bool must not print as 1, 1 << 40 does not fit 32
  // bits, 1e20 does not fit 64, and 2.0 loses its fraction. A string literal must be taken as
  // text, although a char pointer also converts to bool and would then print "true".
  const std::vector<std::pair<AnalyticsValue, std::string>> cases = {
      {true, "true"},   {int32_t{-7}, "-7"}, {int64_t{1} << 40, "1099511627776"},
      {0.1, "0.1"},     {1e20, "1e+20"},     {2.0, "2"},
      {"文字", "文字"}, {std::string(), ""},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(value.ToString(), text);
}

}  // namespace
}  // namespace Brindlewood::Analytics
