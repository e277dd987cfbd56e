// Scenes: the build list (index 0 the launcher, 1 the game), single-mode loads, synchronous (at the
// end of the frame) and asynchronous (with progress), after-load listeners and the active scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using SceneId = int;

/// One entry of the build list: a name and the builder that stands in for stored scene data.
struct SceneDef {
  std::string name;
  std::function<void()> build;
};

/// The loaded scene as callers see it.
struct Scene {
  std::string name;
  int buildIndex = -1;
  bool isLoaded = false;
  SceneId id = 0;
};

/// A running asynchronous load: progress 0 to 0.9 while loading, then done.
struct AsyncOperation {
  float progress = 0.f;
  bool isDone = false;
  /// While false, the load stops at 0.9 and the scene is not activated.
  bool allowSceneActivation = true;
  /// Called once when the scene has been activated.
  std::function<void()> completed;
};

/// The scenes of one engine.
class SceneStore {
 public:
  void SetBuildList(std::vector<SceneDef> list) { buildList_ = std::move(list); }
  const std::vector<SceneDef>& buildList() const { return buildList_; }
  /// The build index of a scene name, or -1.
  int IndexOf(const std::string& name) const;

  const Scene& active() const { return active_; }

  /// Queues a single-mode load for the end of the frame. False (with an error line) when the
  /// index is outside the build list.
  bool Load(int index);
  bool Load(const std::string& name);
  /// Starts an asynchronous load; nullptr (with an error line) when the scene is unknown.
  std::shared_ptr<AsyncOperation> LoadAsync(int index);
  std::shared_ptr<AsyncOperation> LoadAsync(const std::string& name);
  /// Loads now: unloads every object but the persistent set, builds, runs creation hooks, marks
  /// the scene loaded and active, then calls the listeners. Called from a hook, a task, a
  /// delayed call or a host message inside a frame (or from inside another load), it warns and
  /// loads at the end of the frame instead, like `Load`, so nothing that runs is freed.
  bool LoadNow(int index);

  /// Listeners called after every scene load with the new scene; returns an id for removal.
  int AddLoadedListener(std::function<void(const Scene&)> listener);
  void RemoveLoadedListener(int id);

 private:
  // The engine runs the end-of-frame and the start-of-frame steps of loading.
  friend class Engine;
  void RunPendingLoad();
  void AdvanceAsync(int64_t frame);

  std::vector<SceneDef> buildList_;
  Scene active_;
  SceneId nextId_ = 2;
  bool LoadImmediately(int index);
  int pendingLoad_ = -1;
  bool loading_ = false;
  struct Async {
    std::shared_ptr<AsyncOperation> op;
    int index;
    int64_t frame;
  };
  std::vector<Async> async_;
  struct Listener {
    int id;
    std::function<void(const Scene&)> fn;
  };
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
};

/// The running engine's scenes.
class SceneManager {
 public:
  static void LoadScene(int index);
  static void LoadScene(const std::string& name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static const Scene& GetActiveScene();
  static int AddSceneLoadedListener(std::function<void(const Scene&)> listener);
  static void RemoveSceneLoadedListener(int id);
};

}  // namespace engine
