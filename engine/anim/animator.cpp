// The animation player: state look-up by full or short name, playback time and pose sampling.
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
// Plays one named state at a time, held as an index into `states` plus the seconds spent in it.
// Play only records that choice; the pose is written when Advance moves the time and calls
// SampleNow, which has Resolve find the track targets first.
constexpr std::string_view kLayerPrefix = "Base Layer.";

// The size test comes first, so only a name missing exactly the prefix can match: "Splash" (6)
// fits "Base Layer.Splash" (11 + 6 = 17).
bool NameMatches(const std::string& full, std::string_view name) {
  if (full == name) return true;
  return full.size() == kLayerPrefix.size() + name.size() && full.starts_with(kLayerPrefix) &&
         std::string_view(full).substr(kLayerPrefix.size()) == name;
}
}  // namespace

// The returned reference points into `states`, so adding another state may invalidate it.
AnimatorState& Animator::AddState(std::string name, AnimationClipPtr clip, float stateSpeed) {
  if (name.find('.') == std::string::npos) name = std::string(kLayerPrefix) + name;
  states.push_back(AnimatorState{std::move(name), std::move(clip), stateSpeed});
  return states.back();
}

const AnimatorState* Animator::FindState(std::string_view name) const {
  // Exact names are tried over the whole list first, so a short-name match earlier in it can't
  // hide a state whose stored name is exactly `name`.
  for (const auto& s : states)
    if (s.name == name) return &s;
  for (const auto& s : states)
    if (NameMatches(s.name, name)) return &s;
  return nullptr;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (layer != -1 && layer != 0) {
    Log::Warning("Animator.Play: layer " + std::to_string(layer) + " does not exist on " + name() +
                 " (only layer 0, \"Base Layer\")");
    return;
  }
  const AnimatorState* s = FindState(stateName);
  if (!s) {
    Log::Warning("Animator.Play: no state \"" + std::string(stateName) + "\" on " + name());
    return;
  }
  int index = static_cast<int>(s - states.data());
  bool same = index == rt_.state;
  // kKeepTime is minus infinity, so it must be caught here; the clamp below would turn it into a
  // restart at 0.
  if (normalizedTime == kKeepTime) {
    if (!same) rt_.time = 0.f;
  } else {
    float len = s->clip ? s->clip->length : 0.f;
    // Turns clip lengths into seconds: 0.5 on a 2 s clip gives 1 s. Negative values start at 0,
    // and so does a state without a clip.
    rt_.time = std::max(0.f, normalizedTime) * len;
  }
  // No valid index equals -1, so the next Resolve drops the previous state's targets. Replaying
  // the same state keeps them.
  if (!same) rt_.resolvedFor = -1;
  rt_.state = index;
  rt_.dirty = true;
}

const AnimatorState* Animator::currentState() const {
  // Covers both "no state yet" (-1) and a `states` list that has shrunk below the stored index.
  if (rt_.state < 0 || rt_.state >= static_cast<int>(states.size())) return nullptr;
  return &states[rt_.state];
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  const AnimatorState* s = currentState();
  return s ? s->name : none;
}

bool Animator::IsInState(std::string_view n) const {
  const AnimatorState* s = currentState();
  return s && NameMatches(s->name, n);
}

float Animator::normalizedTime() const {
  const AnimatorState* s = currentState();
  if (!s || !s->clip) return 0.f;
  // The floor avoids dividing by zero for an empty clip. 5 s into a looping 2 s clip gives 2.5.
  return rt_.time / std::max(s->clip->length, 1e-3f);
}

bool Animator::isFinished() const {
  const AnimatorState* s = currentState();
  return s && s->clip && !s->clip->loop && rt_.time >= s->clip->length;
}

void Animator::Resolve() {
  const AnimatorState* s = currentState();
  if (!s || !s->clip) {
    rt_.targets.clear();
    rt_.colours.clear();
    rt_.resolvedFor = rt_.state;
    return;
  }
  const auto& tracks = s->clip->tracks;
  bool fresh = rt_.resolvedFor != rt_.state || rt_.targets.size() != tracks.size();
  if (fresh) {
    rt_.targets.assign(tracks.size(), Ref<GameObject>());
    // Kept the same size as `targets`, because SampleNow indexes both with the track number.
    rt_.colours.assign(tracks.size(), ColorBindings::Target());
  }
  for (size_t i = 0; i < tracks.size(); ++i) {
    // Look again for targets that are missing (not made yet, or destroyed since).
    if (rt_.targets[i]) continue;
    if (tracks[i].path.empty()) {
      // A path that isn't found leaves its entry null: SampleNow skips that track, and each later
      // sample searches again.
      rt_.targets[i] = &gameObject();
    } else if (Transform* t = transform().Find(tracks[i].path)) {
      rt_.targets[i] = &t->gameObject();
    }
  }
  rt_.resolvedFor = rt_.state;
}

void Animator::SampleNow() {
  const AnimatorState* s = currentState();
  if (!s || !s->clip) return;
  Resolve();
  float t = s->clip->ClipTime(rt_.time);
  const auto& tracks = s->clip->tracks;
  for (size_t i = 0; i < tracks.size() && i < rt_.targets.size(); ++i)
    if (GameObject* target = rt_.targets[i].get())
      AnimationClip::SampleTrack(tracks[i], *target, t, &rt_.colours[i]);
  rt_.dirty = false;
}

void Animator::Advance(float deltaTime) {
  const AnimatorState* s = currentState();
  if (!s) return;
  rt_.time += deltaTime * speed * s->speed;
  // A negative speed runs back to the start and holds there, even for a looping clip.
  if (rt_.time < 0.f) rt_.time = 0.f;
  // Stopping exactly at the length is what lets isFinished turn true. Looping time grows on, and
  // ClipTime wraps it when sampling.
  if (s->clip && !s->clip->loop) rt_.time = std::min(rt_.time, s->clip->length);
  SampleNow();
}

void Animator::OnEnable() {
  // A state chosen before enabling, or kept from before a disable, goes on instead of being
  // replaced by the default.
  if (rt_.state < 0 && !defaultState.empty()) Play(defaultState, -1, 0.f);
}

void Animator::Update() {
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                         : Time::deltaTime());
}

const ReceiverTable& Animator::receivers() const {
  // Built on the first call and shared by all animators. A "Play" message goes to PlayFromStart,
  // so it restarts a state that is already playing.
  static const ReceiverTable table =
      ReceiverTable::Of<Animator>({{"Play", &Animator::PlayFromStart}});
  return table;
}

}  // namespace engine
