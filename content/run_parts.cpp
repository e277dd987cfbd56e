// The building blocks of the run's scene content (see run_parts.h).
#include "content/run_parts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "content/kit_art.h"
#include "engine/anim/animator.h"
#include "engine/audio/synth.h"
#include "engine/core/resources.h"
#include "engine/render/mesh_renderer.h"

namespace content::run {

// ----- Pictures and meshes -----

// A white anti-aliased disc (optionally a ring), painted when first drawn.
ui::SpriteRef CircleSprite(const char* name, float innerRatio) {
  auto s = std::make_shared<ui::Sprite>();
  s->name = name;
  s->width = s->height = 64;
  s->paint = [innerRatio] {
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - 32.f) / 32.f;
        const float dy = (static_cast<float>(y) + 0.5f - 32.f) / 32.f;
        const float r = std::sqrt(dx * dx + dy * dy);
        float a = engine::Clamp01((1.f - r) * 32.f);
        if (innerRatio > 0.f) a = std::min(a, engine::Clamp01((r - innerRatio) * 32.f));
        uint8_t* p = &rgba[static_cast<size_t>((y * 64 + x) * 4)];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(a * 255.f);
      }
    return rgba;
  };
  return s;
}

const ui::SpriteRef& Disc() {
  static ui::SpriteRef s = CircleSprite("run_disc");
  return s;
}

