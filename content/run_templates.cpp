// The run's templates: the score pop-ups, the splash marks, the pickup effect and the finish
// marker.
#include "content/content.h"
#include "content/lie_flat.h"
#include "content/popup_placer.h"
#include "content/run_parts.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/render/mesh_renderer.h"

namespace content {
namespace run {
namespace {

GameObject* PlusTemplate(const char* name, const std::string& text, int fontSize, Color c, Vec2 pos,
                         int stack, int follows, Vec2 besideBall) {
  GameObject* root = GameObject::CreateTemplate(name);
  root->SetLayer(engine::kUILayer);
  Place(root, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {400, 140});
  // One combo label beside the ball (each pop-up replaces the last), hidden under menus.
  constexpr float kRise = 60.f;
  root->AddComponent<PopUpPlacer>([&](PopUpPlacer& p) {
    p.stack = stack;
    p.follows = follows;
    p.offset = besideBall;
    p.rise = kRise;
  });
  GameObject* label = Node("Text", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddText(label, text, fontSize, c);
  // Pops in, floats up a little and fades over 0.9 s.
  auto clip = std::make_shared<engine::AnimationClip>("plus", 0.9f, false);
  clip->AddVectorTrack(engine::AnimatedProperty::LocalPosition, {0.f, 0.9f},
                       {{0, 0, 0}, {0, kRise, 0}}, "Text");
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
  mark->AddComponent<LieFlat>();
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
  MeshObject("Marker", &root->transform(), BoxMesh("marker", {1.2f, 0.3f, 1.2f}),
                                Mat("marker", kGold));
  auto clip = ScalePulse("spring", 0.35f, {0.f, 0.2f, 0.35f},
                         {{0.1f, 0.1f, 0.1f}, {1.4f, 1.4f, 1.4f}, {1, 1, 1}}, false, "Marker");
  root->AddComponent<engine::Animator>([&](engine::Animator& a) {
    a.AddState("Base Layer.spring", clip);
    a.defaultState = "Base Layer.spring";
  });
  auto* ps = Burst(root, kGold, kWhite, 12, 12.f, 0.6f, 0.5f);
  ps->playOnAwake = true;
  return root;
}

}  // namespace
}  // namespace run

void RegisterRunTemplates(engine::Engine& engine) {
  using namespace run;
  auto& res = engine.resources();
  res.RegisterTemplate("PlusPopup", [] {
    return PlusTemplate("PlusPopup", "+1", 90, kWhite, {0, -420}, 0, -1, {170.f, 30.f});
  });
  res.RegisterTemplate("PlusAwesome", [] {
    // The praise goes with the points, as the combo label's second line.
    return PlusTemplate("PlusAwesome", "太棒了!", 72, kGold, {0, -280}, 1, 0, {0.f, -150.f});
  });
  for (int k = 0; k < 3; ++k)
    res.RegisterTemplate("Decal" + std::to_string(k), [k] { return DecalTemplate(k); });
  res.RegisterTemplate("PickupEffect", [] { return PickupTemplate(); });
  res.RegisterTemplate("FinishMarker", [] { return FinishMarkerTemplate(); });
}

}  // namespace content
