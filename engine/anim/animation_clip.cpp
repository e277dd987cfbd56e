// Sampling clips onto objects, and the colour bindings that colour tracks write through.
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {
struct Binding {
  std::type_index key;
  ColorBindings::Getter get;
  ColorBindings::Setter set;
};

// The UI graphics (images, texts) and the renderers are bound from the start; other modules add
// their own types.
std::vector<Binding>& BindingList() {
  static std::vector<Binding> list = [] {
    std::vector<Binding> l;
    l.push_back({typeid(ui::Graphic),
                 [](GameObject& o, Color& out) {
                   auto* g = o.GetComponent<ui::Graphic>();
                   if (g) out = g->color;
                   return g != nullptr;
                 },
                 [](GameObject& o, const Color& c) {
                   auto* g = o.GetComponent<ui::Graphic>();
                   if (g) g->color = c;
                   return g != nullptr;
                 }});
    l.push_back({typeid(SpriteRenderer),
                 [](GameObject& o, Color& out) {
                   auto* s = o.GetComponent<SpriteRenderer>();
                   if (s) out = s->color;
                   return s != nullptr;
                 },
                 [](GameObject& o, const Color& c) {
                   auto* s = o.GetComponent<SpriteRenderer>();
                   if (s) s->color = c;
                   return s != nullptr;
                 }});
    l.push_back({typeid(MeshRenderer),
                 [](GameObject& o, Color& out) {
                   auto* r = o.GetComponent<MeshRenderer>();
                   if (!r || !r->sharedMaterial()) return false;
                   out = r->sharedMaterial()->color();
                   return true;
                 },
                 [](GameObject& o, const Color& c) {
                   auto* r = o.GetComponent<MeshRenderer>();
                   if (!r || !r->sharedMaterial()) return false;
                   // Animate this renderer's own copy, not the material it shares with others.
                   r->material()->SetColor(c);
                   return true;
                 }});
    return l;
  }();
  return list;
}

AnimationTrack& FillLinear(AnimationTrack& track, const std::vector<float>& times, int channels,
                           const std::function<float(size_t, int)>& value, size_t count) {
  size_t n = std::min(times.size(), count);
  for (int c = 0; c < channels; ++c) {
    AnimationCurve& curve = track.curves[c];
    for (size_t i = 0; i < n; ++i) curve.AddKey(times[i], value(i, c));
    curve.SmoothTangentsLinear();
  }
  return track;
}
}  // namespace

void ColorBindings::Add(std::type_index key, Getter get, Setter set) {
  auto& list = BindingList();
  for (auto& b : list)
    if (b.key == key) {
      b.get = std::move(get);
      b.set = std::move(set);
      return;
    }
  // Bindings added later are tried first: a module's own widget types win over the defaults.
  list.insert(list.begin(), Binding{key, std::move(get), std::move(set)});
}

bool ColorBindings::Get(GameObject& object, Color& out) {
  for (auto& b : BindingList())
    if (b.get(object, out)) return true;
  return false;
}

bool ColorBindings::Set(GameObject& object, const Color& c) {
  for (auto& b : BindingList())
    if (b.set(object, c)) return true;
  return false;
}

AnimationClip::AnimationClip(std::string name_, float length_, bool loop_)
    : name(std::move(name_)), length(length_), loop(loop_) {}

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
  float len = std::max(length, 1e-3f);
  if (loop) {
    float t = std::fmod(elapsed, len);
    return t < 0.f ? t + len : t;
  }
  return std::clamp(elapsed, 0.f, len);
}

void AnimationClip::SampleTrack(const AnimationTrack& track, GameObject& target, float t) {
  const auto& cv = track.curves;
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
      if (!ColorBindings::Get(target, c)) break;
      float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
      for (int i = 0; i < 4; ++i)
        if (!cv[i].empty()) *ch[i] = cv[i].Evaluate(t);
      ColorBindings::Set(target, c);
      break;
    }
    case AnimatedProperty::Alpha: {
      Color c;
      if (cv[0].empty() || !ColorBindings::Get(target, c)) break;
      c.a = cv[0].Evaluate(t);
      ColorBindings::Set(target, c);
      break;
    }
    case AnimatedProperty::Active: {
      if (cv[0].empty()) break;
      bool on = cv[0].Evaluate(t) > 0.5f;
      if (target.activeSelf() != on) target.SetActive(on);
      break;
    }
  }
}

void AnimationClip::Sample(GameObject& root, float time) const {
  float t = ClipTime(time);
  for (const AnimationTrack& track : tracks) {
    GameObject* target = &root;
    if (!track.path.empty()) {
      Transform* found = root.transform().Find(track.path);
      if (!found) continue;
      target = &found->gameObject();
    }
    SampleTrack(track, *target, t);
  }
}

}  // namespace engine
