// The frame loop, object lifecycle, tasks, delayed calls and host messages.
#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <exception>

#include "engine/core/catch_and_log.h"
#include "engine/core/detail/engine_internals.h"
#include "engine/core/detail/hook_list.h"
#include "engine/core/detail/host_queue.h"
#include "engine/core/detail/input_feed.h"
#include "engine/core/detail/scheduler.h"
#include "engine/core/generated_cache.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"

namespace engine {
namespace {
Engine* g_current = nullptr;

// Walks the children `o` has when the walk begins, in order: a hook may move children in or out
// meanwhile, so those that left, were destroyed or were switched off are skipped (SetParent
// activates a moved object where it lands). `visit` returns false to end the walk.
template <class F>
void WalkOwnChildren(GameObject* o, F&& visit) {
  std::vector<Ref<GameObject>> children;
  children.reserve(o->children().size());
  for (auto& child : o->children()) children.emplace_back(child.get());
  for (auto& ref : children) {
    GameObject* child = ref.get();
    if (child && child->parentObject() == o && child->activeSelf() && !visit(child)) return;
  }
}

}  // namespace

Engine::Engine(Config config)
    : config_(std::move(config)),
      window_(std::make_unique<NullWindow>()),
      audio_(std::make_unique<NullAudioOutput>()),
      haptics_(std::make_unique<NullHaptics>()),
      leaderboard_(std::make_unique<NullLeaderboard>()),
      bridge_(std::make_unique<NullBridge>()),
      updates_(std::make_unique<detail::HookList>(detail::FrameHook::Update)),
      lates_(std::make_unique<detail::HookList>(detail::FrameHook::LateUpdate)),
      scheduler_(std::make_unique<detail::Scheduler>(clock_)),
      hostQueue_(std::make_unique<detail::HostQueue>()) {
  assert(!g_current && "Engine: only one engine may exist at a time");
  g_current = this;
  if (config_.inMemoryPrefs) {
    prefs_ = std::make_unique<PrefStore>();
  } else {
    auto dir =
        config_.dataDir.empty() ? PrefStore::DataFolder(config_.folderName) : config_.dataDir;
    if (dir.empty())
      prefs_ = std::make_unique<PrefStore>();
    else
      prefs_ = std::make_unique<PrefStore>(dir / PrefStore::kFileName);
  }
  resources_.SetFolder(config_.resourceDir);
  cover_.onClosed = [this](const HostCover::State& c, HostCover::Outcome o) {
    TellHostCoverClosed(c, o);
  };
}

std::filesystem::path Engine::dataFolder() const {
  if (!prefs_->file().empty()) return prefs_->file().parent_path();
  return PrefStore::DataFolder(config_.folderName);
}

std::filesystem::path Engine::cacheFolder() const {
  if (!config_.cacheDir.empty()) return config_.cacheDir;
  if (config_.folderName.empty()) return {};
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / config_.folderName;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / config_.folderName;
  return {};
}

Engine::~Engine() {
  shuttingDown_ = true;
  // Saved before the teardown's hooks run, so nothing the game stored waits on them, and again
  // after, for what the disable and destroy hooks wrote.
  prefs_->Flush();
  // Scene objects get their disable and destroy hooks; templates go without hooks.
  for (size_t i = roots_.size(); i-- > 0;) {
    if (i < roots_.size() && roots_[i]->scene() != kNoScene) DestroyNow(roots_[i].get());
  }
  scheduler_->DropTasks();
  roots_.clear();
  systems_.clear();
  systemByKind_.clear();  // a look-up during the rest of the teardown finds nothing
  prefs_->Flush();
  // The platform goes last: the hooks above may still have called it. The bridge may be talking
  // to a host that posts messages here, so it stops before anything else.
  bridge_->ConnectReplies(nullptr);
  bridge_.reset();
  audio_->Close();
  audio_.reset();
  leaderboard_.reset();
  haptics_.reset();
  window_.reset();
  // What this engine's run made is on disk before the engine goes.
  GeneratedCache::FinishStores();
  g_current = nullptr;
}

void Engine::SetWindow(std::unique_ptr<Window> window) {
  window_ = window ? std::move(window) : std::make_unique<NullWindow>();
}
void Engine::SetAudioOutput(std::unique_ptr<AudioOutput> output) {
  if (audio_) audio_->Close();
  audio_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
}
void Engine::SetHaptics(std::unique_ptr<HapticsDevice> haptics) {
  haptics_ = haptics ? std::move(haptics) : std::make_unique<NullHaptics>();
}
void Engine::SetLeaderboard(std::unique_ptr<LeaderboardService> leaderboard) {
  leaderboard_ = leaderboard ? std::move(leaderboard) : std::make_unique<NullLeaderboard>();
}
void Engine::SetBridge(std::unique_ptr<AndroidBridge> bridge) {
  // The old bridge ends before the new one starts, so at most one talks to a host at a time.
  bridge_->ConnectReplies(nullptr);
  bridge_.reset();
  bridge_ = bridge ? std::move(bridge) : std::make_unique<NullBridge>();
  bridge_->ConnectReplies(hostQueue_.get());
}

bool Engine::SaveAtExit() {
  if (prefs_->Flush() && !prefs_->saveFailed()) return true;
  Log::Error("the preferences of this run were not saved: " + prefs_->file().string() +
             " keeps what it held before");
  return false;
}

size_t Engine::taskCount() const { return scheduler_->taskCount(); }

Engine& Engine::Current() {
  assert(g_current && "Engine::Current: create an engine first");
  return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }

size_t Engine::NewSystemKind() {
  static std::atomic<size_t> next{0};
  return next++;
}

void Engine::AddSystem(size_t kind, std::unique_ptr<System> s) {
  if (kind >= systemByKind_.size()) systemByKind_.resize(kind + 1, nullptr);
  systemByKind_[kind] = s.get();
  systems_.push_back(std::move(s));
  // Inside a frame the phases walk the list by index: a new system joins at the end (so nothing
  // runs twice or is skipped) and takes its place in the order at the start of the next frame.
  if (inFrame_) {
    systemsUnsorted_ = true;
  } else {
    SortSystems();
  }
}

void Engine::SortSystems() {
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](auto& a, auto& b) { return a->order() < b->order(); });
  systemsUnsorted_ = false;
}

