// The home panel's 3D illustration (see launcher_tower.h).
#include "content/launcher_tower.h"

#include <cmath>

#include "content/meshes.h"
#include "content/run_parts.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/lookup.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

constexpr float kPi = 3.14159265f;
// The model, in its own units: four rings 8 apart on a column of radius 4.95 (as in the game),
// the ball above the top ring on the side that faces the camera, twice the game's size so it
// reads in a picture this small.
constexpr float kRingStep = 8.f;
constexpr int kRings = 4;
constexpr float kTopRing = 11.f;
constexpr float kBallRadius = 1.8f;
// How far in front of the camera the model stands; the fit scales it to the frame anyway.
constexpr float kDistance = 80.f;

engine::MaterialPtr Material(const char* name, Color c, Color mid) {
  engine::MaterialPtr m = engine::MakeMaterial(name);
  m->SetColor("_Color", c);
  m->SetColor("_MidColor", mid);
  return m;
}

}  // namespace

void LauncherTower::LateUpdate() {
  time_ += engine::Time::unscaledDeltaTime();
  Pose();
}

void LauncherTower::Pose() {
  GameObject* frameObject = frame.get();
  GameObject* m = model.get();
  if (!m) return;
  const bool shown = frameObject && frameObject->activeInHierarchy();
  if (m->activeSelf() != shown) m->SetActive(shown);
  engine::Camera* camera = engine::Camera::main();
  if (!shown || !camera) return;
  auto rect = engine::ui::ScreenRectOf(frameObject);
  if (!rect || rect->height <= 0.f) return;

  // Fit: the model's height spans the frame's height at the model's distance.
  const Vec3 centre = camera->ScreenToWorldPoint(
      {rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f, kDistance});
  const Vec3 above = camera->ScreenToWorldPoint(
      {rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f + 1.f, kDistance});
  const float unitsPerPixel = glm::length(above - centre);
  const float s = rect->height * unitsPerPixel / modelHeight;
  engine::Transform& t = gameObject().transform();
  t.SetPosition(centre);
  t.SetLocalScale({s, s, s});

  if (GameObject* pivot = turning.get())
    pivot->transform().SetLocalEulerAngles(
        {0.f, swingDegrees * std::sin(2.f * kPi * time_ / swingPeriod), 0.f});
  if (GameObject* b = ball.get()) {
    // A bounce: up and down on a parabola, squashed for a moment on the ring.
    const float u = std::fmod(time_, bouncePeriod) / bouncePeriod;
    const float height = bounceHeight * 4.f * u * (1.f - u);
    const float squash = u < 0.06f || u > 0.94f ? 0.78f : 1.f;
    const float d = 2.f * kBallRadius;
    b->transform().SetLocalScale({d / std::sqrt(squash), d * squash, d / std::sqrt(squash)});
    b->transform().SetLocalPosition(ballRest + Vec3{0.f, height + kBallRadius * squash, 0.f});
  }
}

GameObject* BuildLauncherTower(GameObject* frame) {
  GameObject* root = GameObject::Create("HomeTower");
  GameObject* model = GameObject::Create("Model", &root->transform());
  // Seen from a little above, as the game's camera sees the column.
  model->transform().SetLocalEulerAngles({22.f, 0.f, 0.f});

  const Color safe[kRings] = {Color::Hex(0x3FC1C9), Color::Hex(0x6C5CE7), Color::Hex(0x00B894),
                              Color::Hex(0x3FC1C9)};
  auto column = Material("HomeColumn", Color::Hex(0xF5F5F5), Color::Hex(0xD8D8DE));
  auto hazard = Material("HomeHazard", Color::Hex(0xD63031), Color::Hex(0x9B2223));
  const float columnTop = kTopRing + 4.f, columnBottom = kTopRing - kRingStep * kRings - 2.f;
  GameObject* cylinder = run::MeshObject("HomeColumn", &model->transform(), CylinderMesh(), column);
  cylinder->transform().SetLocalPosition({0.f, (columnTop + columnBottom) * 0.5f, 0.f});
  cylinder->transform().SetLocalScale({9.9f, (columnTop - columnBottom) * 0.5f, 9.9f});

  GameObject* pivot = GameObject::Create("Turning", &model->transform());
  for (int i = 0; i < kRings; ++i) {
    GameObject* ring = GameObject::Create("HomeRing" + std::to_string(i), &pivot->transform());
    ring->transform().SetLocalPosition({0.f, kTopRing - kRingStep * static_cast<float>(i), 0.f});
    // The gap (60 degrees) sits at the back of the top ring, so the swing never turns it under
    // the ball; each ring below has it a little further round.
    ring->transform().SetLocalEulerAngles({0.f, 110.f * static_cast<float>(i), 0.f});
    const float hazardWidth = i % 2 == 1 ? 40.f : 0.f;
    const float safeWidth = 300.f - hazardWidth;
    const Color mid = safe[i].Scaled(0.75f);
    GameObject* piece = run::MeshObject("Safe", &ring->transform(), RingSectorMesh(safeWidth),
                                        Material("HomeRing", safe[i], mid));
    // Centred on the front (-z) of the ring, leaving the back open.
    piece->transform().SetLocalEulerAngles({0.f, 180.f, 0.f});
    if (hazardWidth > 0.f) {
      GameObject* h =
          run::MeshObject("Hazard", &ring->transform(), RingSectorMesh(hazardWidth), hazard);
      h->transform().SetLocalEulerAngles({0.f, 180.f + (safeWidth + hazardWidth) * 0.5f, 0.f});
    }
  }

  auto ballMaterial = Material("HomeBall", Color::Hex(0xFF7F50), Color::Hex(0xE0603A));
  ballMaterial->SetColor("_SpecColor", Color{1.f, 1.f, 1.f, 0.6f});
  ballMaterial->SetFloat("_Glossiness", 40.f);
  GameObject* ball = run::MeshObject("HomeBall", &model->transform(), SphereMesh(), ballMaterial);

  root->AddComponent<LauncherTower>([&](LauncherTower& t) {
    t.frame = frame;
    t.model = model;
    t.turning = pivot;
    t.ball = ball;
    t.ballRest = {0.f, kTopRing + kRingHeight, -(kRingInnerRadius + kRingOuterRadius) * 0.5f};
    // The rings' span, the ball and its highest bounce, and room for the column's foot and the
    // tilt (the test of the frame checks the drawn extremes stay inside).
    t.modelHeight = kRingStep * kRings + 2.f * kBallRadius + t.bounceHeight + 6.f;
  });
  return root;
}

}  // namespace content
