// The run's scene content: the ball's physics material, squash animation, effects and sounds, the
// decorations sold in the shop with their prices, and the menu canvas whose screens are built by
// the run_screens builders.
#include <cmath>
#include <numbers>

#include "content/content.h"
#include "content/run_parts.h"
#include "content/ride_with_camera.h"
#include "content/run_screens.h"
#include "engine/anim/animator.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "game/ball.h"
#include "game/menu.h"
#include "game/self_rotation.h"

namespace content {

void BuildRunContent(engine::GameObject* ball) {
  using namespace run;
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
  // Each effect sits on an object of its own under the ball: playing a particle system also
  // plays those of the objects below its own, so a splash on the ball itself would set off the
  // smash burst (and touch the flames) on every bounce.
  GameObject* bounce = GameObject::Create("BounceSplash", &ball->transform());
  m->psSplash = Burst(bounce, kBall, kWhite, 10, 10.f, 0.5f, 0.35f);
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

  // ----- Decorations bought in the shop: ornaments floating at the sides of the view -----
  // They ride with the camera (which only moves), in front of the rings and beside the column,
  // so a bought one stays in plain sight for the whole level.
  GameObject* decor = GameObject::Create("Decorations");
  decor->AddComponent<RideWithCamera>();
  static const Color decorColors[4] = {kGold, kPink, Color::Hex(0x6C5CE7), Color::Hex(0x00B894)};
  // Camera space: x right, y up, z ahead: left and right of the column around the ball's height.
  static const Vec3 decorPlaces[4] = {
      {-5.9f, 4.4f, 25.f}, {5.9f, 4.4f, 25.f}, {-5.9f, 1.8f, 25.f}, {5.9f, 1.8f, 25.f}};
  for (int k = 0; k < 4; ++k) {
    GameObject* o =
        MeshObject("Decoration" + std::to_string(k), &decor->transform(),
                   BoxMesh("ornament", {0.62f, 0.62f, 0.62f}), Mat("ornament", decorColors[k]));
    o->transform().SetLocalPosition(decorPlaces[k]);
    o->transform().SetLocalEulerAngles({35.f, 45.f, 0.f});
    auto appear = ScalePulse("appear", 0.4f, {0.f, 0.25f, 0.4f},
                             {{0.1f, 0.1f, 0.1f}, {1.3f, 1.3f, 1.3f}, {1, 1, 1}});
    o->AddComponent<engine::Animator>(
        [&](engine::Animator& an) { an.AddState("Base Layer.appear", appear); });
    // Each ornament spins slowly on its own axis, every other one the other way.
    o->AddComponent<game::SelfRotation>(
        [&](game::SelfRotation& r) { r.Speed = (k % 2 == 0 ? 1.f : -1.f) * (40.f + 10.f * k); });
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
    // Landscape and very wide windows show the whole portrait layout, nothing clipped.
    s.SetScreenMatch(ui::CanvasScaler::ScreenMatch::Expand);
  });
  m->canvas = canvasObject;
  game::UI* menu = canvasObject->AddComponent<game::UI>();
  GameObject* sounds = GameObject::Create("MenuSounds", &canvasObject->transform());
  menu->click = Sound(sounds, ClickClip(), 0.7f);
  menu->prizeSound = Sound(sounds, PrizeClip());

  BuildHud(canvasObject, m, menu);
  BuildSmashFlash(canvasObject);
  BuildDragHint(canvasObject);
  BuildStartMenu(canvasObject, m, menu);
  BuildRestartMenu(canvasObject, m, menu);
  BuildWinMenu(canvasObject, m, menu);
  BuildWheelScreen(canvasObject, m, menu);
}

}  // namespace content