// ----- Frame -----

void Engine::Run(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Frame(dt);
}

void Engine::Frame(float realDeltaTime) {
  BeginFrame(realDeltaTime);
  EndFrame();
}

void Engine::BeginFrame(float realDeltaTime) {
  if (frameBegun_) {
    Log::Error("Engine: a frame began before the last one was ended; ending it first");
    EndFrame();
  }
  frameBegun_ = true;
  if (systemsUnsorted_) SortSystems();
  inFrame_ = true;
  // 1. Time, host messages, due scene loads.
  ++clock_.frameCount;
  hostQueue_->SetFrame(clock_.frameCount);
  float real = std::max(0.f, realDeltaTime);
  if (tap_) tap_->FrameStart(real);
  // In the background nothing advances; the first frame back does not count the time away.
  HostLifecycle::State& life = lifecycle_.BeginFrame();
  if (tap_) tap_->Lifecycle(life);
  if (life.paused || life.cameBack) real = 0.f;
  clock_.realtime += real;
  clock_.unscaledDeltaTime = std::min(real, Time::kMaxDeltaTime);
  HostCover::Arrivals arrivals = cover_.TakeArrivals();
  if (tap_) tap_->CoverArrivals(arrivals);
  const bool coveredNow =
      cover_.BeginFrame(std::move(arrivals), clock_.unscaledDeltaTime, config_.coverLimitSeconds);
  clock_.deltaTime = coveredNow ? 0.f : clock_.unscaledDeltaTime * clock_.timeScale;
  clock_.time += clock_.deltaTime;
  // Messages that arrive while covered (or in the background) wait for the game to be back (a
  // reward after the video).
  walking_ = true;
  if (!coveredNow && !life.paused) DeliverHostMessages();
  walking_ = false;
  scenes_.AdvanceAsync(clock_.frameCount);
  walking_ = true;

  // 2. Before the first frame.
  RunStarts();

  // 3. Physics.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Physics(clock_.deltaTime);

  // 4. Input and UI pointer events.
  detail::InputFeed::BeginFrame(input_);
  polled_.clear();
  if (inputSource_) inputSource_->Poll(polled_);
  for (auto& e : queuedInput_) polled_.push_back(e);
  queuedInput_.clear();
  if (life.paused) polled_.clear();  // nobody sees the game
  if (tap_) tap_->InputEvents(polled_);
  if (coveredNow) {
    // The cover takes the presses; releases still reach the game so nothing stays held.
    cover_.TakeInput(polled_, Screen::width(), Screen::height());
    for (auto& e : polled_)
      if (e.kind == InputEvent::Kind::PointerUp || e.kind == InputEvent::Kind::KeyUp)
        detail::InputFeed::Apply(input_, e);
  } else {
    for (auto& e : polled_) detail::InputFeed::Apply(input_, e);
  }
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->RouteInput();

  // 5. Per-frame hooks.
  RunStarts();
  updates_->Run();

  // 6. Tasks and delayed calls.
  scheduler_->ResumeTasks(false);
  scheduler_->RunInvokes();

  // 7. Late hooks.
  lates_->Run();

  // 8, its first part: what the draw will draw is laid out.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PrepareDraw();
}

