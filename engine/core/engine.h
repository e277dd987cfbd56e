// The runtime: owns the scene graph, the frame loop and its phases, time, tasks, delayed calls,
// scenes, resources, the preference store, input and the host message queue. One engine is current
// at a time; the static facades (Time, Input, Prefs, Resources, SceneManager) read it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/frame_tap.h"
#include "engine/core/game_object.h"
#include "engine/core/host_cover.h"
#include "engine/core/host_lifecycle.h"
#include "engine/core/input.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/services.h"
#include "engine/core/store.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/audio_output.h"
#include "engine/platform/haptics.h"
#include "engine/platform/leaderboard.h"
#include "engine/platform/window.h"

namespace engine {

/// A part of the engine that takes part in the frame (physics, UI routing, drawing, sound).
/// Systems are created on first use through `Engine::system<S>()` and live as long as the engine.
class System {
 public:
  virtual ~System() = default;
  /// Phase 3: advance the simulation by a frame of scaled time.
  virtual void Physics(float scaledDeltaTime) { (void)scaledDeltaTime; }
  /// Phase 4, after input was sampled: route pointer events.
  virtual void RouteInput() {}
  /// Phase 8, its first part: lay out what `Draw` will draw from what the models hold, touching
  /// no drawing library (it runs at the end of `Engine::BeginFrame`).
  virtual void PrepareDraw() {}
  /// Phase 8: draw or mix what the models hold.
  virtual void Draw() {}
  /// After the objects of an unloaded scene have been destroyed.
  virtual void SceneUnloaded() {}
  /// Order among systems in each phase (lower first).
  virtual int order() const { return 0; }
};

/// The clock values of the engine.
struct Clock {
  float deltaTime = 0.f;
  float unscaledDeltaTime = 0.f;
  double time = 0.0;
  double realtime = 0.0;
  float timeScale = 1.f;
  float fixedDeltaTime = 1.f / 60.f;
  int64_t frameCount = 0;
  int targetFrameRate = -1;
};

/// Settings of an engine.
struct EngineConfig {
  /// Folder of the preference file; empty means `PrefStore::DataFolder(folderName)`, and the
  /// store stays in memory when that is empty too.
  std::filesystem::path dataDir;
  /// Keep the store in memory only (tests that do not care about the file).
  bool inMemoryPrefs = false;
  /// Folder of data and text assets; empty means none (until `ResourceStore::SetFolder`).
  std::filesystem::path resourceDir;
  /// Longest a host cover may stay up before the engine closes it (real seconds).
  double coverLimitSeconds = 60.0;
  /// The game's folder name under the user's data and cache folders (say "mygame"); empty
  /// means the engine keeps no files of its own there.
  std::string folderName;
  /// Folder of what the engine and the game keep to start faster (stored shader programs,
  /// generated pictures and sounds); empty means `$XDG_CACHE_HOME/<folderName>`, else
  /// `~/.cache/<folderName>`, and none without a folder name.
  std::filesystem::path cacheDir;

  /// A configuration whose preference store stays in memory (tests).
  static EngineConfig InMemory() {
    EngineConfig c;
    c.inMemoryPrefs = true;
    return c;
  }
  /// A configuration whose preference file lives in `folder`.
  static EngineConfig InFolder(std::filesystem::path folder) {
    EngineConfig c;
    c.dataDir = std::move(folder);
    return c;
  }
};

namespace detail {
class EngineInternals;
class HostQueue;
class Scheduler;
class HookList;
}  // namespace detail

class Engine {
 public:
  using Config = EngineConfig;

  explicit Engine(Config config = Config());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The current engine; asserts that one exists.
  static Engine& Current();
  static bool HasCurrent();

  /// Runs one frame with the given measured real frame time, in the order of engine/README.md.
  void Frame(float realDeltaTime);
  /// `Frame` in two halves, so a loop can do something between them that touches no engine state
  /// (the desktop loop presents the last frame's picture there): `BeginFrame` runs the steps up to
  /// and including the late hooks and the systems' `PrepareDraw`, `EndFrame` the drawing and the
  /// end of the frame. Each
  /// `BeginFrame` is followed by one `EndFrame` (a second `BeginFrame` ends the open frame first,
  /// an `EndFrame` without one does nothing; both with an error line).
  void BeginFrame(float realDeltaTime);
  void EndFrame();
  /// Runs `frames` frames of `dt` each.
  void Run(int frames, float dt = 1.f / 60.f);

