// Scenes, asynchronous loads, after-load listeners and the single-instance bases.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/singleton.h"
#include "tests/support/test_folder.h"

using namespace engine;

namespace {
// Drives scene loads, asynchronous loads and the single-instance bases through an engine whose
// preferences live in memory. The fixture's build list has an empty "launcher" and a "game" whose
// builder makes one Ball, so whether Ball::Instance() is null tells which scene is loaded. Each
// build stamps its Ball with the next count, which tells the instance of one load from that of the
// one before. LoadNow is checked straight after the call, while SceneManager's loads need frames
// to pass first.
class Ball : public BaseSceneManager<Ball> {
 public:
  int id = 0;
};
class Manager : public BaseGameManager<Manager> {
 public:
  int created = 0;
  // The count belongs to the object, so a value of 1 shows that this hook ran once on the very
  // instance GetInstance returned.
  void Awake() override { ++created; }
};

class ScenesTest : public ::testing::Test {
 protected:
  // Loading "launcher" here gives every test a start without a Ball and with the build count still
  // at 0. The builder captures this, so it may only run while the fixture lives.
  ScenesTest() : engine_(EngineConfig::InMemory()) {
    engine_.scenes().SetBuildList(
        {{"launcher", [] {}}, {"game", [this] {
                                 auto* b = GameObject::Create("ball")->AddComponent<Ball>();
                                 // Counts before it assigns: the first load of "game" in a test
                                 // gives id 1, the second id 2.
                                 b->id = ++builds_;
                               }}});
    engine_.scenes().LoadNow(0);
  }
  Engine engine_;
  int builds_ = 0;
};
}  // namespace

TEST_F(ScenesTest, SceneManagerFindsTheNewInstanceAfterAReloadAndNothingWithoutOne) {
  EXPECT_EQ(Ball::Instance(), nullptr);
  engine_.scenes().LoadNow(1);
  ASSERT_NE(Ball::Instance(), nullptr);
  EXPECT_EQ(Ball::Instance()->id, 1);
  SceneManager::LoadScene("game");
  // LoadScene is followed by a frame before the check. An id of 2 then proves a new Ball, where a
  // mere non-null check would also pass on the old one.
  engine_.Frame(1 / 60.f);
  ASSERT_NE(Ball::Instance(), nullptr);
  EXPECT_EQ(Ball::Instance()->id, 2);
  engine_.scenes().LoadNow(0);
  EXPECT_EQ(Ball::Instance(), nullptr);
}

TEST_F(ScenesTest, GameManagerIsMadeFromItsTemplateUnderAPersistentHolder) {
  LogCapture log;
  EXPECT_EQ(Manager::GetInstance(), nullptr);
  EXPECT_EQ(log.Count("Manager"), 1);
  EXPECT_EQ(log.lines.back().substr(0, 2), "E ");
  // The failed lookup above must not be remembered: the same call has to succeed once a template
  // of that name is registered.
  Resources::RegisterTemplate("Manager", [] {
    auto* t = GameObject::CreateTemplate("Manager");
    t->AddComponent<Manager>();
    return t;
  });
  Manager* m = Manager::GetInstance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->created, 1);
  EXPECT_EQ(m->transform().parent()->gameObject().name(), "GameManagers");
  engine_.scenes().LoadNow(1);
  // Compares pointers, so a manager destroyed by the load and made again from the template would
  // not pass for the one that survived.
  EXPECT_EQ(Manager::GetInstance(), m) << "survives scene loads";
}

TEST_F(ScenesTest, AsynchronousLoadReportsProgressThenActivates) {
  auto op = SceneManager::LoadSceneAsync(1);
  ASSERT_TRUE(op);
  bool completed = false;
  // Set after the load has begun but before any frame runs, so the completion cannot be missed.
  op->completed = [&] { completed = true; };
  EXPECT_FLOAT_EQ(op->progress, 0.f);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "launcher");
  engine_.Frame(1 / 60.f);
  // One frame brings the load to 0.9, where it stays until activation; the second frame activates
  // it, so isDone, the callback and the active scene's name change together.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  engine_.Frame(1 / 60.f);
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(completed);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "game");
  EXPECT_TRUE(SceneManager::GetActiveScene().isLoaded);
}

TEST_F(ScenesTest, AsynchronousLoadWaitsForActivationWhenHeld) {
  auto op = SceneManager::LoadSceneAsync("game");
  op->allowSceneActivation = false;
  // An unheld load is done after two frames, so five frames still at 0.9 show that the flag holds
  // it and not a slow load. Once released, a single frame is enough.
  engine_.Run(5);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "launcher");
  op->allowSceneActivation = true;
  engine_.Frame(1 / 60.f);
  EXPECT_TRUE(op->isDone);
}

