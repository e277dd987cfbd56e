// Sampling clips onto objects, and the colour bindings that colour tracks write through.
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {
// Samples animation curves onto game objects, and keeps one process-wide list of ways to find,
// read and write a component's colour. Sample maps elapsed time into the clip, resolves a track's
// path to an object and passes both to SampleTrack, which writes the transform, colour or active
// state. Colour and alpha go through ColorBindings: Search takes the first listed component that
// yields a colour and records it in a Target, which later Get and Set calls reuse while the
// object's and the list's stamps still match. The vector, colour and alpha track helpers add a
// track and fill its curves through FillLinear.
struct Binding {
  std::type_index key;
  ColorBindings::Finder find;
  ColorBindings::Getter get;
  ColorBindings::Setter set;
};

// The order of the list is the search priority, and a Target remembers its binding by index, so an
// insertion makes remembered indices stale. The stamp is how that is noticed.
struct BindingList {
  std::vector<Binding> list;
  uint64_t stamp = 0;  // grows with every change of the list
};

// The UI graphics (images, texts) and the renderers are bound from the start; other modules add
// their own types.
BindingList& Bindings() {
  // Built on the first call, so a module may add its types even from a static initialiser. The
  // push order below makes a Graphic win over a SpriteRenderer, and that over a MeshRenderer, on
  // an object with several.
  static BindingList bindings = [] {
    BindingList b;
    auto& l = b.list;
    l.push_back({typeid(ui::Graphic),
                 [](GameObject& o) -> Component* { return o.GetComponent<ui::Graphic>(); },
                 [](Component& c, Color& out) {
                   out = static_cast<ui::Graphic&>(c).color;
                   return true;
                 },
                 [](Component& c, const Color& color) {
                   static_cast<ui::Graphic&>(c).color = color;
                   return true;
                 }});
    l.push_back({typeid(SpriteRenderer),
                 [](GameObject& o) -> Component* { return o.GetComponent<SpriteRenderer>(); },
                 [](Component& c, Color& out) {
                   out = static_cast<SpriteRenderer&>(c).color;
                   return true;
                 },
                 [](Component& c, const Color& color) {
                   static_cast<SpriteRenderer&>(c).color = color;
                   return true;
                 }});
    l.push_back({typeid(MeshRenderer),
                 [](GameObject& o) -> Component* { return o.GetComponent<MeshRenderer>(); },
                 [](Component& c, Color& out) {
                   auto& r = static_cast<MeshRenderer&>(c);
                   // False means "no colour here" and lets Search go on to the next binding.
                   if (!r.sharedMaterial()) return false;
                   out = r.sharedMaterial()->color();
                   return true;
                 },
                 [](Component& c, const Color& color) {
                   auto& r = static_cast<MeshRenderer&>(c);
                   if (!r.sharedMaterial()) return false;
                   // Animate this renderer's own copy, not the material it shares with others.
                   r.material()->SetColor(color);
                   return true;
                 }});
    return b;
  }();
  return bindings;
}

// Keys the first `channels` curves, with value(i, c) giving key i of channel c. Tangents are set
// only once a curve has its keys, since they depend on the neighbours.
AnimationTrack& FillLinear(AnimationTrack& track, const std::vector<float>& times, int channels,
                           const std::function<float(size_t, int)>& value, size_t count) {
  // The shorter list decides: three times with two values give two keys, so `value` is not asked
  // for an index past the end.
  size_t n = std::min(times.size(), count);
  for (int c = 0; c < channels; ++c) {
    AnimationCurve& curve = track.curves[c];
    for (size_t i = 0; i < n; ++i) curve.AddKey(times[i], value(i, c));
    curve.SmoothTangentsLinear();
  }
  return track;
}
}  // namespace

