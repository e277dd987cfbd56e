// Hook order, deferred destroy, references, instantiate, re-parenting and messages by name.
#include <gmock/gmock.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core_test_support.h"
#include "engine/core/log.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;
using ::testing::ElementsAre;

namespace {
// The tests drive engine_ by Frames and read Journal, where each Recorder hook adds an entry such
// as "a.Awake". Clearing the journal between steps lets ElementsAre check one step's hooks and
// their exact order.
class LifecycleTest : public enginetest::EngineTest {};

// Records whether "Start" ran inside the call that created it.
class CreatesChild : public Component {
 public:
  // "after-add" is written once AddComponent has returned, so entries ahead of it ran inside that
  // call. A child.Start ahead of it would mean that Start had not been deferred.
  void Awake() override {
    auto* child = GameObject::Create("child");
    child->AddComponent<Recorder>();
    Journal().push_back("after-add");
  }
};

// The test points target outside the template and recorder inside it, so one copy shows both the
// reference that stays and the one that is redirected.
class Linker : public Component {
 public:
  Ref<GameObject> target;
  Ref<Recorder> recorder;
};

// Each call is noted in got with its argument, so a test sees which receivers ran, in what order
// and with what value.
class Receiver : public Component {
 public:
  std::vector<std::string> got;
  void Ping() { got.push_back("Ping"); }
  void Say(const std::string& v) { got.push_back("Say:" + v); }
  const ReceiverTable& receivers() const override {
    // The table is built at the first call and shared by every Receiver. It holds member pointers
    // and no instance, and being static it outlives the reference returned here.
    static const auto table =
        ReceiverTable::Of<Receiver>({{"Ping", &Receiver::Ping}, {"Say", &Receiver::Say}});
    return table;
  }
};

// Takes "Reply" from the host; "Ping" and "Say" stay scene wiring only.
class HostReceiver : public Receiver {
 public:
  void Reply(const std::string& v) { got.push_back("Reply:" + v); }
  const ReceiverTable& hostReplies() const override {
    // This table is separate from receivers(), which is inherited unchanged. Reply is therefore
    // missing from the scene table, and Ping and Say are missing from this one.
    static const auto table = ReceiverTable::Of<HostReceiver>({{"Reply", &HostReceiver::Reply}});
    return table;
  }
};
}  // namespace

