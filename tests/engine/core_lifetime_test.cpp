// Lifetime faults: components that die while the engine still holds their delayed calls or tasks,
// references copied into a template's copy by assignment, and tree changes during activation.
// These matter most under the sanitizer build, where a stale read is a report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core_test_support.h"
#include "engine/core/log.h"

using namespace engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {
// Loads the scene at once from a delayed call or a task, which destroys the caller itself.
class Reloader : public Component {
 public:
  static inline int calls = 0;
  void Reload() {
    ++calls;
    Engine::Current().scenes().LoadNow(1);
  }
  Task ReloadTask() {
    co_await NextFrame();
    ++calls;
    Engine::Current().scenes().LoadNow(1);
    co_await NextFrame();
    ++calls;  // never reached: the owner is gone
  }
  const ReceiverTable& receivers() const override {
    static const auto table = ReceiverTable::Of<Reloader>({{"Reload", &Reloader::Reload}});
    return table;
  }
};

class LifetimeTest : public EngineTest {
 protected:
  LifetimeTest() {
    Reloader::calls = 0;
    engine_.scenes().SetBuildList(
        {{"launcher", [] {}}, {"game", [] { GameObject::Create("fresh"); }}});
    engine_.scenes().LoadNow(0);
  }
};
}  // namespace

TEST_F(LifetimeTest, LoadingFromADelayedCallWaitsForTheEndOfTheFrame) {
  LogCapture log;
  // Two components with calls due in the same frame; the first reloads the scene.
  auto* a = GameObject::Create("a")->AddComponent<Reloader>();
  auto* b = GameObject::Create("b")->AddComponent<Reloader>();
  a->Invoke("Reload", 0.1f);
  b->Invoke("Reload", 0.1f);
  Frames(10);
  EXPECT_EQ(Reloader::calls, 2) << "both ran: the load waited for the end of the frame";
  EXPECT_EQ(log.Count("at the end of this frame"), 2);
  EXPECT_NE(GameObject::Find("fresh"), nullptr);
  EXPECT_EQ(GameObject::Find("a"), nullptr);
  Frames(2);
}

TEST_F(LifetimeTest, LoadingFromATaskEndsTheTaskWithItsOwner) {
  auto* a = GameObject::Create("a")->AddComponent<Reloader>();
  a->StartTask(a->ReloadTask());
  Frames(4);
  EXPECT_EQ(Reloader::calls, 1);
  EXPECT_EQ(engine_.taskCount(), 0u);
  EXPECT_NE(GameObject::Find("fresh"), nullptr);
}

TEST_F(LifetimeTest, ADelayedCallWhoseOwnerDiedIsDroppedNotRun) {
  auto* a = GameObject::Create("a")->AddComponent<Reloader>();
  a->Invoke("Reload", 0.1f);
  Destroy(&a->gameObject());
  Frames(10);
  EXPECT_EQ(Reloader::calls, 0);
}

namespace {
class Holder : public Component {
 public:
  Ref<GameObject> assigned;
  Ref<Component> converted;
  Ref<GameObject> outside;
  Holder() = default;
  // Copies its references by assignment and by conversion rather than by copy construction.
  Holder(const Holder& other) : Component(other) {
    assigned = other.assigned;
    converted = other.converted;
    outside = other.outside;
  }
};
class Marker : public Component {};
}  // namespace

TEST_F(LifetimeTest, ReferencesCopiedByAssignmentOrConversionPointIntoTheCopy) {
  GameObject* tpl = GameObject::CreateTemplate("tpl");
  GameObject* part = GameObject::Create("part", &tpl->transform());
  auto* marker = part->AddComponent<Marker>();
  GameObject* world = GameObject::Create("world");
  auto* h = tpl->AddComponent<Holder>();
  h->assigned = part;
  h->converted = Ref<Marker>(marker);  // converted from Ref<Marker> to Ref<Component>
  h->outside = world;

  GameObject* copy = Instantiate(tpl, nullptr);
  auto* ch = copy->GetComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  GameObject* copiedPart = &copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(ch->assigned.get(), copiedPart);
  EXPECT_EQ(ch->converted.get(), copiedPart->GetComponent<Marker>());
  EXPECT_EQ(ch->outside.get(), world) << "references outside the copy stay";
}