void Engine::EndFrame() {
  if (!frameBegun_) {
    Log::Error("Engine: a frame was ended that had not begun; nothing done");
    return;
  }
  frameBegun_ = false;
  // 8. Draw.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Draw();
  audio_->Update();

  // 9. End of frame: tasks, destroys, pending load, store.
  scheduler_->ResumeTasks(true);
  walking_ = false;
  ProcessDestroys();
  scenes_.RunPendingLoad();
  ProcessDestroys();
  scheduler_->CompactTasks();
  prefs_->FrameFlush();
  inFrame_ = false;
  if (tap_) tap_->FrameEnd();
}

void Engine::RunStarts() {
  while (!pendingStart_.empty()) {
    // The batch runs from a spare list whose room the queue takes over, so a frame that starts
    // many components (a large copy made) does not regrow the queue from nothing.
    std::vector<Ref<Component>> batch = std::move(spareStarts_);
    spareStarts_.clear();
    batch.clear();
    batch.swap(pendingStart_);
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c) continue;
      c->startQueued_ = false;
      // Started already, destroyed, or disabled again before its first frame.
      if (c->stage_ != Component::Stage::Awoken || !c->live_) continue;
      c->stage_ = Component::Stage::Started;
      GuardHook(c, "Start", [&] { c->Start(); });
    }
    batch.clear();
    if (batch.capacity() > spareStarts_.capacity()) spareStarts_ = std::move(batch);
  }
}

// ----- Lifecycle -----

void Engine::Adopt(std::unique_ptr<GameObject> object, GameObject* parent, SceneId scene) {
  GameObject* raw = object.get();
  raw->parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(object));
  } else {
    raw->rootScene_ = scene;
    roots_.push_back(std::move(object));
  }
}

std::unique_ptr<GameObject> Engine::Detach(GameObject* object) {
  auto& siblings = object->parent_ ? object->parent_->children_ : roots_;
  auto it =
      std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == object; });
  if (it == siblings.end()) return nullptr;
  auto owned = std::move(*it);
  siblings.erase(it);
  return owned;
}