TEST_F(LifecycleTest, AddComponentRunsCreationInsideTheCallAndStartBeforeTheFirstFrame) {
  auto* o = GameObject::Create("a");
  o->AddComponent<Recorder>();
  EXPECT_THAT(Journal(), ElementsAre("a.Awake", "a.OnEnable"));
  Journal().clear();
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, CreationInsideAnotherCreationHookStillDefersStart) {
  auto* o = GameObject::Create("parent");
  o->AddComponent<CreatesChild>();
  // The parent has no Recorder, so the journal shows the child's hooks alone, run while the
  // parent's own Awake was still in progress.
  EXPECT_THAT(Journal(), ElementsAre("child.Awake", "child.OnEnable", "after-add"));
  Journal().clear();
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("child.Start", "child.Update", "child.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedAtItsFirstActivation) {
  auto* o = GameObject::Create("a");
  o->SetActive(false);
  // Adding to an inactive object runs no hook at all, not even Awake, and passing frames do not
  // change that.
  o->AddComponent<Recorder>();
  Frames(1);
  EXPECT_TRUE(Journal().empty());
  // Awake and OnEnable run inside SetActive itself, with no frame needed in between.
  o->SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("a.Awake", "a.OnEnable"));
  o->SetActive(false);
  EXPECT_EQ(Journal().back(), "a.OnDisable");
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameHooks) {
  auto* o = GameObject::Create("a");
  auto* r = o->AddComponent<Recorder>();
  // The component is disabled before its first frame, so its Start has not run yet. It stays owed:
  // enabling gives OnEnable at once, then Start comes ahead of the first Update.
  r->SetEnabled(false);
  Journal().clear();
  Frames(2);
  EXPECT_TRUE(Journal().empty());
  r->SetEnabled(true);
  Frames(1);
  EXPECT_THAT(Journal(), ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, SceneLoadStartsEveryComponentBeforeAnyFrameHook) {
  engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {
                                                         for (const char* n : {"x", "y"}) {
                                                           auto* o = GameObject::Create(n);
                                                           o->AddComponent<Recorder>();
                                                         }
                                                       }}});
  // The index counts from 0 in the build list, so 1 is "game". Called outside a frame, the load is
  // complete when LoadNow returns, which is why the journal can be read before Frames.
  engine_.scenes().LoadNow(1);
  EXPECT_THAT(Journal(), ElementsAre("x.Awake", "x.OnEnable", "y.Awake", "y.OnEnable"));
  Journal().clear();
  Frames(1);
  // Creation goes object by object, but Start, Update and LateUpdate each pass over all components
  // before the next begins. Code in Update may thus count on every Start of the loaded scene
  // having run.
  EXPECT_THAT(Journal(), ElementsAre("x.Start", "y.Start", "x.Update", "y.Update", "x.LateUpdate",
                                     "y.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndReferencesReadAbsentAfter) {
  auto* o = GameObject::Create("a");
  auto* child = GameObject::Create("kid", &o->transform());
  child->AddComponent<Recorder>();
  Frames(1);
  Ref<GameObject> ref(o);
  Ref<Recorder> kid(child->GetComponent<Recorder>());
  Journal().clear();
  // Destroying the parent takes the child with it. The child still gets this frame's Update and
  // LateUpdate, and then OnDisable ahead of OnDestroy.
  Destroy(o);
  EXPECT_TRUE(ref);  // still answers until the end of the frame
  EXPECT_EQ(GameObject::Find("a"), o);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(kid);
  EXPECT_EQ(GameObject::Find("a"), nullptr);
  EXPECT_THAT(Journal(),
              ElementsAre("kid.Update", "kid.LateUpdate", "kid.OnDisable", "kid.OnDestroy"));
}

TEST_F(LifecycleTest, InstantiateCopiesTheHierarchyAndRedirectsInnerReferences) {
  GameObject* tpl = GameObject::CreateTemplate("Thing");
  auto* inner = GameObject::Create("inner", &tpl->transform());
  auto* rec = inner->AddComponent<Recorder>();
  auto* outside = GameObject::Create("outside");
  // The callback sets the references on the template's own component. Instantiate later decides
  // for each one whether its target lies inside the copied hierarchy.
  tpl->AddComponent<Linker>([&](Linker& l) {
    l.target = outside;
    l.recorder = rec;
  });
  EXPECT_TRUE(Journal().empty()) << "templates get no hooks";

  GameObject* copy = Instantiate(tpl, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
  EXPECT_THAT(Journal(), ElementsAre("inner.Awake", "inner.OnEnable"));
  auto* link = copy->GetComponent<Linker>();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->target.get(), outside) << "a reference outside the template stays";
  ASSERT_TRUE(link->recorder);
  // Two checks are needed: the reference must have left the template's recorder, and its owner
  // must be the copy's own child rather than some other object.
  EXPECT_NE(link->recorder.get(), rec);
  EXPECT_EQ(&link->recorder->gameObject(), &copy->transform().GetChild(0)->gameObject());
  EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_TRUE(tpl->isTemplate());
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPlacement) {
  auto* a = GameObject::Create("a");
  a->transform().SetPosition({10, 0, 0});
  a->transform().SetLocalEulerAngles({0, 90, 0});
  a->transform().SetLocalScale({2, 2, 2});
  auto* b = GameObject::Create("b");
  b->transform().SetPosition({10, 0, 5});
  // Without a second argument SetParent keeps the world placement, so b's local values are
  // recomputed. The offset (0, 0, 5) under a +90 turn and a scale of 2 becomes (-2.5, 0, 0), and
  // the local scale becomes 0.5 so that the world scale remains 1.
  b->transform().SetParent(&a->transform());
  Vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  EXPECT_NEAR(b->transform().lossyScale().x, 1, 1e-4);
  // Turning the parent a further +90 about y (clockwise seen from above) carries the child's
  // offset from +z to +x.
  a->transform().SetLocalEulerAngles({0, 180, 0});
  // The local offset (-2.5, 0, 0) is scaled to (-5, 0, 0), and the 180 turn makes it (5, 0, 0).
  // Added to the parent's place at x = 10, that gives x = 15 and z = 0.
  p = b->transform().position();
  EXPECT_NEAR(p.x, 15, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  b->transform().SetParent(nullptr);
  EXPECT_NEAR(b->transform().position().x, 15, 1e-4);
}

// A placement read once is kept until something changes it: every kind of local change, on the
// object or above it, shows in the world placement read afterwards.
TEST_F(LifecycleTest, TheWorldPlacementFollowsEveryLocalChangeAfterItWasRead) {
  auto* root = GameObject::Create("root");
  auto* mid = GameObject::Create("mid", &root->transform());
  auto* leaf = GameObject::Create("leaf", &mid->transform());
  auto* other = GameObject::Create("other");
  other->transform().SetPosition({0, 7, 0});
  // The world matrix from the local places alone, multiplied down from the root.
  auto expected = [](const Transform& t) {
    // Only local values go into this product. Reading a world value here would let a stale cache
    // confirm itself.
    Mat4 m(1.f);
    std::vector<const Transform*> chain;
    // Inserting at the front puts the root first, so the product runs root * mid * leaf. Matrix
    // products depend on order, and the reverse would apply the parents' places wrongly.
    for (const Transform* p = &t; p; p = p->parent()) chain.insert(chain.begin(), p);
    for (const Transform* p : chain) m = m * Trs(p->localPosition(), p->localRotation(), p->localScale());
    return m;
  };
  // The steps build on each other and nothing is reset between them, so their order matters. The
  // root's scale of 0.5, for one, is still in force when the copy is checked at the end.
  const struct {
    const char* change;
    std::function<void()> apply;
  } steps[] = {
      {"leaf place", [&] { leaf->transform().SetLocalPosition({1, 2, 3}); }},
      {"leaf turn", [&] { leaf->transform().SetLocalEulerAngles({10, 20, 30}); }},
      {"leaf scale", [&] { leaf->transform().SetLocalScale({2, 3, 4}); }},
      {"mid turn", [&] { mid->transform().SetLocalEulerAngles({0, 45, 0}); }},
      {"root place", [&] { root->transform().SetPosition({5, 0, -5}); }},
      {"root scale", [&] { root->transform().SetLocalScale({0.5f, 0.5f, 0.5f}); }},
      {"world place", [&] { leaf->transform().SetPosition({9, 9, 9}); }},
      {"world turn", [&] { leaf->transform().Rotate({0, 30, 0}); }},
      {"new parent, world kept", [&] { leaf->transform().SetParent(&other->transform(), true); }},
      {"new parent, local kept", [&] { leaf->transform().SetParent(&mid->transform(), false); }},
      {"no parent", [&] { leaf->transform().SetParent(nullptr, true); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    (void)leaf->transform().position();  // read before the change
    // The read just before has filled the cache, so a change that fails to mark it stale shows up
    // as the old matrix in the comparison below.
    step.apply();
    const Mat4 want = expected(leaf->transform());
    const Mat4& got = leaf->transform().localToWorldMatrix();
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-4f) << c << "," << r;
  }
  // A copy made after a read, under the same parent, carries the same placement, and its own
  // changes are its own.
  auto* copy = Instantiate(mid, &root->transform());
  // Exact equality is right here, unlike the tolerance above: equal local values under the same
  // parent go through the same arithmetic and give the same floats.
  EXPECT_EQ(copy->transform().localToWorldMatrix(), mid->transform().localToWorldMatrix());
  // This is a copy of the matrix, not a reference, so it keeps the old values even if moving the
  // copy wrongly reached mid.
  const Mat4 before = mid->transform().localToWorldMatrix();
  copy->transform().SetLocalPosition({0, -3, 0});
  EXPECT_NEAR(copy->transform().position().y, -1.5f, 1e-5f) << "-3 under the root's half scale";
  EXPECT_EQ(mid->transform().localToWorldMatrix(), before);
}

// A world place, turn or scale read on its own (without the whole matrix) must be the very float
// the world matrix gives (a -0 shows in a printed state), whatever is read first and after
// changes above it.
TEST_F(LifecycleTest, WorldValuesReadOnTheirOwnAreTheFloatsOfTheWorldMatrix) {
  struct Placement {
    Vec3 place;
    Vec3 turn;  // Euler degrees
    Vec3 scale;
  };
  const struct {
    const char* what;
    Placement root, child;
  } rows[] = {
      {"zeros of both signs", {{-0.f, -0.f, -0.f}, {0, 0, 0}, {1, 1, 1}},
       {{0.f, -0.f, 0.f}, {0, 0, 0}, {1, 1, 1}}},
      {"right-angle turns", {{-0.f, 3, -2}, {0, 90, 0}, {1, 1, 1}},
       {{1, -0.f, -1}, {180, 0, 0}, {-1, 1, 2}}},
      {"tiny, mirrored and skewed", {{1e-30f, -5, 0}, {10, 250, 30}, {2, -0.5f, 1}},
       {{-3, 0, 1e-7f}, {33, -12, 7}, {0.25f, 4, -0.f}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Builds a chain of three. The leaf takes half the child's place and keeps its default turn
    // and scale, so its world values come mostly from the objects above it.
    auto build = [&] {
      auto* root = GameObject::Create("root");
      root->transform().SetLocalPosition(row.root.place);
      root->transform().SetLocalEulerAngles(row.root.turn);
      root->transform().SetLocalScale(row.root.scale);
      auto* child = GameObject::Create("child", &root->transform());
      child->transform().SetLocalPosition(row.child.place);
      child->transform().SetLocalEulerAngles(row.child.turn);
      child->transform().SetLocalScale(row.child.scale);
      auto* leaf = GameObject::Create("leaf", &child->transform());
      leaf->transform().SetLocalPosition(row.child.place * 0.5f);
      return std::vector<Transform*>{&root->transform(), &child->transform(), &leaf->transform()};
    };
    struct Read {
      Vec3 place, scale;
      Quat turn;
      Mat4 matrix;
    };
    // Order 0: each value on its own, the matrix last; 1: the matrix first; 2: the leaf first.
    auto read = [](const std::vector<Transform*>& tree, int order) {
      // Results are stored by tree index whatever the reading order, so entry 2 is the leaf in
      // each run and the runs can be compared entry by entry.
      std::vector<Read> out(tree.size());
      std::vector<size_t> sequence = {0, 1, 2};
      if (order == 2) sequence = {2, 1, 0};
      for (size_t i : sequence) {
        const Transform& t = *tree[i];
        // With the matrix read first, the values below are taken when it is already worked out. In
        // the other orders they are read before this object's matrix is asked for.
        if (order == 1) out[i].matrix = t.localToWorldMatrix();
        out[i].place = t.position();
        out[i].turn = t.rotation();
        out[i].scale = t.lossyScale();
        out[i].matrix = t.localToWorldMatrix();
      }
      return out;
    };
    // Comparing bytes tells -0 from 0, which == would call equal. It suits these types because
    // they are plain floats; a type with padding bytes could differ here without differing in
    // value.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Reading fills caches, so each order needs a tree of its own that the other orders have not
    // touched.
    std::vector<std::vector<Transform*>> trees = {build(), build(), build()};
    // Pass 0 reads the trees freshly built. Pass 1 reads them again after the root and the child
    // have changed, with the leaf itself untouched, so old cached values would show there.
    for (int change = 0; change < 2; ++change) {
      if (change == 1)  // every tree turned and moved above the leaf after it was read
        for (auto& tree : trees) {
          tree[0]->SetLocalEulerAngles(row.child.turn);
          tree[1]->SetPosition(row.root.place);
        }
      std::vector<std::vector<Read>> reads;
      for (int order = 0; order < 3; ++order) reads.push_back(read(trees[order], order));
      for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Column 3 of the matrix holds the translation. Order 0 read the place before the matrix,
        // so this compares two separately obtained results.
        EXPECT_TRUE(same(reads[0][i].place, Vec3(reads[0][i].matrix[3])));
        // Order 0 is the yardstick; orders 1 and 2 must match it bit for bit in every value.
        for (int order = 1; order < 3; ++order) {
          EXPECT_TRUE(same(reads[order][i].place, reads[0][i].place)) << order;
          EXPECT_TRUE(same(reads[order][i].turn, reads[0][i].turn)) << order;
          EXPECT_TRUE(same(reads[order][i].scale, reads[0][i].scale)) << order;
          EXPECT_TRUE(same(reads[order][i].matrix, reads[0][i].matrix)) << order;
        }
      }
    }
  }
}

// Setting a local value to what it already is changes nothing, so caches that compare stamps
// (physics bodies, groups) keep what they have; any other value, a zero of the other sign
// included, is a change.
TEST_F(LifecycleTest, SettingALocalValueToWhatItIsMovesNoStamp) {
  // The root keeps its default placement, so the child's world place converts back to the same
  // local floats. That lets the "same world place" row count as no change.
  auto* root = GameObject::Create("root");
  auto* child = GameObject::Create("child", &root->transform());
  Transform& t = child->transform();
  t.SetLocalPosition({1, 0, 2});
  t.SetLocalRotation(EulerToQuat({0, 30, 0}));
  t.SetLocalScale({2, 2, 2});
  const struct {
    const char* set;
    std::function<void()> apply;
    bool changes;
  } steps[] = {
      {"the same place", [&] { t.SetLocalPosition({1, 0, 2}); }, false},
      {"the same turn again", [&] { t.SetLocalRotation(EulerToQuat({0, 30, 0})); }, false},
      {"the same scale", [&] { t.SetLocalScale({2, 2, 2}); }, false},
      {"the same world place", [&] { t.SetPosition(t.position()); }, false},
      {"another place", [&] { t.SetLocalPosition({1, 0, 3}); }, true},
      {"a zero of the other sign", [&] { t.SetLocalPosition({1, -0.f, 3}); }, true},
      {"another scale", [&] { t.SetLocalScale({2, 1, 2}); }, true},
      {"another turn", [&] { t.SetLocalRotation(EulerToQuat({0, 31, 0})); }, true},
  };
  // Each row starts from what the last one left. "Another place" sets {1, 0, 3}, so the next row,
  // {1, -0, 3}, differs from it in the sign of one zero and nothing else.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.set);
    // Three stamps are watched: the child's world and local ones, and the root's stamp for changes
    // below it. The checks ask whether each differs, not by how much, so code may not rely on the
    // size of a step.
    const uint64_t world = t.changeStamp(), local = t.localChangeStamp(),
                   below = root->transform().descendantChangeStamp();
    step.apply();
    EXPECT_EQ(t.changeStamp() != world, step.changes);
    EXPECT_EQ(t.localChangeStamp() != local, step.changes);
    EXPECT_EQ(root->transform().descendantChangeStamp() != below, step.changes);
  }
}

TEST_F(LifecycleTest, EulerAnglesApplyZThenXThenY) {
  Quat q = EulerToQuat({90, 90, 0});
  // Turning about x first takes +z to -y, and the turn about y leaves that alone, so f.y is -1.
  // With y first, +z would go to +x, which the x turn does not move, and f.y would be 0.
  Vec3 f = q * Vec3(0, 0, 1);  // x tips forward down, then y turns it
  EXPECT_NEAR(f.y, -1, 1e-5);
  // The round trip gives 250 back as 250, not as the equal angle -110, so callers that compare
  // angles must expect the positive form here.
  Vec3 e = QuatToEuler(EulerToQuat({10, 250, 30}));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 250, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST_F(LifecycleTest, FindSeesActiveObjectsOnlyButEnumerationSeesAll) {
  auto* a = GameObject::Create("hidden");
  a->SetActive(false);
  auto* p = GameObject::Create("kept");
  // An object kept across scene loads must still be listed with the scene's own objects.
  DontDestroyOnLoad(p);
  EXPECT_EQ(GameObject::Find("hidden"), nullptr);
  auto all = AllSceneObjects();
  EXPECT_NE(std::find(all.begin(), all.end(), a), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), p), all.end());
  GameObject::CreateTemplate("tpl");
  for (auto* o : AllSceneObjects()) EXPECT_NE(o->name(), "tpl");
}

TEST_F(LifecycleTest, MessagesReachDeclaredReceiversOnly) {
  LogCapture log;
  auto* o = GameObject::Create("target");
  auto* r = o->AddComponent<Receiver>();
  // Ping takes no parameter, so the argument sent along is dropped and the call still goes
  // through.
  o->SendMessage("Ping", std::string("ignored"));
  o->SendMessage("Say", std::string("hi"));
  // Say expects a string and none is given, so it receives an empty one and records "Say:".
  o->SendMessage("Say");
  // An unknown name is no hard failure: SendMessage returns false and logs one line, whose prefix
  // "W " is checked below.
  EXPECT_FALSE(o->SendMessage("Explode"));
  EXPECT_THAT(r->got, ElementsAre("Ping", "Say:hi", "Say:"));
  EXPECT_EQ(log.Count("Explode"), 1);
  EXPECT_EQ(log.lines.back().substr(0, 2), "W ");
}

TEST_F(LifecycleTest, HostMessagesArriveInALaterFrameAtTheNamedActiveObject) {
  LogCapture log;
  auto* o = GameObject::Create("QX_Target");
  auto* r = o->AddComponent<HostReceiver>();
  // Posting only queues the message, so the receiver has nothing until the next frame. The name is
  // looked up then, and a message for a name that no object bears ends as one log line.
  engine_.PostHostMessage("QX_Target", "Reply", "v");
  engine_.PostHostMessage("Nobody", "Reply", "v");
  EXPECT_TRUE(r->got.empty());
  Frames(1);
  EXPECT_THAT(r->got, ElementsAre("Reply:v"));
  EXPECT_EQ(log.Count("Nobody"), 1);
}

TEST_F(LifecycleTest, HostMessagesReachOnlyDeclaredHostRepliesNeverSceneWiring) {
  LogCapture log;
  auto* o = GameObject::Create("QX_Target");
  auto* r = o->AddComponent<HostReceiver>();
  // "Say" and "Ping" are scene-wiring receivers: callable by SendMessage, not by the host.
  for (int i = 0; i < 3; ++i) engine_.PostHostMessage("QX_Target", "Say", "prize");
  engine_.PostHostMessage("QX_Target", "Ping", "");
  engine_.PostHostMessage("QX_Target", "Explode", "");
  Frames(1);
  EXPECT_TRUE(r->got.empty());
  // Every dropped message gets its own line. Three equal posts give three lines, so repeats are
  // not merged.
  EXPECT_EQ(log.Count("host message Say for QX_Target was dropped"), 3);
  EXPECT_EQ(log.Count("host message Ping for QX_Target was dropped"), 1);
  EXPECT_EQ(log.Count("host message Explode for QX_Target was dropped"), 1);
  // Scene wiring still reaches them, and a host reply is not reachable as scene wiring.
  o->SendMessage("Say", std::string("wired"));
  // The two tables are kept apart in both directions: Reply is declared in hostReplies alone, so
  // SendMessage does not find it.
  EXPECT_FALSE(o->SendMessage("Reply", std::string("x")));
  EXPECT_THAT(r->got, ElementsAre("Say:wired"));
}

TEST_F(LifecycleTest, DelayedCallByNameRunsAfterScaledTime) {
  auto* r = GameObject::Create("t")->AddComponent<Receiver>();
  r->Invoke("Ping", 0.5f);
  EXPECT_TRUE(r->IsInvoking("Ping"));
  // A test frame lasts 1/60 s. After 29 frames 0.483 s have passed, short of 0.5, and after 31 it
  // is 0.517, so the call falls between the two checks without depending on the exact frame.
  Frames(29);
  EXPECT_TRUE(r->got.empty());
  Frames(2);
  EXPECT_THAT(r->got, ElementsAre("Ping"));
  r->Invoke("Ping", 0.1f);
  // The delay of 0.1 s would be over after about 6 frames, but at scale 0 no scaled time passes
  // and the call stays pending through all 30.
  Time::SetTimeScale(0);
  Frames(30);
  EXPECT_EQ(r->got.size(), 1u) << "frozen at time scale 0";
  // The call is cancelled while still pending. The 30 frames after time resumes would be more than
  // enough to run it if it had survived.
  r->CancelInvoke();
  Time::SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(r->got.size(), 1u);
}

// A time scale that is not a finite number would turn every scaled time into NaN, and a huge one
// would make a frame stand for years of game time; either is ignored with a line and the scale
// in force stays. A negative one stops time.
TEST_F(LifecycleTest, ATimeScaleThatIsNotFiniteOrTooLargeIsIgnoredWithALine) {
  Time::SetTimeScale(0.5f);
  for (float bad : {std::nanf(""), INFINITY, -INFINITY, 100.5f, 1e10f, FLT_MAX}) {
    SCOPED_TRACE(bad);
    LogCapture log;
    Time::SetTimeScale(bad);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    // The reason depends on the value: 100.5 is finite but too large, while NaN and the infinities
    // are not finite. The two counts must add up to 2, one for the reason and one for the note of
    // the kept scale.
    EXPECT_EQ(log.Count(std::isfinite(bad) ? "is above the largest scale" : "is not a finite number")
                  + log.Count("; kept 0.5"),
              2);
  }
  // The limit itself is still allowed; only values above it are refused.
  Time::SetTimeScale(Time::kMaxTimeScale);
  EXPECT_EQ(Time::timeScale(), Time::kMaxTimeScale);
  Time::SetTimeScale(0.5f);
  const double before = engine_.clock().time;
  // Six frames of 1/60 s make 0.1 s, and at scale 0.5 the clock moves 0.05 s.
  Frames(6);
  EXPECT_NEAR(engine_.clock().time - before, 0.05, 1e-6) << "time runs at the kept scale";
  // Unlike the refused values above, a negative scale does take effect, as 0, and replaces the 0.5
  // in force.
  Time::SetTimeScale(-2.f);
  EXPECT_EQ(Time::timeScale(), 0.f);
  Time::SetTimeScale(1.f);
}

namespace {
struct Counted : System {
  int draws = 0;
  void Draw() override { ++draws; }
  int order() const override { return -5; }  // would sort before the one that creates it
};
struct Creator : System {
  int draws = 0;
  // The first Draw makes Counted while the engine is still going through its systems for this
  // phase. Later calls find the existing one.
  void Draw() override {
    ++draws;
    Engine::Current().system<Counted>();
  }
};
}  // namespace

// Systems belong to their engine: a later engine starts without any, and each kind is its own.
TEST(EngineSystems, AreMadeOncePerEngineAndKind) {
  Counted* first = nullptr;
  {
    Engine engine(EngineConfig::InMemory());
    EXPECT_EQ(engine.findSystem<Counted>(), nullptr);
    first = &engine.system<Counted>();
    // The 7 is a mark. The second engine's Counted must read 0, which shows it is a new object.
    // The pointer itself cannot be used for that, since it dangles once the first engine is gone
    // and its address may be reused.
    first->draws = 7;
    EXPECT_EQ(&engine.system<Counted>(), first);
    EXPECT_EQ(engine.findSystem<Counted>(), first);
    EXPECT_EQ(engine.findSystem<Creator>(), nullptr) << "another kind is not made with it";
  }
  Engine engine(EngineConfig::InMemory());
  // findSystem only looks and never creates, so it has to be asked before system, which makes the
  // missing one.
  EXPECT_EQ(engine.findSystem<Counted>(), nullptr);
  EXPECT_EQ(engine.system<Counted>().draws, 0);
}

TEST_F(LifecycleTest, ASystemCreatedDuringAPhaseRunsOnceAndNoOtherIsSkipped) {
  // Counted sorts ahead of Creator, so adding it in the middle of the phase can shift the
  // positions being walked. A second draw of Creator in that frame would show as a count of 2.
  auto& creator = engine_.system<Creator>();
  Frames(1);
  auto* counted = engine_.findSystem<Counted>();
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(creator.draws, 1);
  // Whether the new system already draws in the frame that creates it is left open: 0 and 1 both
  // pass, but twice does not.
  EXPECT_LE(counted->draws, 1);
  int before = counted->draws;
  Frames(3);
  EXPECT_EQ(creator.draws, 4);
  // Counting from before makes this hold for either start value: from the next frame on, Counted
  // draws once per frame like any other system.
  EXPECT_EQ(counted->draws, before + 3);
}
