// Animation clips: small keyframed recordings of an object's (or its named descendants')
// position, Euler rotation, scale, colour, alpha and active flag. A clip is shared data; an
// Animator samples it onto the objects of its own hierarchy.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;
class Transform;

/// What a track writes.
enum class AnimatedProperty {
  LocalPosition,     ///< curves x, y, z
  LocalEulerAngles,  ///< curves x, y, z (degrees, applied as z, then x, then y)
  LocalScale,        ///< curves x, y, z
  Color,             ///< curves r, g, b, a, through the colour bindings
  Alpha,             ///< curve 0 only: the alpha of the colour, through the colour bindings
  Active,            ///< curve 0 only: the object is active while the value is above 0.5
};

/// One animated property of one object. An empty channel curve leaves that channel as it is,
/// so a track may animate only, say, the y of the scale.
struct AnimationTrack {
  /// Path of the target below the animated object, names separated by '/'; empty for the
  /// animated object itself.
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::array<AnimationCurve, 4> curves;
};

/// How colour and alpha tracks reach a component that has a colour (UI image or text, sprite,
/// renderer). A binding says how to read and write the colour of one component type; a colour
/// track writes the first bound component found on the target object. Bound by default: UI
/// graphics (image and text `color`), sprite renderers (`color`) and mesh renderers ("_Color" of
/// the renderer's own material copy, so the shared material stays as it is).
class ColorBindings {
 public:
  /// The first component of the bound type on an object, or nullptr.
  using Finder = Component* (*)(GameObject&);
  /// Read and write the colour of a component `Finder` found; false when it has none to give.
  using Getter = std::function<bool(Component&, engine::Color&)>;
  using Setter = std::function<bool(Component&, const engine::Color&)>;

  /// Binds component type T: `get` and `set` read and write its colour, e.g.
  /// `ColorBindings::Bind<ui::Image>([](const ui::Image& i) { return i.color; },
  ///                                 [](ui::Image& i, Color c) { i.SetColor(c); });`
  template <class T, class GetFn, class SetFn>
  static void Bind(GetFn get, SetFn set);

  /// Reads the colour of the first bound component on `object`; false when there is none.
  static bool Get(GameObject& object, engine::Color& out);
  /// Writes it; false when `object` has no bound component.
  static bool Set(GameObject& object, const engine::Color& c);

  /// What a colour track found on its target object: kept by its animator, so colouring the
  /// same object frame after frame does not search the object's components each time. It is
  /// searched again when the object gained or lost a component or the bindings changed, so the
  /// result is always what a fresh search would give.
  class Target {
   private:
    friend class ColorBindings;
    Ref<Component> component;
    const GameObject* object = nullptr;
    size_t binding = 0;
    uint64_t objectStamp = 0, bindingsStamp = 0;
    bool kept = false;  // the search's result holds until one of the above changes
  };
  /// Get and Set for an object whose earlier search `target` keeps.
  static bool Get(GameObject& object, Target& target, engine::Color& out);
  static bool Set(GameObject& object, Target& target, const engine::Color& c);

  /// Adds a raw binding (tried before the ones added before it). `key` identifies the bound
  /// type, so binding the same type again replaces the earlier binding.
  static void Add(std::type_index key, Finder find, Getter get, Setter set);

 private:
  // The binding that serves `object` now, with its component; false when none does.
  static bool Search(GameObject& object, Target& target, engine::Color* out);
  // The component `target` found, while a search of `object` would find it again.
  static Component* Kept(const GameObject& object, const Target& target);
};

/// A recording of tracks over `length` seconds.
class AnimationClip {
 public:
  explicit AnimationClip(std::string name = "Clip", float length = 1.f, bool loop = false);

  std::string name;
  /// Duration in seconds (at least a millisecond is used when sampling).
  float length = 1.f;
  /// Looping clips wrap around; others hold their last pose.
  bool loop = false;
  std::vector<AnimationTrack> tracks;

  /// Adds a track and returns it for its curves to be filled.
  AnimationTrack& AddTrack(AnimatedProperty property, std::string path = "");
  /// Keys a 3-channel property (position, Euler angles, scale) at the given times, with
  /// linear tangents between the keys. `times` and `values` must have the same size.
  AnimationTrack& AddVectorTrack(AnimatedProperty property, const std::vector<float>& times,
                                 const std::vector<Vec3>& values, std::string path = "");
  /// Keys a colour with linear tangents.
  AnimationTrack& AddColorTrack(const std::vector<float>& times,
                                const std::vector<engine::Color>& values, std::string path = "");
  /// Keys the alpha with linear tangents.
  AnimationTrack& AddAlphaTrack(const std::vector<float>& times, const std::vector<float>& values,
                                std::string path = "");

  /// Writes the pose at `time` seconds (wrapped for looping clips, clamped otherwise) onto
  /// `root` and the descendants its tracks name. Missing targets are skipped.
  void Sample(GameObject& root, float time) const;
  /// Writes one track onto a resolved target object. `colour`, when given, keeps what a colour
  /// or alpha track found on that object from one sample to the next.
  static void SampleTrack(const AnimationTrack& track, GameObject& target, float clipTime,
                          ColorBindings::Target* colour = nullptr);

  /// The clip time for an elapsed time: wrapped into [0, length) for looping clips, clamped to
  /// [0, length] otherwise.
  float ClipTime(float elapsed) const;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace engine

#include "engine/core/game_object.h"

namespace engine {
template <class T, class GetFn, class SetFn>
void ColorBindings::Bind(GetFn get, SetFn set) {
  Add(
      typeid(T), [](GameObject& o) -> Component* { return o.GetComponent<T>(); },
      [get](Component& c, engine::Color& out) {
        out = get(static_cast<T&>(c));
        return true;
      },
      [set](Component& c, const engine::Color& color) {
        set(static_cast<T&>(c), color);
        return true;
      });
}
}  // namespace engine
