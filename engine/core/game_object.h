// Scene objects. An object has a name, a tag, a layer, an own active flag, a transform
// (engine/core/transform.h) and an ordered list of components; it belongs to a loaded scene, to the
// persistent set, or to no scene (a template held by the resources). Parents own their children.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class GameObject;
class Transform;
GameObject* Instantiate(const GameObject* original, Transform* parent);
void DontDestroyOnLoad(GameObject* object);

/// Scene ids: 0 for no scene (templates), 1 for the persistent set, above for loaded scenes.
using SceneId = int;
inline constexpr SceneId kNoScene = 0;
inline constexpr SceneId kPersistentScene = 1;

/// Built-in layers.
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kUILayer = 5;

/// A scene object. Create with `GameObject::Create`; destroy with `Destroy`.
class GameObject : public Object {
 public:
  ~GameObject() override;

  /// Creates an object in the active scene, or under `parent` (in the parent's scene).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  /// Creates a template root: an object in no scene, held by the resources. Its hooks never run.
  static GameObject* CreateTemplate(std::string name);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  /// Sets the own active flag; creation, enable and disable hooks run inside the call.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneId scene() const;
  bool isTemplate() const { return scene() == kNoScene; }

  /// Attaches a new component; its creation and enable hooks run inside the call when the object
  /// is active in the hierarchy. `init`, when given, sets its fields before any hook.
  template <class T, class Init>
  T* AddComponent(Init&& init) {
    auto component = std::make_unique<T>();
    T* raw = component.get();
    init(*raw);
    Attach(std::move(component), &ClonerOf<T>, typeid(T).name());
    return raw;
  }
  template <class T>
  T* AddComponent() {
    return AddComponent<T>([](T&) {});
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// The first T on this object or its descendants, depth-first in child order. Inactive objects
  /// are skipped unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy() && !isTemplate()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Grows by one with every component attached or destroyed: what was found among the
  /// components stays what a search would find while it is unchanged.
  uint64_t componentStamp() const { return componentStamp_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* parentObject() const { return parent_; }

  /// Calls the declared operation `name` on each component of this object that declares it; an
  /// operation without a parameter is called without the value. Warns when none declares it.
  /// Returns whether some component received it.
  bool SendMessage(std::string_view name, const std::string* value = nullptr);
  bool SendMessage(std::string_view name, const std::string& value) {
    return SendMessage(name, &value);
  }
  /// Delivers a host reply: calls `name` on each component of this object that declares it in
  /// `hostReplies()`. Scene-wiring receivers are not reachable this way. Returns false (and
  /// warns once) when no component declares it as a host reply.
  bool SendHostReply(std::string_view name, const std::string& value);

  /// The first active object with this name in the loaded scenes, or nullptr.
  static GameObject* Find(std::string_view name);
  /// Every active object with this tag.
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend GameObject* Instantiate(const GameObject*, Transform*);
  friend void DontDestroyOnLoad(GameObject*);
  static std::unique_ptr<GameObject> CloneTree(const GameObject& original);
  template <class T>
  static std::unique_ptr<Component> ClonerOf(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
      return std::make_unique<T>(static_cast<const T&>(c));
    } else {
      return nullptr;
    }
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy() && !isTemplate()) return;
    // Straight into `out`, in the order GetComponents lists them, without a list per object.
    for (auto& c : components_)
      if (!c->destroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
  }
  explicit GameObject(std::string name);
  GameObject(const GameObject& other);  // clone path: copies this object only
  void Attach(std::unique_ptr<Component> component, Component::Cloner cloner, const char* name);
  bool Dispatch(std::string_view name, const std::string& value, bool fromHost);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = kDefaultLayer;
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  SceneId rootScene_ = kNoScene;  // meaningful on roots only
  GameObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t componentStamp_ = 0;
  std::vector<std::unique_ptr<GameObject>> children_;
};

/// Destroys an object (with its children and components) or a component at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
/// Makes the root of `object` survive scene loads (the persistent set).
void DontDestroyOnLoad(GameObject* object);
/// Copies an object or template in the active scene, or under `parent`. Creation hooks of the copy
/// run inside the call. Returns the copy's root. (Declared above; `parent` may be nullptr.)
inline GameObject* Instantiate(const GameObject* original) {
  return Instantiate(original, nullptr);
}
GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
/// Same, returning the copy's counterpart of the component `original`.
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
  GameObject* copy = Instantiate(&original->gameObject(), parent);
  return copy ? copy->template GetComponent<T>() : nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

/// Every active component of type T in the loaded scenes (in hierarchy order).
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);

/// Every object of the loaded scenes and the persistent set, inactive ones included, roots first
/// then depth-first.
std::vector<GameObject*> AllSceneObjects();

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* o : AllSceneObjects()) {
    if (!includeInactive && !o->activeInHierarchy()) continue;
    for (auto* t : o->GetComponents<T>()) out.push_back(t);
  }
  return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive) {
  for (GameObject* o : AllSceneObjects()) {
    if (!includeInactive && !o->activeInHierarchy()) continue;
    if (auto* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine
