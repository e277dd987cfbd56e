// The run's scene content: the menu canvas (labels, progress bar, start, restart, win and revive
// screens, settings group, shop, wheel of fortune), the decorations with their prices, the
// effects, the synthesised sounds, the ball's squash animation and the run's templates.
#include <cmath>
#include <numbers>

#include "content/content.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/mesh.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/menu.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace ui = engine::ui;

// ----- Pictures and meshes -----

// A white anti-aliased disc (optionally a ring) as sprite pixels.
ui::SpriteRef CircleSprite(const char* name, float innerRatio = 0.f) {
  auto s = std::make_shared<ui::Sprite>();
  s->name = name;
  s->width = s->height = 64;
  s->rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - 32.f) / 32.f;
      const float dy = (static_cast<float>(y) + 0.5f - 32.f) / 32.f;
      const float r = std::sqrt(dx * dx + dy * dy);
      float a = engine::Clamp01((1.f - r) * 32.f);
      if (innerRatio > 0.f) a = std::min(a, engine::Clamp01((r - innerRatio) * 32.f));
      uint8_t* p = &s->rgba[static_cast<size_t>((y * 64 + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(a * 255.f);
    }
  return s;
}

const ui::SpriteRef& Disc() {
  static ui::SpriteRef s = CircleSprite("run_disc");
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

engine::MaterialPtr Mat(const char* name, Color c, const char* shader = "Standard") {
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

engine::AudioSource* Sound(GameObject* on, engine::AudioClipPtr clip, float volume = 1.f) {
  return on->AddComponent<engine::AudioSource>([&](engine::AudioSource& s) {
    s.clip = std::move(clip);
    s.playOnAwake = false;
    s.volume = volume;
  });
}

engine::AudioClipPtr BounceClip() {
  engine::Tone t{engine::Waveform::Sine, 180.f, 70.f, 0.12f, 0.7f, {0.002f, 0.05f, 0.3f, 0.05f}};
  return engine::MakeTone("bounce", t);
}
engine::AudioClipPtr PassClip() {
  engine::SynthBuilder b;
  b.Add({engine::Waveform::Triangle, 880.f, 0.f, 0.12f, 0.45f, {0.002f, 0.04f, 0.4f, 0.06f}});
  b.Add({engine::Waveform::Sine, 1320.f, 0.f, 0.10f, 0.25f, {0.002f, 0.03f, 0.3f, 0.05f}}, 0.02f);
  return b.Build("pass");
}
engine::AudioClipPtr FailClip() {
  engine::SynthBuilder b;
  b.Add({engine::Waveform::Saw, 160.f, 60.f, 0.45f, 0.45f, {0.005f, 0.1f, 0.6f, 0.15f}});
  b.Add({engine::Waveform::Square, 110.f, 45.f, 0.45f, 0.2f, {0.005f, 0.1f, 0.6f, 0.15f}});
  return b.Build("fail");
}
engine::AudioClipPtr ClickClip() {
  engine::Tone t{engine::Waveform::Square,     1400.f, 900.f, 0.04f, 0.25f,
                 {0.001f, 0.015f, 0.2f, 0.02f}};
  return engine::MakeTone("click", t);
}
engine::AudioClipPtr PrizeClip() {
  engine::SynthBuilder b;
  const engine::Tone voice{engine::Waveform::Triangle,  0.f, 0.f, 0.f, 0.4f,
                           {0.005f, 0.05f, 0.6f, 0.08f}};
  b.AddMelody({{engine::NoteFrequency(3), 0.5f},
               {engine::NoteFrequency(7), 0.5f},
               {engine::NoteFrequency(10), 0.5f},
               {engine::NoteFrequency(15), 1.5f}},
              240.f, voice);
  return b.Build("prize");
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

ui::RectTransform* Rect(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size,
                        Vec2 pivot = {0.5f, 0.5f}) {
  ui::RectTransform* r = ui::EnsureRect(o);
  r->SetAnchors(anchorMin, anchorMax);
  r->SetPivot(pivot);
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(pos);
  return r;
}

GameObject* Panel(const std::string& name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos,
                  Vec2 size) {
  GameObject* o = GameObject::Create(name, &parent->transform());
  o->SetLayer(engine::kUILayer);
  Rect(o, aMin, aMax, pos, size);
  return o;
}

ui::Image* AddImage(GameObject* o, Color c, ui::SpriteRef sprite = nullptr, bool hit = true) {
  return o->AddComponent<ui::Image>([&](ui::Image& i) {
    i.color = c;
    i.sprite = std::move(sprite);
    i.raycastTarget = hit;
  });
}

ui::Text* AddText(GameObject* o, const std::string& text, int size, Color c = {1, 1, 1, 1},
                  ui::TextAnchor align = ui::TextAnchor::MiddleCenter) {
  auto* t = o->AddComponent<ui::Text>([&](ui::Text& t) {
    t.text = text;
    t.fontSize = size;
    t.color = c;
    t.alignment = align;
    t.fontStyle = ui::FontStyle::Bold;
    t.horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    t.verticalOverflow = ui::VerticalWrapMode::Overflow;
    t.raycastTarget = false;
  });
  o->AddComponent<ui::Outline>();
  return t;
}

// A text on a full-size child of `o`.
ui::Text* Label(GameObject* o, const std::string& text, int size, Color c = {1, 1, 1, 1}) {
  GameObject* l = Panel(o->name() + "Label", o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  return AddText(l, text, size, c);
}

ui::Button* AddButton(GameObject* o, engine::Component* target, const char* operation,
                      engine::AudioSource* clickSound) {
  auto* b = o->AddComponent<ui::Button>();
  if (target) b->onClick.AddPersistentListener(target, operation);
  (void)clickSound;
  return b;
}

GameObject* RoundButton(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                        float size, Color c, const std::string& label, int fontSize,
                        engine::Component* target, const char* operation) {
  GameObject* o = Panel(name, parent, anchor, anchor, pos, {size, size});
  AddImage(o, c, Disc());
  AddButton(o, target, operation, nullptr);
  if (!label.empty()) Label(o, label, fontSize);
  return o;
}

GameObject* WideButton(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                       Vec2 size, Color c, const std::string& label, int fontSize,
                       engine::Component* target, const char* operation) {
  GameObject* o = Panel(name, parent, anchor, anchor, pos, size);
  AddImage(o, c);
  AddButton(o, target, operation, nullptr);
  if (!label.empty()) Label(o, label, fontSize);
  return o;
}

// Animation clips.
engine::AnimationClipPtr ScalePulse(const char* name, float length, std::vector<float> times,
                                    std::vector<Vec3> scales, bool loop = false,
                                    std::string path = "") {
  auto c = std::make_shared<engine::AnimationClip>(name, length, loop);
  c->AddVectorTrack(engine::AnimatedProperty::LocalScale, times, scales, std::move(path));
  return c;
}

const Color kWhite{1, 1, 1, 1};
const Color kDim{0.f, 0.f, 0.f, 0.55f};
const Color kBall = Color::Hex(0xFF7F50);
const Color kGold = Color::Hex(0xFDCB6E);
const Color kTeal = Color::Hex(0x3FC1C9);
const Color kPink = Color::Hex(0xFD79A8);
const Color kDark = Color::Hex(0x2D3436);

// ----- Templates -----

GameObject* PlusTemplate(const char* name, const std::string& text, int fontSize, Color c,
                         Vec2 pos) {
  GameObject* root = GameObject::CreateTemplate(name);
  root->SetLayer(engine::kUILayer);
  Rect(root, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {400, 140});
  GameObject* label = Panel("Text", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddText(label, text, fontSize, c);
  // Floats up and fades over 0.9 s.
  auto clip = std::make_shared<engine::AnimationClip>("plus", 0.9f, false);
  clip->AddVectorTrack(engine::AnimatedProperty::LocalPosition, {0.f, 0.9f},
                       {{0, 0, 0}, {0, 160, 0}}, "Text");
  clip->AddAlphaTrack({0.f, 0.5f, 0.9f}, {1.f, 1.f, 0.f}, "Text");
  clip->AddVectorTrack(engine::AnimatedProperty::LocalScale, {0.f, 0.12f, 0.25f},
                       {{0.6f, 0.6f, 1}, {1.2f, 1.2f, 1}, {1, 1, 1}}, "Text");
  root->AddComponent<engine::Animator>(
      [&](engine::Animator& a) { a.AddState("Base Layer.plus", clip); });
  return root;
}

GameObject* DecalTemplate(int k) {
  static const Color tints[3] = {kBall, Color::Hex(0xFF6B3D), Color::Hex(0xFF9966)};
  GameObject* root = GameObject::CreateTemplate("Decal" + std::to_string(k));
  // Local scale 0.001 on a child of a scaled piece: the mesh itself is large so the mark reads
  // as about 2.5 units across in the world.
  GameObject* mark =
      MeshObject("Mark", &root->transform(), DiscMesh(), Mat("decal", tints[k], "Unlit"));
  mark->transform().SetLocalScale(Vec3(1300.f + 250.f * static_cast<float>(k)));
  mark->transform().SetLocalPosition({0, 20.f, 0});
  return root;
}

GameObject* PickupTemplate() {
  GameObject* root = GameObject::CreateTemplate("PickupEffect");
  auto* ps = Burst(root, kWhite, kGold, 24, 22.f, 0.9f, 0.6f);
  ps->playOnAwake = true;
  ps->stopAction = engine::ParticleStopAction::Destroy;
  ps->shape = engine::ParticleShape::Cone;
  ps->angle = 70.f;
  ps->radius = 6.f;
  return root;
}

GameObject* FinishMarkerTemplate() {
  GameObject* root = GameObject::CreateTemplate("FinishMarker");
  GameObject* body = MeshObject("Marker", &root->transform(), BoxMesh("marker", {1.2f, 0.3f, 1.2f}),
                                Mat("marker", kGold));
  auto clip = ScalePulse("spring", 0.35f, {0.f, 0.2f, 0.35f},
                         {{0.1f, 0.1f, 0.1f}, {1.4f, 1.4f, 1.4f}, {1, 1, 1}}, false, "Marker");
  root->AddComponent<engine::Animator>([&](engine::Animator& a) {
    a.AddState("Base Layer.spring", clip);
    a.defaultState = "Base Layer.spring";
  });
  (void)body;
  auto* ps = Burst(root, kGold, kWhite, 12, 12.f, 0.6f, 0.5f);
  ps->playOnAwake = true;
  return root;
}

}  // namespace

void RegisterRunTemplates(engine::Engine& engine) {
  auto& res = engine.resources();
  res.RegisterTemplate("PlusPopup", [] {
    return PlusTemplate("PlusPopup", "+1", 90, kWhite, {0, -420});
  });
  res.RegisterTemplate("PlusAwesome", [] {
    return PlusTemplate("PlusAwesome", "AWESOME!", 80, kGold, {0, -280});
  });
  for (int k = 0; k < 3; ++k)
    res.RegisterTemplate("Decal" + std::to_string(k), [k] { return DecalTemplate(k); });
  res.RegisterTemplate("PickupEffect", [] { return PickupTemplate(); });
  res.RegisterTemplate("FinishMarker", [] { return FinishMarkerTemplate(); });
}

void BuildRunContent(GameObject* ball, GameObject* column) {
  (void)column;
  game::mc* m = ball->GetComponent<game::mc>();
  if (!m) m = ball->AddComponent<game::mc>();

  // ----- The ball: physics material, squash animation, effects, sounds -----
  if (auto* col = ball->GetComponent<engine::Collider>()) {
    if (!col->material) col->material = std::make_shared<engine::PhysicsMaterial>();
    m->mat = col->material;
  }
  // The squash plays on a child that carries the ball's look, so the animation never fights
  // the scale that a fail or a revive gives the ball itself.
  GameObject* visual =
      ball->transform().Find("Visual") ? &ball->transform().Find("Visual")->gameObject() : nullptr;
  if (!visual) {
    visual = GameObject::Create("Visual", &ball->transform());
    if (auto* filter = ball->GetComponent<engine::MeshFilter>()) {
      engine::MeshPtr mesh = filter->mesh;
      visual->AddComponent<engine::MeshFilter>([&](engine::MeshFilter& f) { f.mesh = mesh; });
    }
    if (auto* renderer = ball->GetComponent<engine::MeshRenderer>()) {
      auto mats = renderer->sharedMaterials;
      visual->AddComponent<engine::MeshRenderer>(
          [&](engine::MeshRenderer& r) { r.sharedMaterials = mats; });
      renderer->SetEnabled(false);
    }
  }
  auto squash = ScalePulse("Splash", 0.15f, {0.f, 0.06f, 0.15f},
                           {{1, 1, 1}, {1.25f, 0.7f, 1.25f}, {1, 1, 1}}, false, "Visual");
  m->anim = ball->AddComponent<engine::Animator>(
      [&](engine::Animator& a) { a.AddState("Base Layer.Splash", squash); });
  m->psSplash = Burst(ball, kBall, kWhite, 10, 10.f, 0.5f, 0.35f);
  GameObject* smash = GameObject::Create("ExtraSplash", &ball->transform());
  m->extraSplash = Burst(smash, kBall, kGold, 30, 26.f, 0.8f, 0.5f);
  GameObject* burn = GameObject::Create("Burn", &ball->transform());
  m->psBurn = Flame(burn, Color::Hex(0xFF7F00), Color::Hex(0xFFD23F));
  burn->SetActive(false);
  GameObject* burn1 = GameObject::Create("Burn1", &ball->transform());
  m->psBurn1 = Flame(burn1, Color::Hex(0xFF3D00), Color::Hex(0xFF9F1C));
  burn1->SetActive(false);
  m->pass = Sound(ball, PassClip(), 0.8f);
  m->splash = Sound(ball, BounceClip(), 0.9f);
  m->death = Sound(ball, FailClip());
  m->mcMat = Mat("smashed", kBall);
  for (int k = 0; k < 3; ++k)
    m->decal.emplace_back(engine::Resources::LoadTemplate("Decal" + std::to_string(k)));
  m->psPickup = engine::Resources::LoadTemplate("PickupEffect");
  m->finishTemplate = engine::Resources::LoadTemplate("FinishMarker");
  m->plusTemplate = engine::Resources::LoadTemplate("PlusPopup");
  m->plusAwesomeTemplate = engine::Resources::LoadTemplate("PlusAwesome");
  m->startDrag = 0.f;
  m->finalDrag = 0.5f;

  // ----- Decorations bought in the shop: ornaments around the top of the column -----
  GameObject* decor = GameObject::Create("Decorations");
  static const Color decorColors[4] = {kGold, kTeal, kPink, Color::Hex(0x6C5CE7)};
  for (int k = 0; k < 4; ++k) {
    const float a = static_cast<float>(k) * 90.f + 45.f;
    GameObject* o =
        MeshObject("Decoration" + std::to_string(k), &decor->transform(),
                   BoxMesh("ornament", {0.9f, 0.9f, 0.9f}), Mat("ornament", decorColors[k]));
    const float rad = a * std::numbers::pi_v<float> / 180.f;
    o->transform().SetLocalPosition(
        {std::sin(rad) * 16.f, 8.f + 3.f * static_cast<float>(k % 2), std::cos(rad) * 16.f});
    auto appear = ScalePulse("appear", 0.4f, {0.f, 0.25f, 0.4f},
                             {{0.1f, 0.1f, 0.1f}, {1.3f, 1.3f, 1.3f}, {1, 1, 1}});
    o->AddComponent<engine::Animator>(
        [&](engine::Animator& an) { an.AddState("Base Layer.appear", appear); });
    o->SetActive(false);
    m->objects.emplace_back(o);
  }
  // One price more than objects: the last is shown once everything is owned.
  m->currencyList = {100, 250, 500, 1000, 2000};

  // ----- Canvas -----
  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->SetLayer(engine::kUILayer);
  canvasObject->AddComponent<ui::Canvas>([](ui::Canvas& c) { c.sortingOrder = 0; });
  canvasObject->AddComponent<ui::CanvasScaler>([](ui::CanvasScaler& s) {
    s.SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    s.SetReferenceResolution({1080, 1920});
    s.SetMatchWidthOrHeight(0.5f);
  });
  m->canvas = canvasObject;
  game::UI* menu = canvasObject->AddComponent<game::UI>();
  GameObject* sounds = GameObject::Create("MenuSounds", &canvasObject->transform());
  menu->click = Sound(sounds, ClickClip(), 0.7f);
  menu->prizeSound = Sound(sounds, PrizeClip());

  const Vec2 top{0.5f, 1.f}, centre{0.5f, 0.5f};

  // Labels: score large at the top centre, the best score under it, coins at the top right.
  GameObject* scoreObject = Panel("ScoreText", canvasObject, top, top, {0, -330}, {600, 160});
  m->scoreText = AddText(scoreObject, "0", 130);
  GameObject* bestUI = Panel("BestUI", canvasObject, top, top, {0, -440}, {600, 70});
  m->best = AddText(bestUI, "最佳: 0", 46, Color{1, 1, 1, 0.85f});
  m->bestUI = bestUI;
  GameObject* scoreNow = Panel("ScoreNowText", canvasObject, {0, 1}, {0, 1}, {70, -70}, {100, 60});
  m->scoreNowText = AddText(scoreNow, "3", 34, Color{1, 1, 1, 0.6f});
  GameObject* coins = Panel("Coins", canvasObject, {1, 1}, {1, 1}, {-150, -70}, {240, 70});
  GameObject* coinIcon = Panel("CoinIcon", coins, {0, 0.5f}, {0, 0.5f}, {30, 0}, {56, 56});
  AddImage(coinIcon, kGold, Disc(), false);
  GameObject* coinText = Panel("CurrencyText", coins, {0, 0}, {1, 1}, {40, 0}, {-80, 0});
  m->currencyText = AddText(coinText, "0", 50, kWhite, ui::TextAnchor::MiddleLeft);

  // Progress bar with the current and the next level in circles at its ends.
  GameObject* bar = Panel("ProgressBar", canvasObject, top, top, {0, -170}, {640, 34});
  AddImage(bar, Color{1, 1, 1, 0.35f}, nullptr, false);
  GameObject* fill = Panel("Progress", bar, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  m->progression = AddImage(fill, kTeal, nullptr, false);
  m->progression->type = ui::Image::Type::Filled;
  m->progression->fillMethod = ui::Image::FillMethod::Horizontal;
  m->progression->SetFillAmount(0.f);
  GameObject* from = Panel("LevelFrom", bar, {0, 0.5f}, {0, 0.5f}, {0, 0}, {100, 100});
  AddImage(from, kTeal, Disc(), false);
  m->levelFrom = Label(from, "1", 50);
  GameObject* to = Panel("LevelTo", bar, {1, 0.5f}, {1, 0.5f}, {0, 0}, {100, 100});
  AddImage(to, Color{1, 1, 1, 0.9f}, Disc(), false);
  m->levelTo = Label(to, "2", 50, kDark);
  GameObject* pin = Panel("LevelPassedPin", to, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  m->LevelPassedPin = AddImage(pin, kGold, Disc(), false);
  pin->SetActive(false);
  menu->pointStart = &from->transform();
  menu->pointEnd = &to->transform();
  menu->colorStart = kTeal;
  menu->colorEnd = kPink;
  // The blim pulse on the goal circle once the level is mostly done.
  auto blim =
      ScalePulse("Blim", 0.6f, {0.f, 0.3f, 0.6f}, {{1, 1, 1}, {1.18f, 1.18f, 1}, {1, 1, 1}}, true);
  menu->blimAnimator = to->AddComponent<engine::Animator>([&](engine::Animator& a) {
    a.AddState("Base Layer.Blim", blim);
    a.defaultState = "Base Layer.Blim";
  });
  menu->blimAnimator->SetEnabled(false);
  GameObject* grow = GameObject::Create("PsGrow");
  menu->psGrow = Burst(grow, kWhite, kTeal, 8, 0.05f, 0.012f, 0.4f);

  // ----- Start menu -----
  GameObject* mainMenu = Panel("MainMenu", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  menu->MM = mainMenu;
  // The whole screen is the play control; the other buttons sit above it.
  GameObject* play = Panel("PlayButton", mainMenu, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(play, Color{0, 0, 0, 0});
  AddButton(play, menu, "Play", nullptr);
  GameObject* hint = Panel("TapToPlay", mainMenu, {0.5f, 0.f}, {0.5f, 0.f}, {0, 520}, {900, 120});
  AddText(hint, "TAP TO PLAY", 72);

  GameObject* settings = RoundButton("SettingsButton", mainMenu, {0, 1}, {110, -200}, 120,
                                     Color{1, 1, 1, 0.85f}, "≡", 60, menu, "SettingsClicked");
  (void)settings;
  menu->soundButton = RoundButton("SoundButton", mainMenu, {0, 1}, {110, -340}, 110, kTeal, "♪", 56,
                                  menu, "SoundsClicked");
  menu->restoreButton = RoundButton("RestoreButton", mainMenu, {0, 1}, {110, -470}, 110, kTeal, "↺",
                                    56, menu, "RestorePurchases");
  menu->gcButton = RoundButton("LeaderboardButton", mainMenu, {0, 1}, {110, -600}, 110, kTeal, "★",
                               56, menu, "ShowGC");
  menu->noadsButton = RoundButton("NoAdsButton", mainMenu, {1, 1}, {-110, -200}, 110, kPink, "AD",
                                  44, menu, "BuyNoAds");
  menu->shopButton = RoundButton("ShopButton", mainMenu, {0, 1}, {110, -340}, 110, kGold, "商店",
                                 36, menu, "ShopClicked");
  // The group starts hidden, the shop button shown.
  menu->soundButton->SetActive(false);
  menu->restoreButton->SetActive(false);
  menu->gcButton->SetActive(false);
  GameObject* comingSoon = Panel("ComingSoon", mainMenu, centre, centre, {0, 200}, {800, 120});
  AddText(comingSoon, "SKINS COMING SOON", 64, kGold);
  comingSoon->transform().SetLocalScale({0, 0, 1});
  auto soon = ScalePulse("comingSoon", 1.6f, {0.f, 0.2f, 1.3f, 1.6f},
                         {{0, 0, 1}, {1.1f, 1.1f, 1}, {1, 1, 1}, {0, 0, 1}});
  menu->skinsComingSoon = comingSoon->AddComponent<engine::Animator>(
      [&](engine::Animator& a) { a.AddState("Base Layer.comingSoon", soon); });
  GameObject* wheelButton = RoundButton("WheelButton", mainMenu, {1, 1}, {-110, -340}, 110, kGold,
                                        "★", 56, menu, "WheelofFortune");
  (void)wheelButton;
  GameObject* levelUp = WideButton("LevelUpButton", mainMenu, {0.5f, 0.f}, {0, 320}, {420, 110},
                                   kGold, "", 48, m, "LevelUp");
  GameObject* priceObject = Panel("LevelUpText", levelUp, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  m->levelUpText = AddText(priceObject, "100", 52, kDark);
  m->AnimatedButton = levelUp;
  levelUp->SetActive(false);

  // ----- Restart menu with the revive offer above it -----
  GameObject* restart = Panel("RestartMenu", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(restart, kDim, nullptr, false);
  GameObject* percent = Panel("RestartPercentage", restart, centre, centre, {0, 420}, {900, 110});
  m->restartPercentage = AddText(percent, "0% 完成度", 80);
  GameObject* record = Panel("NewRecord", restart, centre, centre, {0, 220}, {900, 220});
  m->newRecord = AddText(record, "NEW RECORD!\n0", 76, kGold);
  record->SetActive(false);
  WideButton("RestartButton", restart, centre, {0, -420}, {520, 140}, kTeal, "RESTART", 64, m,
             "Restart");
  m->restartMenu = restart;
  restart->SetActive(false);

  GameObject* revive = Panel("ReviveBlock", canvasObject, centre, centre, {0, -80}, {560, 560});
  GameObject* ring = Panel("ReviveRing", revive, centre, centre, {0, 60}, {300, 300});
  AddImage(ring, Color{1, 1, 1, 0.25f}, Disc(), false);
  GameObject* ringFill = Panel("ReviveFill", ring, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  menu->filledImage = AddImage(ringFill, kGold, CircleSprite("run_ring", 0.78f), false);
  menu->filledImage->type = ui::Image::Type::Filled;
  menu->filledImage->fillMethod = ui::Image::FillMethod::Radial360;
  WideButton("ReviveButton", revive, centre, {0, -190}, {460, 130}, kPink, "REVIVE ▶", 60, menu,
             "Revive");
  menu->reviveBlock = revive;
  revive->SetActive(false);

  // ----- Win menu -----
  GameObject* win = Panel("WinMenu", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(win, Color{0, 0, 0, 0.25f}, nullptr, false);
  GameObject* passed = Panel("LevelText", win, centre, centre, {0, 200}, {1000, 140});
  m->levelText = AddText(passed, "", 90, kGold);  // written by the win
  m->winMenu = win;
  win->SetActive(false);

  // ----- Wheel of fortune -----
  GameObject* wheelPanel = Panel("SpinWheel", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(wheelPanel, Color{0, 0, 0, 0.7f});
  GameObject* wheel = Panel("SpinWheelRounded", wheelPanel, centre, centre, {0, 120}, {760, 760});
  AddImage(wheel, kWhite, Disc(), false);
  static const Color sectorColors[2] = {kTeal, kPink};
  for (int k = 0; k < 8; ++k) {
    // Sector k sits at −45° × k on the wheel, so a wheel turn of 45° × k brings it to the
    // pointer at the top.
    const engine::Quat turn = engine::EulerToQuat({0.f, 0.f, -45.f * static_cast<float>(k)});
    GameObject* sector =
        Panel("Sector" + std::to_string(k), wheel, centre, centre, {0, 0}, {170, 170});
    const Vec3 at = turn * Vec3(0.f, 260.f, 0.f);
    ui::EnsureRect(sector)->SetAnchoredPosition({at.x, at.y});
    sector->transform().SetLocalRotation(turn);
    AddImage(sector, sectorColors[k % 2], Disc(), false);
    Label(sector, std::to_string(game::UI::kPrizes[k]), 48);
  }
  GameObject* pointer = Panel("WheelPointer", wheelPanel, centre, centre, {0, 530}, {60, 90});
  AddImage(pointer, kGold, nullptr, false);
  menu->spinWheelRounded = wheel;
  menu->fortuneSpinButtonRounded = WideButton("SpinButton", wheelPanel, centre, {0, -420},
                                              {420, 130}, kGold, "SPIN", 64, menu, "Spin");
  GameObject* prizeBG = Panel("PrizeBG", wheelPanel, centre, centre, {0, 120}, {800, 420});
  AddImage(prizeBG, Color{0.1f, 0.1f, 0.15f, 0.9f}, nullptr, false);
  Label(prizeBG, "YOU WIN", 70, kGold)->gameObject().transform().SetLocalPosition({0, 110, 0});
  GameObject* prizeText = Panel("PrizeMoneyText", prizeBG, centre, centre, {0, -40}, {700, 160});
  menu->prizeMoneyTextRounded = AddText(prizeText, "+0", 110, kWhite);
  prizeText->SetActive(false);
  menu->prizeBGRounded = prizeBG;
  prizeBG->SetActive(false);
  menu->SpinWheel = wheelPanel;
  wheelPanel->SetActive(false);
}

}  // namespace content
