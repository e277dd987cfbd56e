// Scene loads: single mode, synchronous at the end of the frame or asynchronous with progress.
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/detail/engine_internals.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

// Turns load requests into scene changes through three routes. Load only notes an index that
// RunPendingLoad takes up later, LoadAsync queues an operation that AdvanceAsync moves on frame by
// frame, and LoadNow loads on the spot unless a frame or another load is under way. The routes
// meet in LoadImmediately, which swaps the active scene and tells the listeners. Indexes are
// checked when the request is made, so the later steps use them unchecked and rely on the build
// list still holding them.
int SceneStore::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool SceneStore::Load(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    Log::Error("scene " + std::to_string(index) + " is not in the build list");
    return false;
  }
  // One slot, not a queue: a second request before the end of the frame replaces the first.
  pendingLoad_ = index;
  return true;
}

bool SceneStore::Load(const std::string& name) {
  int index = IndexOf(name);
  if (index < 0) {
    Log::Error("scene " + name + " is not in the build list");
    return false;
  }
  return Load(index);
}

std::shared_ptr<AsyncOperation> SceneStore::LoadAsync(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    Log::Error("scene " + std::to_string(index) + " is not in the build list");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  // The request's frame is stored so that AdvanceAsync does nothing for it within that same frame.
  async_.push_back({op, index, Engine::Current().clock().frameCount});
  return op;
}

std::shared_ptr<AsyncOperation> SceneStore::LoadAsync(const std::string& name) {
  int index = IndexOf(name);
  if (index < 0) {
    Log::Error("scene " + name + " is not in the build list");
    return nullptr;
  }
  return LoadAsync(index);
}

void SceneStore::AdvanceAsync(int64_t frame) {
  if (async_.empty()) return;
  // One load at a time, in request order: the first reaches 0.9 a frame after its request and is
  // activated in the frame after that (if activation is allowed).
  Async& a = async_.front();
  // A request made in frame 10 gets progress 0.9 in frame 11 and is activated in frame 12.
  if (a.frame >= frame) return;
  if (a.op->progress < 0.9f) {
    a.op->progress = 0.9f;
    return;
  }
  // A load held back here stays at the front, so the requests behind it wait too.
  if (!a.op->allowSceneActivation) return;
  // Copied and taken off the queue first: the load runs hooks and listeners that may queue another
  // load, which could leave the reference `a` dangling.
  Async done = a;
  async_.erase(async_.begin());
  LoadImmediately(done.index);
  done.op->progress = 1.f;
  done.op->isDone = true;
  if (done.op->completed) done.op->completed();
}

void SceneStore::RunPendingLoad() {
  if (pendingLoad_ < 0) return;
  int index = pendingLoad_;
  // Cleared before the load, so that a load requested by a hook or listener during it stays queued
  // instead of being wiped afterwards.
  pendingLoad_ = -1;
  LoadImmediately(index);
}

bool SceneStore::LoadNow(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    Log::Error("scene " + std::to_string(index) + " is not in the build list");
    return false;
  }
  Engine& engine = Engine::Current();
  if (detail::EngineInternals(engine).walkingScene() || loading_) {
    // Unloading now would free the hook, task or load that asked for it while it still runs.
    Log::Warning("LoadNow(" + buildList_[static_cast<size_t>(index)].name +
                 ") inside a frame or a scene load: the scene loads at the end of this frame");
    pendingLoad_ = index;
    return true;
  }
  return LoadImmediately(index);
}

bool SceneStore::LoadImmediately(int index) {
  Engine& engine = Engine::Current();
  // Resets the flag on every way out, exceptions included; a flag left set would make each later
  // LoadNow put its load off.
  struct Loading {
    bool& flag;
    explicit Loading(bool& f) : flag(f) { flag = true; }
    ~Loading() { flag = false; }
  } loading(loading_);
  // Id 0 means that no scene has been loaded yet; ids handed out start at 2.
  if (active_.id != 0) detail::EngineInternals(engine).UnloadScene(active_.id);
  // The new id is in place before the builder runs, because the search for roots below picks
  // objects by it.
  active_ = Scene{buildList_[static_cast<size_t>(index)].name, index, false, nextId_++};
  {
    detail::HeldHooks held(engine);
    if (auto& build = buildList_[static_cast<size_t>(index)].build) build();
  }
  // Creation hooks of everything the scene holds, root by root in order.
  std::vector<Ref<GameObject>> roots;
  // Collected before any hook runs, since hooks may create or destroy roots while the list is
  // walked; a root that is gone by its turn is skipped.
  for (auto& r : engine.roots())
    if (r->scene() == active_.id) roots.emplace_back(r.get());
  for (auto& r : roots)
    if (GameObject* o = r.get(); o && o->activeInHierarchy())
      detail::EngineInternals(engine).ActivateTree(o);
  active_.isLoaded = true;
  // A copy, so a listener may add or remove listeners while being called; such changes count from
  // the next load.
  auto listeners = listeners_;
  for (auto& l : listeners) l.fn(active_);
  return true;
}

int SceneStore::AddLoadedListener(std::function<void(const Scene&)> listener) {
  int id = nextListener_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void SceneStore::RemoveLoadedListener(int id) {
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [id](auto& l) { return l.id == id; }),
      listeners_.end());
}

// The result is dropped here, so a caller learns of an unknown scene only from the error line.
void SceneManager::LoadScene(int index) { Engine::Current().scenes().Load(index); }
void SceneManager::LoadScene(const std::string& name) { Engine::Current().scenes().Load(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
  return Engine::Current().scenes().LoadAsync(index);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  return Engine::Current().scenes().LoadAsync(name);
}
const Scene& SceneManager::GetActiveScene() { return Engine::Current().scenes().active(); }
int SceneManager::AddSceneLoadedListener(std::function<void(const Scene&)> l) {
  return Engine::Current().scenes().AddLoadedListener(std::move(l));
}
void SceneManager::RemoveSceneLoadedListener(int id) {
  Engine::Current().scenes().RemoveLoadedListener(id);
}

}  // namespace engine
