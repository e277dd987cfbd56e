// What the core's own objects ask of the engine (game objects, components and the scene store):
// activating trees, moving roots, deferred destroys, held-back hooks, tasks and delayed calls.
// Only engine/core uses it; games and other modules go through GameObject and Component.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/detail/scheduler.h"
#include "engine/core/engine.h"

namespace engine::detail {

/// The engine's internal operations, reached as `EngineInternals(engine).ActivateTree(o)`.
class EngineInternals {
 public:
  explicit EngineInternals(Engine& engine) : e_(engine) {}
  void ActivateTree(GameObject* object) { e_.ActivateTree(object); }
  void DeactivateTree(GameObject* object) { e_.DeactivateTree(object); }
  void QueueDestroy(GameObject* object) { e_.QueueDestroy(object); }
  void QueueDestroy(Component* component) { e_.QueueDestroy(component); }
  void ComponentEnabledChanged(Component* c) { e_.ComponentEnabledChanged(c); }
  void AttachComponent(GameObject* o, Component* c) { e_.AttachComponent(o, c); }
  void Adopt(std::unique_ptr<GameObject> object, GameObject* parent, SceneId scene) {
    e_.Adopt(std::move(object), parent, scene);
  }
  std::unique_ptr<GameObject> Detach(GameObject* object) { return e_.Detach(object); }
  bool hooksSuspended() const { return e_.hooksSuspended(); }
  bool walkingScene() const { return e_.walkingScene(); }
  void SuspendHooks(bool suspend) { e_.SuspendHooks(suspend); }
  void DestroyNow(GameObject* object) { e_.DestroyNow(object); }
  void UnloadScene(SceneId scene) { e_.UnloadScene(scene); }
  /// The engine's tasks and delayed calls.
  Scheduler& scheduler() { return *e_.scheduler_; }

 private:
  Engine& e_;
};

/// Holds back creation and enable hooks while it lives (a scene builder runs, a copy is placed);
/// they run again once the last holder has ended, also when it ends by an exception.
class HeldHooks {
 public:
  explicit HeldHooks(Engine& engine) : e_(engine) { EngineInternals(e_).SuspendHooks(true); }
  ~HeldHooks() { EngineInternals(e_).SuspendHooks(false); }
  HeldHooks(const HeldHooks&) = delete;
  HeldHooks& operator=(const HeldHooks&) = delete;

 private:
  Engine& e_;
};

}  // namespace engine::detail
