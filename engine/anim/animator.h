// The animation player: a component with named states, each playing an animation clip onto the
// object and its named descendants. Play a state by its full name ("Base Layer.Splash") or its
// short name ("Splash") from a normalised time; the pose is sampled in the per-frame hook with
// scaled time (or real time), so a disabled animator holds its pose.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/not_copied.h"
#include "engine/core/object.h"

namespace engine {

/// One state of an animator.
struct AnimatorState {
  /// Full name: layer name, a dot, state name ("Base Layer.Splash").
  std::string name;
  AnimationClipPtr clip;
  /// Playback speed multiplier of this state.
  float speed = 1.f;
};

/// Which clock an animator advances with.
enum class AnimatorUpdateMode { Normal, UnscaledTime };

/// An animation player with one layer, "Base Layer".
class Animator : public Component {
 public:
  static constexpr const char* kBaseLayer = "Base Layer";
  /// "Keep the current time" for Play: continue the state if it is already playing, else start.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  /// The states (scene data).
  std::vector<AnimatorState> states;
  /// The state entered when the animator is enabled with no current state; empty for none.
  std::string defaultState;
  /// Multiplies every state's speed.
  float speed = 1.f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  /// Adds a state named "Base Layer." + shortName (or `name` as given when it has a dot).
  AnimatorState& AddState(std::string name, AnimationClipPtr clip, float speed = 1.f);

  /// Switches to a state, by full or short name, at a normalised time (0 = start, 1 = end of the
  /// clip). With kKeepTime a state already playing goes on and another starts at 0. `layer` must
  /// be -1 or 0. An unknown state logs a warning and changes nothing. Works on a disabled
  /// animator too: the state starts moving when it is enabled. The pose is written in the next
  /// per-frame hook (this frame's, if it has not run yet).
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
  /// Same as Play with the state's start, for messages by name.
  void PlayFromStart(const std::string& stateName) { Play(stateName, -1, 0.f); }

  /// The current state, or nullptr.
  const AnimatorState* currentState() const;
  /// The full name of the current state, or "" when none.
  const std::string& currentStateName() const;
  /// Whether the current state has this full or short name.
  bool IsInState(std::string_view name) const;
  /// Elapsed time in the state over the clip length; grows past 1 (the integer part counts
  /// the loops) and stops growing at 1 for a clip that does not loop.
  float normalizedTime() const;
  /// True while a non-looping current state has reached its end.
  bool isFinished() const;
  /// Finds a state by full or short name.
  const AnimatorState* FindState(std::string_view name) const;

  /// Advances by `deltaTime` seconds and writes the pose (the per-frame hook does this).
  void Advance(float deltaTime);
  /// Writes the pose at the current time without advancing.
  void SampleNow();

  void OnEnable() override;
  void Update() override;

  const ReceiverTable& receivers() const override;

 private:
  // Runtime state: not copied when the object is instantiated.
  struct Runtime {
    int state = -1;
    float time = 0.f;  // seconds in the state
    bool dirty = false;
    // Resolved targets of the state's tracks, in track order, and what each colour track
    // found on its target.
    std::vector<Ref<GameObject>> targets;
    std::vector<ColorBindings::Target> colours;
    int resolvedFor = -1;
  };
  void Resolve();
  NotCopied<Runtime> rt_;
};

}  // namespace engine