  /// The settings the engine was made with.
  const Config& config() const { return config_; }
  /// The folder of the game's own files: the preference file's folder, else
  /// `PrefStore::DataFolder(config().folderName)`; empty when the engine has none.
  std::filesystem::path dataFolder() const;
  /// The folder of the game's caches (`config().cacheDir`, else the user's cache folder for
  /// `config().folderName`); empty when the engine keeps none.
  std::filesystem::path cacheFolder() const;
  Clock& clock() { return clock_; }
  Input& input() { return input_; }
  /// The source of input events; not owned. Null means no input.
  void SetInputSource(InputSource* source) { inputSource_ = source; }
  InputSource* inputSource() const { return inputSource_; }
  /// Events that are applied at the next input sample (tests and scripts push here).
  void QueueInput(const InputEvent& e) { queuedInput_.push_back(e); }
  /// The tap that sees, and may replace, what each frame takes in from outside (frame time,
  /// covers, host messages, input); not owned. Null (the default) means none.
  void SetFrameTap(FrameTap* tap) { tap_ = tap; }
  FrameTap* frameTap() const { return tap_; }
  PrefStore& prefs() { return *prefs_; }
  /// Writes the store now, as an executable does before it ends. When the file does not hold
  /// what the store holds (the write failed, or the file may not be written over), writes a
  /// final error line and returns false, so the executable can end with a non-zero status.
  bool SaveAtExit();
  ResourceStore& resources() { return resources_; }
  SceneStore& scenes() { return scenes_; }

  /// The system of type S, created on first use.
  template <class S>
  S& system() {
    if (S* found = findSystem<S>()) return *found;
    auto s = std::make_unique<S>();
    S& ref = *s;
    AddSystem(SystemKind<S>(), std::move(s));
    return ref;
  }
  /// The system of type S, or null before its first use. Looked up by a small number per type
  /// (the registries of cameras, renderers and sources are asked many times a frame).
  template <class S>
  S* findSystem() {
    const size_t kind = SystemKind<S>();
    return kind < systemByKind_.size() ? static_cast<S*>(systemByKind_[kind]) : nullptr;
  }

  // ----- The platform this engine runs on -----
  // Each service starts as its null twin; a setter replaces it (null restores the twin) and the
  // engine owns what it was given until it is replaced or the engine ends.

  Window& window() { return *window_; }
  void SetWindow(std::unique_ptr<Window> window);
  /// Mixed once per frame in the draw phase, after every system has drawn.
  AudioOutput& audioOutput() { return *audio_; }
  void SetAudioOutput(std::unique_ptr<AudioOutput> output);
  HapticsDevice& haptics() { return *haptics_; }
  void SetHaptics(std::unique_ptr<HapticsDevice> haptics);
  LeaderboardService& leaderboard() { return *leaderboard_; }
  void SetLeaderboard(std::unique_ptr<LeaderboardService> leaderboard);
  AndroidBridge& bridge() { return *bridge_; }
  void SetBridge(std::unique_ptr<AndroidBridge> bridge);

  /// Covers the host puts in front of the game. While one is up, scaled time stands still (physics,
  /// scaled waits and delayed calls with it), every audio source holds (music included),
  /// the game gets no pointer or key input, and host messages wait until it has closed. When a
  /// cover closes, the engine tells the host through the player class's static
  /// "coverClosed"(id, outcome).
  HostCover& cover() { return cover_; }
  /// Whether a cover is up in this frame.
  bool covered() const { return cover_.up(); }
  /// The host activity's lifecycle (paused, audio focus, finishing), reported from any thread
  /// and taken at each frame's start. While paused, a frame advances no time (scaled or real,
  /// cover countdowns with it), delivers no host message, takes no input and holds every sound;
  /// the first frame back counts no time either. Without the audio focus every sound holds.
  HostLifecycle& lifecycle() { return lifecycle_; }
  /// Whether game sound holds in this frame: a cover is up, the activity is paused or the app
  /// has no audio focus.
  bool soundHeld() const {
    return covered() || lifecycle_.state().paused || lifecycle_.state().audioHeld;
  }
  /// Whether the host asked the program to end (its activity finished): the run loop stops.
  bool endRequested() const { return lifecycle_.state().ending; }