TEST_F(LifetimeTest, EachPartOfACopyDiesOnItsOwnWhileTheRestStays) {
  // A copy's tokens are made together; a part destroyed early must read absent at once while its
  // siblings, the root and a copy of the copy still answer, and nothing is read after it is gone.
  GameObject* tpl = GameObject::CreateTemplate("ring");
  for (const char* name : {"a", "b", "c"})
    GameObject::Create(name, &tpl->transform())->AddComponent<Marker>();
  auto* h = tpl->AddComponent<Holder>();
  h->assigned = &tpl->transform().GetChild(1)->gameObject();

  GameObject* copy = Instantiate(tpl, nullptr);
  GameObject* second = Instantiate(copy, nullptr);  // a copy made from a copy
  std::vector<Ref<GameObject>> parts;
  std::vector<Ref<Marker>> markers;
  for (GameObject* root : {copy, second})
    for (int i = 0; i < 3; ++i) {
      GameObject& part = root->transform().GetChild(i)->gameObject();
      parts.emplace_back(&part);
      markers.emplace_back(part.GetComponent<Marker>());
    }
  Ref<GameObject> root(copy);
  Ref<Holder> holder(copy->GetComponent<Holder>());
  EXPECT_EQ(second->GetComponent<Holder>()->assigned.get(), parts[4].get());

  Destroy(parts[1].get());
  Frames(1);
  EXPECT_FALSE(parts[1]);
  EXPECT_FALSE(markers[1]);
  EXPECT_FALSE(holder->assigned) << "the holder's reference to the destroyed part reads absent";
  for (size_t i : {0u, 2u, 3u, 4u, 5u}) {
    EXPECT_TRUE(parts[i]) << i;
    EXPECT_EQ(markers[i].get(), parts[i]->GetComponent<Marker>()) << i;
  }
  EXPECT_TRUE(root);

  Destroy(copy);
  Frames(1);
  EXPECT_FALSE(root);
  EXPECT_FALSE(holder);
  for (size_t i : {0u, 2u}) EXPECT_FALSE(parts[i]) << i;
  for (size_t i : {3u, 4u, 5u}) EXPECT_TRUE(markers[i]) << i;
}

namespace {
// Moves its sibling "mover" under the root "first", which was activated before this one.
class Mover : public Component {
 public:
  void Awake() override {
    Journal().push_back("Mover.Awake");
    GameObject* first = GameObject::Find("first");
    GameObject& parent = transform().parent()->gameObject();
    for (size_t i = 0; i < parent.children().size(); ++i)
      if (parent.children()[i]->name() == "moved") {
        parent.children()[i]->transform().SetParent(&first->transform(), false);
        break;
      }
  }
};
}  // namespace

TEST_F(LifetimeTest, AnObjectMovedDuringActivationStillGetsEveryHook) {
  engine_.scenes().SetBuildList(
      {{"launcher", [] {}},
       {"game", [] {
          GameObject::Create("first");
          GameObject* second = GameObject::Create("second");
          GameObject::Create("mover", &second->transform())->AddComponent<Mover>();
          GameObject::Create("moved", &second->transform())->AddComponent<Recorder>()->label =
              "moved";
          GameObject::Create("after", &second->transform())->AddComponent<Recorder>()->label =
              "after";
        }}});
  engine_.scenes().LoadNow(1);
  Frames(1);
  EXPECT_THAT(Journal(), ::testing::IsSupersetOf({"moved.Awake", "moved.OnEnable", "moved.Start",
                                                  "moved.Update", "after.Awake", "after.Start"}));
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "moved.Awake"), 1);
}