void Engine::AttachComponent(GameObject* o, Component* c) {
  if (hooksSuspended() || !o->activeInHierarchy()) return;
  Ref<Component> alive(c);
  c->stage_ = Component::Stage::Awoken;
  GuardHook(c, "Awake", [&] { c->Awake(); });
  if (alive && c->enabled_ && !c->live_ && o->activeInHierarchy()) ComponentEnabledChanged(c);
}

void Engine::ComponentEnabledChanged(Component* c) {
  if (hooksSuspended() || c->destroyed()) return;
  GameObject* o = c->owner_;
  bool should = c->enabled_ && c->awoken() && o->activeInHierarchy();
  if (should == c->live_) return;
  if (should) {
    c->live_ = true;
    updates_->Add(c);
    lates_->Add(c);
    if (c->stage_ != Component::Stage::Started && !c->startQueued_) {
      c->startQueued_ = true;
      pendingStart_.emplace_back(c);
    }
    GuardHook(c, "OnEnable", [&] { c->OnEnable(); });
  } else {
    DisableComponent(c);
  }
}

void Engine::RemoveFromLists(Component* c) {
  updates_->Remove(c);
  lates_->Remove(c);
}

void Engine::DisableComponent(Component* c) {
  if (!c->live_) return;
  c->live_ = false;
  RemoveFromLists(c);
  GuardHook(c, "OnDisable", [&] { c->OnDisable(); });
}

void Engine::ActivateTree(GameObject* o) {
  if (!o->activeInHierarchy()) return;
  Ref<GameObject> alive(o);
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->destroyed()) continue;
    Ref<Component> calive(c);
    if (!c->awoken()) {
      c->stage_ = Component::Stage::Awoken;
      GuardHook(c, "Awake", [&] { c->Awake(); });
      if (!alive || !o->activeInHierarchy()) return;
      if (!calive) continue;
    }
    if (c->enabled_ && !c->live_) ComponentEnabledChanged(c);
    if (!alive || !o->activeInHierarchy()) return;
  }
  WalkOwnChildren(o, [&](GameObject* child) {
    ActivateTree(child);
    return alive && o->activeInHierarchy();
  });
}

void Engine::DeactivateTree(GameObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    scheduler_->StopAll(c);
    DisableComponent(c);
  }
  WalkOwnChildren(o, [&](GameObject* child) {
    DeactivateTree(child);
    return true;
  });
}

void Engine::QueueDestroy(GameObject* object) {
  if (object->destroyQueued_) return;
  object->destroyQueued_ = true;
  destroyQueue_.emplace_back(object);
}

void Engine::QueueDestroy(Component* component) { componentDestroyQueue_.emplace_back(component); }

void Engine::ProcessDestroys() {
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& ref : comps)
      if (Component* c = ref.get()) DestroyComponentNow(c);
    // As with the start batch: the queue takes over a spare list's room.
    std::vector<Ref<GameObject>> objects = std::move(spareDestroys_);
    spareDestroys_.clear();
    objects.clear();
    objects.swap(destroyQueue_);
    for (auto& ref : objects)
      if (GameObject* o = ref.get()) DestroyNow(o);
    objects.clear();
    if (objects.capacity() > spareDestroys_.capacity()) spareDestroys_ = std::move(objects);
  }
}

void Engine::ForgetComponent(Component* c) {
  scheduler_->StopAll(c);
  scheduler_->CancelInvoke(c, nullptr);
  RemoveFromLists(c);
}

void Engine::DestroyComponentNow(Component* c) {
  if (c->destroyed()) return;
  DisableComponent(c);
  if (c->awoken()) GuardHook(c, "OnDestroy", [&] { c->OnDestroy(); });
  c->stage_ = Component::Stage::Destroyed;
  ++c->owner_->componentStamp_;
  ForgetComponent(c);
  auto& list = c->owner_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void Engine::DestroyHooks(GameObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->destroyed()) continue;
    if (c->awoken()) GuardHook(c, "OnDestroy", [&] { c->OnDestroy(); });
    c->stage_ = Component::Stage::Destroyed;
    ++o->componentStamp_;
    ForgetComponent(c);
  }
  for (size_t i = 0; i < o->children_.size(); ++i) DestroyHooks(o->children_[i].get());
}