  /// Queues a host message for delivery `delayFrames` frames later (at least the next frame) to
  /// the active object named `objectName`. Safe to call from any thread.
  void PostHostMessage(std::string objectName, std::string operation, std::string value,
                       int delayFrames = 1);

  /// Roots of every scene, the persistent set and the templates, in order.
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  /// Tasks started and not yet dropped (ended ones go at the end of the frame).
  size_t taskCount() const;
  /// Runs deferred destroys now (the end-of-frame step); tests use it outside a frame.
  void ProcessDestroys();

 private:
  // What game objects, components and the scene store ask of the engine; they reach it through
  // detail::EngineInternals (engine/core/detail/engine_internals.h).
  friend class detail::EngineInternals;
  void ActivateTree(GameObject* object);
  void DeactivateTree(GameObject* object);
  void QueueDestroy(GameObject* object);
  void QueueDestroy(Component* component);
  void ComponentEnabledChanged(Component* c);
  void AttachComponent(GameObject* o, Component* c);
  // The one edit of the scene tree: every change of where an object hangs (creating, copying,
  // re-parenting, destroying) takes it out with Detach and puts it in with Adopt.
  /// Puts `object` in the tree as the last child of `parent`, or (null) as the last root, of
  /// `scene`. Only ownership and the links move; stamps and hooks are the caller's.
  void Adopt(std::unique_ptr<GameObject> object, GameObject* parent, SceneId scene);
  /// Takes `object` out of its parent's children or the roots and hands it over; null when it is
  /// in neither.
  std::unique_ptr<GameObject> Detach(GameObject* object);
  bool hooksSuspended() const { return hooksSuspended_ > 0; }
  /// True while the frame runs hooks, tasks, delayed calls or host messages: loading a scene
  /// now would free the caller, so `SceneStore::LoadNow` waits for the end of the frame.
  bool walkingScene() const { return walking_; }
  void SuspendHooks(bool suspend) { hooksSuspended_ += suspend ? 1 : -1; }
  void DestroyNow(GameObject* object);
  void UnloadScene(SceneId scene);

  /// A number for each system type, the same in every engine of the process: 0, 1, 2, ... in
  /// the order the types are first asked for.
  static size_t NewSystemKind();
  template <class S>
  static size_t SystemKind() {
    static const size_t kind = NewSystemKind();
    return kind;
  }
  void AddSystem(size_t kind, std::unique_ptr<System> s);
  void SortSystems();
  void RunStarts();
  void DeliverHostMessages();
  void TellHostCoverClosed(const HostCover::State& cover, HostCover::Outcome outcome);
  void RemoveFromLists(Component* c);
  void DisableComponent(Component* c);
  void DestroyHooks(GameObject* o);
  void ForgetComponent(Component* c);
  void DestroyComponentNow(Component* c);

  Config config_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<HapticsDevice> haptics_;
  std::unique_ptr<LeaderboardService> leaderboard_;
  std::unique_ptr<AndroidBridge> bridge_;
  Clock clock_;
  HostCover cover_;
  HostLifecycle lifecycle_;
  Input input_;
  InputSource* inputSource_ = nullptr;
  FrameTap* tap_ = nullptr;
  std::vector<InputEvent> queuedInput_, polled_;
  std::unique_ptr<PrefStore> prefs_;
  ResourceStore resources_;
  SceneStore scenes_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::unique_ptr<detail::HookList> updates_, lates_;  // the per-frame hook lists
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> spareStarts_;  // room kept for the next start batch
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<GameObject>> spareDestroys_;  // room kept for the next destroy batch
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::unique_ptr<detail::Scheduler> scheduler_;  // tasks and delayed calls
  std::unique_ptr<detail::HostQueue> hostQueue_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<System*> systemByKind_;  // by SystemKind; null where that kind is not made yet
  int hooksSuspended_ = 0;
  bool inFrame_ = false;
  bool frameBegun_ = false;
  bool walking_ = false;
  bool systemsUnsorted_ = false;
  bool shuttingDown_ = false;
};

}  // namespace engine