void ColorBindings::Add(std::type_index key, Finder find, Getter get, Setter set) {
  auto& bindings = Bindings();
  // Raised for a replacement too: the new finder may pick another component, so remembered targets
  // must be searched again.
  ++bindings.stamp;
  for (auto& b : bindings.list)
    if (b.key == key) {
      b.find = find;
      b.get = std::move(get);
      b.set = std::move(set);
      return;
    }
  // Bindings added later are tried first: a module's own widget types win over the defaults.
  bindings.list.insert(bindings.list.begin(),
                       Binding{key, find, std::move(get), std::move(set)});
}

// Fills `target` with the first component whose getter succeeds. With `out` the colour is read in
// the same pass; without it the getter still runs, as the test of whether the component has a
// colour. On failure the component stays null and nothing is kept, so the next call searches
// again.
bool ColorBindings::Search(GameObject& object, Target& target, Color* out) {
  const auto& bindings = Bindings();
  target.component = nullptr;
  target.object = &object;
  target.objectStamp = object.componentStamp();
  target.bindingsStamp = bindings.stamp;
  target.kept = false;
  // A binding whose component is there but has no colour to give (a renderer without a
  // material) may have one later; a search that passed such a one is not kept.
  bool passedOne = false;
  for (size_t i = 0; i < bindings.list.size(); ++i) {
    const Binding& b = bindings.list[i];
    Component* c = b.find(object);
    if (!c) continue;
    Color colour;
    if (!b.get(*c, out ? *out : colour)) {
      passedOne = true;
      continue;
    }
    target.component = c;
    target.binding = i;
    target.kept = !passedOne;
    return true;
  }
  return false;
}

// Returns the remembered component, or null when a new search is needed: another object, a changed
// component stamp or a changed binding list. Callers may index the list with target.binding only
// after this or Search has succeeded.
Component* ColorBindings::Kept(const GameObject& object, const Target& target) {
  if (!target.kept || target.object != &object ||
      target.objectStamp != object.componentStamp() || target.bindingsStamp != Bindings().stamp)
    return nullptr;
  return target.component.get();
}

// A kept component can stop giving a colour, for instance when its material is removed; the full
// search then gets a chance to find another.
bool ColorBindings::Get(GameObject& object, Target& target, Color& out) {
  const auto& list = Bindings().list;
  if (Component* kept = Kept(object, target))
    if (list[target.binding].get(*kept, out)) return true;
  return Search(object, target, &out);
}

bool ColorBindings::Set(GameObject& object, Target& target, const Color& c) {
  const auto& list = Bindings().list;
  if (Component* kept = Kept(object, target))
    if (list[target.binding].set(*kept, c)) return true;
  if (!Search(object, target, nullptr)) return false;
  // Search has just set the index and component, so both belong to the current list.
  return list[target.binding].set(*target.component.get(), c);
}

bool ColorBindings::Get(GameObject& object, Color& out) {
  Target fresh;
  return Search(object, fresh, &out);
}

bool ColorBindings::Set(GameObject& object, const Color& c) {
  Target fresh;
  return Set(object, fresh, c);
}

AnimationClip::AnimationClip(std::string name_, float length_, bool loop_)
    : name(std::move(name_)), length(length_), loop(loop_) {}

// The reference points into `tracks`; fill the track before adding another one.
AnimationTrack& AnimationClip::AddTrack(AnimatedProperty property, std::string path) {
  tracks.push_back(AnimationTrack{std::move(path), property, {}});
  return tracks.back();
}

AnimationTrack& AnimationClip::AddVectorTrack(AnimatedProperty property,
                                              const std::vector<float>& times,
                                              const std::vector<Vec3>& values, std::string path) {
  return FillLinear(
      AddTrack(property, std::move(path)), times, 3, [&](size_t i, int c) { return values[i][c]; },
      values.size());
}

AnimationTrack& AnimationClip::AddColorTrack(const std::vector<float>& times,
                                             const std::vector<Color>& values, std::string path) {
  return FillLinear(
      AddTrack(AnimatedProperty::Color, std::move(path)), times, 4,
      [&](size_t i, int c) {
        const Color& v = values[i];
        return c == 0 ? v.r : c == 1 ? v.g : c == 2 ? v.b : v.a;
      },
      values.size());
}

