// Tasks: first step at once, the waits, time scale, stop-all, owners going away.
#include <gmock/gmock.h>

#include "core_test_support.h"

using namespace engine;
using ::testing::ElementsAre;

namespace {
// Checks when coroutine tasks resume and what ends them, by having components write each step into
// a list that is compared whole or by its length. StartTask runs a task up to its first wait, and
// Frames then moves the engine on by steps of 1/60 s. Because tasks, delayed calls and late hooks
// of one component share a list, its order is the order in which they ran. Most Runner tests
// disable the component, which silences its "late" entries but leaves its tasks going.
class TasksTest : public enginetest::EngineTest {};

class Runner : public Component {
 public:
  std::vector<std::string> steps;
  // Writes "start" before any wait and then one entry per frame, so Frames(100) serves as a task
  // that outlasts a test.
  Task Frames(int n) {
    steps.push_back("start");
    for (int i = 0; i < n; ++i) {
      co_await NextFrame();
      steps.push_back("frame" + std::to_string(Time::frameCount()));
    }
  }
  Task Scaled(double s) {
    co_await WaitSeconds{s};
    steps.push_back("scaled");
  }
  Task Real(double s) {
    co_await WaitRealSeconds{s};
    steps.push_back("real");
  }
  Task End() {
    co_await EndOfFrame();
    steps.push_back("end");
  }
  Task Child() {
    steps.push_back("child-start");
    co_await NextFrame();
    steps.push_back("child-end");
  }
  Task Parent() {
    // The parent stays suspended until the child has run to its end, then goes on within that same
    // frame without a wait of its own.
    co_await Child();
    steps.push_back("parent-after");
  }
  // Reads through the pointer at each check, so the flag must outlive the task.
  Task Until(bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
    steps.push_back("until");
  }
  void LateUpdate() override { steps.push_back("late"); }
};
}  // namespace

TEST_F(TasksTest, FirstStepRunsInsideTheStartingCall) {
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  r->StartTask(r->Frames(2));
  EXPECT_THAT(r->steps, ElementsAre("start"));
  Frames(2);
  // Each frame's task step comes before its "late": NextFrame resumes ahead of the late hooks.
  EXPECT_THAT(r->steps, ElementsAre("start", "frame1", "late", "frame2", "late"));
}

TEST_F(TasksTest, ScaledWaitFreezesAtTimeScaleZeroWhileRealTimeWaitGoesOn) {
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  r->SetEnabled(false);  // no late hook noise; tasks of a disabled component go on
  Time::SetTimeScale(0);
  r->StartTask(r->Scaled(0.5));
  r->StartTask(r->Real(0.5));
  // Forty frames make about 0.67 s, past the 0.5 s asked for, yet at time scale 0 the scaled wait
  // has not moved at all.
  Frames(40);
  EXPECT_THAT(r->steps, ElementsAre("real"));
  Time::SetTimeScale(1);
  // 29 frames make 0.483 s and two more 0.517 s. The checks stay clear of frame 30, where the sum
  // lies on 0.5 s and rounding would decide.
  Frames(29);
  EXPECT_THAT(r->steps, ElementsAre("real"));
  Frames(2);
  EXPECT_THAT(r->steps, ElementsAre("real", "scaled"));
}

TEST_F(TasksTest, EndOfFrameResumesAfterTheLateHooks) {
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  // Lets one whole frame pass and drops its entries, so that the list holds only what the frame
  // after the start writes.
  Frames(1);
  r->steps.clear();
  r->StartTask(r->End());
  EXPECT_TRUE(r->steps.empty());
  Frames(1);
  EXPECT_THAT(r->steps, ElementsAre("late", "end"));
}

TEST_F(TasksTest, AwaitedTaskRunsAsAChild) {
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  r->SetEnabled(false);
  r->StartTask(r->Parent());
  EXPECT_THAT(r->steps, ElementsAre("child-start"));
  Frames(1);
  EXPECT_THAT(r->steps, ElementsAre("child-start", "child-end", "parent-after"));
}

TEST_F(TasksTest, WaitUntilChecksEveryFrame) {
  auto* r = GameObject::Create("r")->AddComponent<Runner>();
  r->SetEnabled(false);
  bool flag = true;
  r->StartTask(r->Until(&flag));
  EXPECT_THAT(r->steps, ElementsAre("until")) << "a predicate that holds at once does not wait";
  flag = false;
  r->StartTask(r->Until(&flag));
  Frames(3);
  // Still the single entry of the first task: three frames with the flag down do not let the
  // second one past its wait.
  EXPECT_EQ(r->steps.size(), 1u);
  flag = true;
  Frames(1);
  EXPECT_EQ(r->steps.size(), 2u);
}

