// The base of every scene component: its hooks, its enabled flag, its tasks, its delayed calls and
// its operations callable by name. The engine owns components through their objects.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/receivers.h"
#include "engine/core/task.h"

namespace engine {

class GameObject;
class Transform;
namespace detail {
class Scheduler;
class HookList;
/// The two per-frame hooks a component may override.
enum class FrameHook : uint8_t { Update, LateUpdate };
}  // namespace detail
class Engine;
struct Collision;
struct PointerEventData;

/// A scene component. Derive from it, override the hooks you need, and attach it with
/// `GameObject::AddComponent<T>()`. Public fields are scene data; the scene builders set them.
/// Copies are made only by the engine when it instantiates a template.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  /// Whether the component has been attached to an object yet (false inside an AddComponent init).
  bool attached() const { return owner_ != nullptr; }
  Transform& transform() const;
  /// The name of the owning object.
  const std::string& name() const;

  /// Shorthands for the same calls on the owning object (defined in game_object.h).
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  bool enabled() const { return enabled_; }
  /// Enables or disables the component; a disabled component gets no frame hooks.
  void SetEnabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // ----- Hooks (see engine/README.md for when each runs) -----
  /// Creation: once, inside the call that added, instantiated, loaded or first activated it.
  virtual void Awake() {}
  /// Each time it becomes enabled and active in the hierarchy.
  virtual void OnEnable() {}
  /// Each time it stops being enabled and active, and before OnDestroy.
  virtual void OnDisable() {}
  /// Once, before its first frame hook; never inside the call that created it.
  virtual void Start() {}
  /// Every frame. The default takes the component out of the per-frame list.
  virtual void Update();
  /// Every frame after all Update hooks and tasks. The default takes it out of the late list.
  virtual void LateUpdate();
  /// Once, when the component or its object is destroyed (only if it was created).
  virtual void OnDestroy() {}
  /// The editor step: called by scene-building code right after attaching the component.
  virtual void Reset() {}
  /// A physics contact began with another collider.
  virtual void OnCollisionEnter(const Collision&) {}
  /// The pointer went down on this object (through a physics ray from the camera).
  virtual void OnPointerDown(const PointerEventData&) {}
  /// The pointer went down and up on this object.
  virtual void OnPointerClick(const PointerEventData&) {}
  /// Whether this component takes pointer presses or clicks on its object.
  virtual bool TakesPointer() const { return false; }

  // ----- Operations by name -----
  /// The operations of this class that may be called by name. Override with a static table.
  virtual const ReceiverTable& receivers() const;
  /// The operations of this class that the host may call with a reply message (a separate,
  /// usually much smaller set than `receivers()`, which is for scene wiring). A host message
  /// reaches nothing else. Override with a static table.
  virtual const ReceiverTable& hostReplies() const;
  /// The simple class name (no namespace), e.g. "mc".
  std::string_view TypeName() const;

  // ----- Tasks -----
  /// Starts a task owned by this component; its first step runs now. Returns 0 (and logs a
  /// warning) when the object is not active in the hierarchy.
  TaskId StartTask(Task task);
  /// Stops one task of this component; a finished or unknown id does nothing.
  void StopTask(TaskId id);
  /// Stops every task of this component.
  void StopAllTasks();

  // ----- Delayed calls -----
  /// Calls the declared operation `name` after `seconds` of scaled time.
  void Invoke(std::string_view name, float seconds);
  /// Cancels every pending delayed call of this component (or only those of `name`).
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;

 protected:
  /// Copying is the clone path: settings are copied, runtime state is not.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class detail::Scheduler;
  friend class detail::HookList;
  friend GameObject* Instantiate(const GameObject*, Transform*);
  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  GameObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  const char* mangledName_ = nullptr;
  bool enabled_ = true;
  // Runtime state, owned by the engine.
  /// Where the component is in its life; each stage comes at most once, in this order.
  enum class Stage : uint8_t {
    New,        // attached; Awake has not run
    Awoken,     // Awake ran; Start has not
    Started,    // Start ran
    Destroyed,  // OnDestroy ran (or was skipped, never awoken); deleted with its object or at
                // the end of the frame
  };
  /// Its place in one of the engine's per-frame hook lists.
  struct HookSlot {
    int index = -1;       // -1: not listed
    bool unused = false;  // the class does not override the hook: never listed again
  };
  bool awoken() const { return stage_ != Stage::New; }
  bool destroyed() const { return stage_ == Stage::Destroyed; }

  Stage stage_ = Stage::New;
  bool live_ = false;  // OnEnable ran and OnDisable has not since
  bool startQueued_ = false;
  HookSlot hookSlots_[2];  // by FrameHook
  int taskCount_ = 0;
};

}  // namespace engine
