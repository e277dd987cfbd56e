// Generic single-instance bases for components. `BaseSceneManager<T>` finds the one T of the loaded
// scene lazily; `BaseGameManager<T>` makes a persistent T from the template named after the class.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

/// The simple (namespace-free) name of a class, e.g. "mc" for game::mc.
std::string SimpleTypeName(const std::type_info& type);

/// A scene component with one instance per loaded scene, found on first use.
template <class T>
class BaseSceneManager : public Component {
 public:
  /// The T of the loaded scenes, or nullptr when there is none. Found by search on first use
  /// after the cached one was destroyed (for example by a scene reload).
  static T* Instance() {
    if (T* live = s_instance.get()) return live;
    s_instance = FindObjectOfType<T>();
    return s_instance.get();
  }

 protected:
  BaseSceneManager() = default;
  BaseSceneManager(const BaseSceneManager&) = default;

 private:
  static inline Ref<T> s_instance;
};

/// A component with one persistent instance, made on first use from the resource template whose
/// name is the class's simple name, as a child of the persistent object "GameManagers".
template <class T>
class BaseGameManager : public Component {
 public:
  static T* GetInstance() {
    if (T* live = s_instance.get()) return live;
    std::string name = SimpleTypeName(typeid(T));
    GameObject* tpl = Resources::LoadTemplate(name);
    if (!tpl || !tpl->GetComponent<T>()) {
      Log::Error(name + ": template " + name + " was not found");
      return s_instance.get();
    }
    GameObject* holder = GameObject::Find("GameManagers");
    if (!holder) {
      holder = GameObject::Create("GameManagers");
      DontDestroyOnLoad(holder);
    }
    GameObject* copy = Instantiate(tpl, &holder->transform());
    s_instance = copy ? copy->GetComponent<T>() : nullptr;
    return s_instance.get();
  }

 protected:
  BaseGameManager() = default;
  BaseGameManager(const BaseGameManager&) = default;

 private:
  static inline Ref<T> s_instance;
};

}  // namespace engine