void Engine::DestroyNow(GameObject* o) {
  Ref<GameObject> alive(o);
  o->destroyQueued_ = true;
  if (o->activeInHierarchy()) DeactivateTree(o);
  if (!alive) return;
  DestroyHooks(o);
  if (!alive) return;
  // Detach and delete: children and components go with it.
  Detach(o);
}

void Engine::UnloadScene(SceneId scene) {
  std::vector<Ref<GameObject>> doomed;
  for (auto& r : roots_)
    if (r->rootScene_ == scene) doomed.emplace_back(r.get());
  for (auto& ref : doomed)
    if (GameObject* o = ref.get()) DestroyNow(o);
  ProcessDestroys();
  pendingStart_.erase(
      std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](auto& r) { return !r; }),
      pendingStart_.end());
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloaded();
}

// ----- Host messages -----

void Engine::PostHostMessage(std::string objectName, std::string operation, std::string value,
                             int delayFrames) {
  hostQueue_->Post(std::move(objectName), std::move(operation), std::move(value), delayFrames);
}

void Engine::TellHostCoverClosed(const HostCover::State& cover, HostCover::Outcome outcome) {
  // Every host is told, through the player class's "coverClosed", which calls the current
  // activity's onCoverClosed. Without a bridge nobody listens; any other failure is one line of
  // its own kind, since a host that never hears of its covers loses every reward.
  AndroidBridge& host = *bridge_;
  if (!host.IsDevice()) return;
  const std::string about = "Host cover " + std::to_string(cover.id) + " (\"" + cover.title +
                            "\") closed as \"" + HostCover::OutcomeName(outcome) + "\": ";
  JavaHandle player = 0, activity = 0;
  try {
    player = host.OpenClass(kPlayerClass);
    activity = host.GetStaticObjectField(player, kCurrentActivityField);
    host.CallStatic(player, "coverClosed",
                    {std::to_string(cover.id), std::string(HostCover::OutcomeName(outcome))});
  } catch (const BridgeError& e) {
    switch (e.kind()) {
      case BridgeError::Kind::Unavailable:
        break;
      case BridgeError::Kind::Null:
        Log::Warning(about + "there is no current activity to tell");
        break;
      case BridgeError::Kind::Missing:
        Log::Warning(about + "the host has no entry to be told by (" + e.what() + ")");
        break;
      case BridgeError::Kind::Threw:
        Log::Error(about + "the host's onCoverClosed threw " + e.what());
        break;
      case BridgeError::Kind::WrongThread:
        Log::Error(about + "the host cannot be told from this thread (" + e.what() + ")");
        break;
      case BridgeError::Kind::Other:
        Log::Warning(about + "the host could not be told (" + e.what() + ")");
        break;
    }
  } catch (const std::exception& e) {
    Log::Warning(about + "the host could not be told (" + e.what() + ")");
  }
  // Releasing is best effort: a failing release must not hide the call's own outcome.
  for (JavaHandle h : {activity, player}) {
    try {
      if (h) host.Release(h);
    } catch (const std::exception&) {
    }
  }
}

void Engine::DeliverHostMessages() {
  std::vector<HostMessage> due = hostQueue_->TakeDue(clock_.frameCount);
  if (tap_) tap_->HostMessages(due);
  for (auto& m : due) {
    GameObject* target = GameObject::Find(m.object);
    if (!target) {
      Log::Warning("host message " + m.operation + " for " + m.object +
                   " was dropped: no active object has that name");
      continue;
    }
    target->SendHostReply(m.operation, m.value);
  }
}

}  // namespace engine