TEST_F(ScenesTest, ListenersRunAfterTheSceneIsLoaded) {
  std::vector<std::string> seen;
  int id = SceneManager::AddSceneLoadedListener(
      [&](const Scene& s) { seen.push_back(s.name + (Ball::Instance() ? "+ball" : "")); });
  engine_.scenes().LoadNow(1);
  // Without the removal, the load of scene 0 would add a second entry, "launcher", and the list
  // would no longer match.
  SceneManager::RemoveSceneLoadedListener(id);
  engine_.scenes().LoadNow(0);
  EXPECT_THAT(seen, ::testing::ElementsAre("game+ball"));
}

TEST_F(ScenesTest, UnknownScenesAreErrorsNotCrashes) {
  LogCapture log;
  EXPECT_FALSE(engine_.scenes().Load(7));
  EXPECT_EQ(SceneManager::LoadSceneAsync("nowhere"), nullptr);
  // The list holds indices 0 and 1 only. The refusal by index and the one by name each log this
  // phrase, hence two.
  EXPECT_EQ(log.Count("not in the build list"), 2);
}

TEST_F(ScenesTest, MissingResourcesAreAbsent) {
  EXPECT_EQ(Resources::LoadTemplate("nothing"), nullptr);
  EXPECT_FALSE(Resources::LoadData("nothing").has_value());
  EXPECT_FALSE(Resources::LoadText("nothing").has_value());
}

// Data assets beyond their bounds, or files that are no plain files, are refused with a line
// naming the file, as if missing; one within them loads.
TEST(ResourceStoreTest, AssetsBeyondTheirBoundsOrNoPlainFilesAreRefusedWithALine) {
  const std::filesystem::path dir = test_support::FreshTestFolder("ringfall-assets-");
  ResourceStore store;
  store.SetFolder(dir);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* line;
  };
  // Returns a maker that runs later, so the text is captured by value: the parameter is gone by
  // then.
  auto write = [](std::string text) {
    return [text](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary) << text; };
  };
  // The first two cases sit just past their limits: 65 brackets against 64 allowed, and
  // kMaxAssetBytes of text plus 4 bytes of brackets and quotes. The pipe has no writer, so an
  // ordinary blocking open for reading would hang the test; its kind has to be noticed before
  // that.
  const std::vector<Case> cases = {
      {"deep", write(std::string(65, '[') + std::string(65, ']')),
       "nests lists and objects more than 64 deep"},
      {"large", write("[\"" + std::string(ResourceStore::kMaxAssetBytes, 'x') + "\"]"),
       "is larger than the 1 MiB it may be"},
      {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = store.DataPath(c.name);
    c.make(path);
    // Made anew for each case, so the count of 1 below covers this asset's line alone.
    LogCapture log;
    EXPECT_FALSE(store.LoadData(c.name).has_value());
    EXPECT_EQ(log.Count(path.string() + " " + c.line), 1);
  }
  // Exactly 64 deep still loads, which together with the 65 case pins the limit from both sides.
  write(std::string(64, '[') + std::string(64, ']'))(store.DataPath("deepest"));
  EXPECT_TRUE(store.LoadData("deepest").has_value());
  std::filesystem::remove_all(dir);
}

// A scene builder that throws leaves the objects it made, and the hooks held back for the
// build run again: a component added afterwards gets its creation hooks inside the call.
TEST_F(ScenesTest, HooksRunAgainAfterASceneBuilderThrows) {
  engine_.scenes().SetBuildList({{"launcher", [] {}}, {"broken", [] {
                                                         GameObject::Create("half");
                                                         throw std::runtime_error(
                                                             "the builder broke");
                                                       }}});
  EXPECT_THROW(engine_.scenes().LoadNow(1), std::runtime_error);
  EXPECT_NE(GameObject::Find("half"), nullptr);
  // The journal is shared by the whole process and this fixture does not clear it, so entries of
  // earlier tests could otherwise show up here.
  enginetest::Journal().clear();
  GameObject::Create("after")->AddComponent<enginetest::Recorder>();
  EXPECT_THAT(enginetest::Journal(), ::testing::ElementsAre("after.Awake", "after.OnEnable"));
  // What the broken build left behind still belongs to a scene: the next load removes it.
  engine_.scenes().LoadNow(0);
  EXPECT_EQ(GameObject::Find("half"), nullptr);
}