AnimationTrack& AnimationClip::AddAlphaTrack(const std::vector<float>& times,
                                             const std::vector<float>& values, std::string path) {
  return FillLinear(
      AddTrack(AnimatedProperty::Alpha, std::move(path)), times, 1,
      [&](size_t i, int) { return values[i]; }, values.size());
}

float AnimationClip::ClipTime(float elapsed) const {
  // The minimum length keeps fmod from dividing by zero on a clip of length 0.
  float len = std::max(length, 1e-3f);
  if (loop) {
    // fmod keeps the sign of `elapsed`. With length 2, 5 gives 1, exactly 2 wraps to 0, and -0.5
    // stays -0.5 until the length is added, giving 1.5.
    float t = std::fmod(elapsed, len);
    return t < 0.f ? t + len : t;
  }
  return std::clamp(elapsed, 0.f, len);
}

// Writes one track at clip time `t`; the caller has already wrapped or clamped it. A caller that
// passes `colour` across calls saves the component search; with null a temporary target serves
// this call only.
void AnimationClip::SampleTrack(const AnimationTrack& track, GameObject& target, float t,
                                ColorBindings::Target* colour) {
  ColorBindings::Target fresh;
  ColorBindings::Target& found = colour ? *colour : fresh;
  const auto& cv = track.curves;
  // Starts from the current value, so a track that keys only y leaves x and z as they are.
  auto apply3 = [&](Vec3 v) {
    for (int c = 0; c < 3; ++c)
      if (!cv[c].empty()) v[c] = cv[c].Evaluate(t);
    return v;
  };
  Transform& tr = target.transform();
  switch (track.property) {
    case AnimatedProperty::LocalPosition:
      tr.SetLocalPosition(apply3(tr.localPosition()));
      break;
    case AnimatedProperty::LocalEulerAngles: {
      // Channels without a curve keep the current angles; with all three keyed the current
      // turn is not read at all, so no Euler decomposition creeps in.
      bool all = !cv[0].empty() && !cv[1].empty() && !cv[2].empty();
      Vec3 base = all ? Vec3(0.f) : tr.localEulerAngles();
      tr.SetLocalEulerAngles(apply3(base));
      break;
    }
    case AnimatedProperty::LocalScale:
      tr.SetLocalScale(apply3(tr.localScale()));
      break;
    case AnimatedProperty::Color: {
      Color c;
      // The current colour is read first because channels without a curve must be written back
      // unchanged. An object without a colour is skipped.
      if (!ColorBindings::Get(target, found, c)) break;
      float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
      for (int i = 0; i < 4; ++i)
        if (!cv[i].empty()) *ch[i] = cv[i].Evaluate(t);
      ColorBindings::Set(target, found, c);
      break;
    }
    case AnimatedProperty::Alpha: {
      Color c;
      if (cv[0].empty() || !ColorBindings::Get(target, found, c)) break;
      c.a = cv[0].Evaluate(t);
      ColorBindings::Set(target, found, c);
      break;
    }
    case AnimatedProperty::Active: {
      if (cv[0].empty()) break;
      // Exactly 0.5 counts as off.
      bool on = cv[0].Evaluate(t) > 0.5f;
      // Calls SetActive only on a change, not on every sample.
      if (target.activeSelf() != on) target.SetActive(on);
      break;
    }
  }
}

// Tracks apply in list order, so a later one wins on the same property, and an alpha track after a
// colour track changes only the alpha of the colour just written.
void AnimationClip::Sample(GameObject& root, float time) const {
  float t = ClipTime(time);
  for (const AnimationTrack& track : tracks) {
    GameObject* target = &root;
    if (!track.path.empty()) {
      Transform* found = root.transform().Find(track.path);
      // A path that matches no child skips that track; the rest still play.
      if (!found) continue;
      target = &found->gameObject();
    }
    SampleTrack(track, *target, t);
  }
}

}  // namespace engine