namespace {

// A white sprite whose alpha is `coverage(x, y)` at each pixel centre (y up, in pixels),
// painted when first drawn.
template <class Coverage>
ui::SpriteRef PaintedSprite(const char* name, int w, int h, Coverage coverage) {
  auto s = std::make_shared<ui::Sprite>();
  s->name = name;
  s->width = w;
  s->height = h;
  s->paint = [w, h, coverage] {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Sprite rows run bottom to top, as y does.
        const float a = engine::Clamp01(
            coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(std::lround(a * 255.f));
      }
    return rgba;
  };
  return s;
}

// Signed distance (pixels, negative inside) to a rounded rectangle.
float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float qx = std::fabs(x - cx) - ((x1 - x0) * 0.5f - r);
  const float qy = std::fabs(y - cy) - ((y1 - y0) * 0.5f - r);
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Signed distance to a convex polygon given counter-clockwise (exact inside, a close bound
// outside, which is all the anti-aliased edge needs).
float PolygonDistance(float x, float y, std::initializer_list<Vec2> points) {
  float d = -1e9f;
  const Vec2* prev = points.end() - 1;
  for (const Vec2& p : points) {
    const Vec2 e = p - *prev;
    const float len = std::sqrt(e.x * e.x + e.y * e.y);
    // Outward normal of a counter-clockwise edge.
    d = std::max(d, ((x - prev->x) * e.y - (y - prev->y) * e.x) / len);
    prev = &p;
  }
  return d;
}

}  // namespace

const ui::SpriteRef& VideoIcon() {
  static ui::SpriteRef s = PaintedSprite("run_video_icon", 96, 64, [](float x, float y) {
    const float body = RoundRectDistance(x, y, 3.f, 6.f, 68.f, 58.f, 11.f);
    const float lens = PolygonDistance(x, y, {{70.f, 26.f}, {93.f, 12.f}, {93.f, 52.f}, {70.f, 38.f}});
    const float play = PolygonDistance(x, y, {{25.f, 17.f}, {50.f, 32.f}, {25.f, 47.f}});
    const float shape = std::min(std::max(body, -play), lens);
    return 0.5f - shape;
  });
  return s;
}

const ui::SpriteRef& HandIcon() {
  static ui::SpriteRef s = PaintedSprite("run_hand_icon", 96, 128, [](float x, float y) {
    const float finger = RoundRectDistance(x, y, 30.f, 48.f, 50.f, 124.f, 10.f);
    const float palm = RoundRectDistance(x, y, 22.f, 4.f, 82.f, 74.f, 18.f);
    // The folded fingers' knuckles along the top of the palm, and the thumb at its left.
    const float knuckles = RoundRectDistance(x, y, 48.f, 50.f, 84.f, 84.f, 10.f);
    const float thumb = PolygonDistance(x, y, {{6.f, 52.f}, {18.f, 40.f}, {34.f, 52.f}, {24.f, 64.f}});
    return 0.5f - std::min({finger, palm, knuckles, thumb});
  });
  return s;
}

const ui::SpriteRef& ArrowIcon() {
  static ui::SpriteRef s = PaintedSprite("run_arrow_icon", 48, 64, [](float x, float y) {
    return 0.5f - PolygonDistance(x, y, {{6.f, 4.f}, {44.f, 32.f}, {6.f, 60.f}});
  });
  return s;
}

const ui::SpriteRef& CoinIcon() {
  static ui::SpriteRef s = PaintedSprite("run_coin_icon", 64, 64, [](float x, float y) {
    const float r = std::sqrt((x - 32.f) * (x - 32.f) + (y - 32.f) * (y - 32.f));
    // A rim, a thin clear groove and the face: reads as a coin even when tinted flat gold.
    const float rim = std::max(r - 31.f, 26.f - r);
    const float face = r - 23.f;
    return 0.5f - std::min(rim, face);
  });
  return s;
}

const ui::SpriteRef& VerticalShade() {
  static ui::SpriteRef s = PaintedSprite("run_vertical_shade", 4, 128, [](float, float y) {
    const float t = 1.f - y / 128.f;  // 0 at the top, 1 at the bottom
    return t * t * (3.f - 2.f * t);
  });
  return s;
}

// A flat disc in the xz plane facing up, radius 1.
engine::MeshPtr DiscMesh() {
  static engine::MeshPtr mesh = [] {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "splash_disc";
    const int n = 16;
    m->positions.push_back({0, 0, 0});
    m->normals.push_back({0, 1, 0});
    m->uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i <= n; ++i) {
      const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(i) / n;
      // A ragged edge reads as a splash rather than a coin.
      const float r = (i % 2 == 0) ? 1.f : 0.78f;
      m->positions.push_back({std::cos(a) * r, 0, std::sin(a) * r});
      m->normals.push_back({0, 1, 0});
      m->uvs.push_back({0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    }
    for (uint32_t i = 1; i <= static_cast<uint32_t>(n); ++i)
      m->indices.insert(m->indices.end(), {0, i + 1, i});
    m->RecalculateBounds();
    return m;
  }();
  return mesh;
}

// An axis-aligned box of the given half size.
engine::MeshPtr BoxMesh(const char* name, Vec3 h) {
  auto m = std::make_shared<engine::Mesh>();
  m->name = name;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (int sgn = -1; sgn <= 1; sgn += 2) {
      const Vec3 n = axes[a] * static_cast<float>(sgn);
      const Vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      const uint32_t base = static_cast<uint32_t>(m->positions.size());
      for (int k = 0; k < 4; ++k) {
        const float su = (k == 1 || k == 2) ? 1.f : -1.f, sv = (k >= 2) ? 1.f : -1.f;
        m->positions.push_back((n + u * su + v * sv) * h);
        m->normals.push_back(n);
        m->uvs.push_back({su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
      }
      if (sgn > 0)
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      else
        m->indices.insert(m->indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
  m->RecalculateBounds();
  return m;
}

engine::MaterialPtr Mat(const char* name, Color c, const char* shader) {
  auto m = std::make_shared<engine::Material>(name, shader);
  m->SetColor(c);
  return m;
}

GameObject* MeshObject(const std::string& name, engine::Transform* parent, engine::MeshPtr mesh,
                       engine::MaterialPtr material) {
  GameObject* o = GameObject::Create(name, parent);
  o->AddComponent<engine::MeshFilter>([&](engine::MeshFilter& f) { f.mesh = std::move(mesh); });
  o->AddComponent<engine::MeshRenderer>(
      [&](engine::MeshRenderer& r) { r.SetSharedMaterial(std::move(material)); });
  return o;
}

// ----- Sounds -----

engine::AudioSource* Sound(GameObject* on, engine::AudioClipPtr clip, float volume) {
  return on->AddComponent<engine::AudioSource>([&](engine::AudioSource& s) {
    s.clip = std::move(clip);
    s.playOnAwake = false;
    s.volume = volume;
  });
}

// Each sound is one clip per process (mixed when a device first plays it), shared by every scene
// load, so a reload neither synthesises nor uploads it again.
engine::AudioClipPtr BounceClip() {
  static const engine::AudioClipPtr clip = engine::MakeTone(
      "bounce",
      {engine::Waveform::Sine, 180.f, 70.f, 0.12f, 0.7f, {0.002f, 0.05f, 0.3f, 0.05f}});
  return clip;
}
engine::AudioClipPtr PassClip() {
  static const engine::AudioClipPtr clip = [] {
    engine::SynthBuilder b;
    b.Add({engine::Waveform::Triangle, 880.f, 0.f, 0.12f, 0.45f, {0.002f, 0.04f, 0.4f, 0.06f}});
    b.Add({engine::Waveform::Sine, 1320.f, 0.f, 0.10f, 0.25f, {0.002f, 0.03f, 0.3f, 0.05f}},
          0.02f);
    return b.Build("pass");
  }();
  return clip;
}
engine::AudioClipPtr FailClip() {
  static const engine::AudioClipPtr clip = [] {
    engine::SynthBuilder b;
    b.Add({engine::Waveform::Saw, 160.f, 60.f, 0.45f, 0.45f, {0.005f, 0.1f, 0.6f, 0.15f}});
    b.Add({engine::Waveform::Square, 110.f, 45.f, 0.45f, 0.2f, {0.005f, 0.1f, 0.6f, 0.15f}});
    return b.Build("fail");
  }();
  return clip;
}
engine::AudioClipPtr ClickClip() {
  static const engine::AudioClipPtr clip = engine::MakeTone(
      "click",
      {engine::Waveform::Square, 1400.f, 900.f, 0.04f, 0.25f, {0.001f, 0.015f, 0.2f, 0.02f}});
  return clip;
}
engine::AudioClipPtr PrizeClip() {
  static const engine::AudioClipPtr clip = [] {
    engine::SynthBuilder b;
    const engine::Tone voice{engine::Waveform::Triangle,  0.f, 0.f, 0.f, 0.4f,
                             {0.005f, 0.05f, 0.6f, 0.08f}};
    b.AddMelody({{engine::NoteFrequency(3), 0.5f},
                 {engine::NoteFrequency(7), 0.5f},
                 {engine::NoteFrequency(10), 0.5f},
                 {engine::NoteFrequency(15), 1.5f}},
                240.f, voice);
    return b.Build("prize");
  }();
  return clip;
}

// ----- Effects -----

engine::ParticleSystem* Burst(GameObject* on, Color a, Color b, int count, float speed, float size,
                              float life) {
  return on->AddComponent<engine::ParticleSystem>([&](engine::ParticleSystem& ps) {
    ps.duration = life;
    ps.looping = false;
    ps.playOnAwake = false;
    ps.startLifetime = {life * 0.6f, life};
    ps.startSpeed = {speed * 0.5f, speed};
    ps.startSize = {size * 0.6f, size};
    ps.startColor = a;
    ps.startColor2 = b;
    ps.gravityModifier = 0.3f;
    ps.simulationSpace = engine::ParticleSimulationSpace::World;
    ps.maxParticles = count;
    ps.rateOverTime = 0.f;
    ps.bursts = {{0.f, count}};
    ps.shape = engine::ParticleShape::Sphere;
    ps.radius = 0.5f;
    ps.colorOverLifetimeEnd = {1, 1, 1, 0};
  });
}

engine::ParticleSystem* Flame(GameObject* on, Color a, Color b) {
  return on->AddComponent<engine::ParticleSystem>([&](engine::ParticleSystem& ps) {
    ps.duration = 1.f;
    ps.looping = true;
    ps.playOnAwake = true;
    ps.startLifetime = {0.25f, 0.45f};
    ps.startSpeed = {4.f, 9.f};
    ps.startSize = {0.8f, 1.6f};
    ps.startColor = a;
    ps.startColor2 = b;
    ps.simulationSpace = engine::ParticleSimulationSpace::World;
    ps.maxParticles = 60;
    ps.rateOverTime = 80.f;
    ps.shape = engine::ParticleShape::Sphere;
    ps.radius = 0.9f;
    ps.colorOverLifetimeEnd = {1, 1, 1, 0};
  });
}

// ----- UI building -----

ui::Text* AddText(GameObject* o, const std::string& text, int size, Color c, ui::TextAnchor align) {
  ui::Text* t = blocks::AddBoldText(o, text, size, c, align);
  // A light label gets a dark outline a few units wide, so it reads over the white column, the
  // rings and each level's background. A dark label sits on a light shape of its own (a level
  // disc, a gold button): a dark border would only thicken its strokes into a blot.
  const float lightness = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  if (lightness > 0.5f) blocks::AddOutline(o, Color{0.06f, 0.07f, 0.1f, 0.95f}, {3.f, -3.f});
  return t;
}

// A text on a full-size child of `o`.
ui::Text* Label(GameObject* o, const std::string& text, int size, Color c) {
  return AddText(Fill(o->name() + "Label", o), text, size, c);
}

ui::Button* AddButton(GameObject* o, engine::Component* target, const char* operation) {
  auto* b = o->AddComponent<ui::Button>();
  if (target) b->onClick.AddPersistentListener(target, operation);
  return b;
}

GameObject* RoundButton(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                        float size, Color c, const std::string& label, int fontSize,
                        engine::Component* target, const char* operation) {
  GameObject* o = Node(name, parent, anchor, anchor, pos, {size, size});
  AddImage(o, c, Disc(), true);
  AddButton(o, target, operation);
  if (!label.empty()) Label(o, label, fontSize);
  return o;
}

GameObject* WideButton(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                       Vec2 size, Color c, const std::string& label, int fontSize,
                       engine::Component* target, const char* operation) {
  GameObject* o = Node(name, parent, anchor, anchor, pos, size);
  AddImage(o, c, KitPill(), true);
  AddButton(o, target, operation);
  if (!label.empty()) Label(o, label, fontSize);
  return o;
}

// Animation clips.
engine::AnimationClipPtr ScalePulse(const char* name, float length, std::vector<float> times,
                                    std::vector<Vec3> scales, bool loop, std::string path) {
  auto c = std::make_shared<engine::AnimationClip>(name, length, loop);
  c->AddVectorTrack(engine::AnimatedProperty::LocalScale, times, scales, std::move(path));
  return c;
}

}  // namespace content::run