TEST_F(TasksTest, StopAllAndOwnerGoingAwayEndTasks) {
  struct Case {
    const char* what;
    std::function<void(Runner*)> act;
  };
  std::vector<Case> cases = {
      {"stop all", [](Runner* r) { r->StopAllTasks(); }},
      {"deactivated", [](Runner* r) { r->gameObject().SetActive(false); }},
      {"destroyed", [](Runner* r) { Destroy(&r->gameObject()); }},
      {"parent deactivated",
       [](Runner* r) { r->transform().parent()->gameObject().SetActive(false); }},
  };
  for (auto& c : cases) {
    // A fresh parent for each case gives the last one an ancestor to deactivate; the runner's own
    // object is left active there.
    auto* parent = GameObject::Create("p");
    auto* r = GameObject::Create("r", &parent->transform())->AddComponent<Runner>();
    r->SetEnabled(false);
    // A hundred frames are far more than a case runs, so a task count of 0 means the task was
    // ended, not that it finished.
    r->StartTask(r->Frames(100));
    Frames(1);
    size_t before = r->steps.size();
    c.act(r);
    Frames(3);
    // The destroyed runner must not be read any more; for that case the engine's task count is the
    // only evidence.
    if (std::string(c.what) != "destroyed") {
      EXPECT_EQ(r->steps.size(), before) << c.what;
    }
    EXPECT_EQ(engine_.taskCount(), 0u) << c.what;
    Destroy(parent);
    Frames(1);
  }
}

TEST_F(TasksTest, StartingOnAnInactiveObjectDoesNothing) {
  auto* o = GameObject::Create("r");
  auto* r = o->AddComponent<Runner>();
  o->SetActive(false);
  // The argument is made before StartTask refuses it, so the empty list also shows that creating a
  // task runs none of its body. A return of 0 means nothing was started.
  EXPECT_EQ(r->StartTask(r->Frames(1)), 0u);
  EXPECT_TRUE(r->steps.empty());
}

TEST_F(TasksTest, ReloadKeepsThePersistentSetAndEndsTheTasksOfTheUnloadedScene) {
  auto* kept = GameObject::Create("kept");
  DontDestroyOnLoad(kept);
  auto* keptRunner = kept->AddComponent<Runner>();
  keptRunner->SetEnabled(false);
  keptRunner->StartTask(keptRunner->Frames(100));
  auto* gone = GameObject::Create("gone")->AddComponent<Runner>();
  gone->StartTask(gone->Frames(100));
  // Becomes false once the runner is destroyed, while the plain pointer would dangle and could not
  // be asked.
  Ref<Runner> goneRef(gone);
  EXPECT_EQ(engine_.taskCount(), 2u);
  SceneManager::LoadScene(1);
  Frames(1);
  EXPECT_FALSE(goneRef);
  EXPECT_EQ(GameObject::Find("kept"), kept);
  EXPECT_EQ(engine_.taskCount(), 1u);
  size_t before = keptRunner->steps.size();
  Frames(1);
  // One more entry after one more frame: the kept task neither stalled nor was started twice by
  // the load.
  EXPECT_EQ(keptRunner->steps.size(), before + 1);
}

namespace {
// Writes each task step and delayed call, with its frame, into one shared log.
class Sequencer : public Component {
 public:
  std::vector<std::string> log;
  // Takes the name by value so that the coroutine keeps its own copy; a reference to the caller's
  // temporary would dangle after the first wait.
  Task Every(std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
      co_await NextFrame();
      Note(name);
    }
  }
  Task Starter() {
    co_await NextFrame();
    Note("starter");
    // Runs inside a task step of frame 1. The new task begins by waiting, so its entry is
    // "started2".
    StartTask(Every("started", 1));
  }
  void CallA() {
    Note("callA");
    Invoke("CallB", 0.f);
  }
  void CallB() { Note("callB"); }
  void LateUpdate() override { Note("late"); }
  // Pairs the names given to Invoke with their methods. The table is static, so it is built once,
  // on the first call.
  const ReceiverTable& receivers() const override {
    static const auto table = ReceiverTable::Of<Sequencer>(
        {{"CallA", &Sequencer::CallA}, {"CallB", &Sequencer::CallB}});
    return table;
  }

 private:
  void Note(const std::string& what) {
    log.push_back(what + std::to_string(Time::frameCount()));
  }
};
}  // namespace

// Within a frame: tasks in the order they were started, then the delayed calls that are due in
// the order they were asked for (not by due time), then the late hooks. A task started during a
// step first resumes in the next one; a delayed call asked for during the calls, even for no
// time at all, waits for a later frame.
TEST_F(TasksTest, TasksThenDueDelayedCallsRunInTheOrderTheyWereStartedAndAsked) {
  auto* s = GameObject::Create("s")->AddComponent<Sequencer>();
  // "b" is started before "a", so sorting by name could not give the expected order.
  s->StartTask(s->Every("b", 2));
  s->StartTask(s->Every("a", 2));
  s->StartTask(s->Starter());
  // At 1/60 s a frame, both delays fall between frame 1 (0.017 s) and frame 2 (0.033 s), so both
  // calls are due in frame 2 and only the order of asking can put callA2 first. CallA then asks
  // for CallB with no delay, which gives callB3.
  s->Invoke("CallA", 0.03f);  // due later than CallB, asked first
  s->Invoke("CallB", 0.02f);
  Frames(3);
  EXPECT_THAT(s->log, ElementsAre("b1", "a1", "starter1", "late1",                 //
                                  "b2", "a2", "started2", "callA2", "callB2", "late2",  //
                                  "callB3", "late3"));
}
