// The game scene: platform templates (four difficulty pools, the finish and the revive block) made
// of generated ring-sector pieces, the column, the ball and the camera, then the run's content.
// Colours follow the stored level index; the physics numbers make a bounce rise about 10 units.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/debris_flight.h"
#include "content/kit_objects.h"
#include "content/meshes.h"
#include "content/scheme_blend.h"
#include "content/test_panels.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/store.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/ball.h"
#include "game/color_scheme.h"
#include "game/column.h"
#include "game/main_camera.h"
#include "game/screen_shot_maker.h"
#include "game/stored_keys.h"
#include "game/tower_platform.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::MaterialPtr;
using engine::Vec3;

// ----- Tuning -----

// A ring is 12 slots of 30 degrees; slot k spans [30k, 30k + 30) in the platform's own turn.
constexpr int kSlots = 12;
constexpr float kSlotDegrees = 360.f / kSlots;
// Runs of equal slots are cut into pieces of at most this many slots, so a shattered platform
// breaks into several parts.
constexpr int kMaxSlotsPerPiece = 3;

// Slot layouts: 'S' safe, 'F' hazard, '.' gap. The first platform is turned -20 degrees and the
// ball rests at 180 degrees in the world, over slot 6 of a begin platform: every begin layout
// keeps slots 5 to 7 safe so an idle ball keeps bouncing on the top platform.
const std::vector<std::string> kBeginLayouts = {
    "...SSSSSSSSS",  // one 90-degree gap
    "SSSSSSSSS...", "S...SSSSSSSS",
    "SSSSSSSSSS..",  // one 60-degree gap
};
const std::vector<std::string> kEasyLayouts = {
    "...SSSSFSSSS", "SS..SSSSSSFS", "..SSFSSSSSFS", "S..SSSSSS.SF", "..SSSSSSFFSS",
};
const std::vector<std::string> kMidLayouts = {
    ".SSFSS.SSFSS", "..SFFSSSSFSS", ".SSSFFSS.SSF", "S.SFSSF.SSFS", "SF..FSSSFFSS",
};
const std::vector<std::string> kHardLayouts = {
    ".SFFSSFSFFSS", "S.FFSFFSSFFS", ".FSFFSSFSFFS", ".SFFFSSFFSSF", "F.FSSFFS.FFS",
};

// Platforms per pool for the level indexes 0 to 4: about 10 growing to about 35, with more of
// the hard pool each level. Every begin count is at least 3, so the shorter-levels variant
// (counts divided by 3) still starts on a begin platform.
const std::vector<int32_t> kBeginCount = {4, 4, 3, 3, 3};
const std::vector<int32_t> kEasyCount = {3, 5, 6, 6, 6};
const std::vector<int32_t> kMidCount = {2, 4, 6, 8, 10};
const std::vector<int32_t> kHardCount = {1, 3, 6, 11, 16};

// Gravity and the fixed kick of 60 units per second make a bounce rise 60^2 / (2 x 180) = 10
// units and last two thirds of a second.
const Vec3 kGravity{0.f, -180.f, 0.f};
constexpr float kBallScale = 1.816f;  // natural scale; the sphere mesh has radius 0.5
constexpr float kBallZ = -8.5f;       // the side of the ring that faces the camera
constexpr float kBallStartY = 8.f;
constexpr float kCameraYoffset = 20.f;
// The landings sink the ball a little into the ring; starting the camera this much lower than
// the resting height plus Yoffset keeps them from nudging it down.
constexpr float kCameraSlack = -0.5f;
constexpr float kCameraPitch = 35.f;  // degrees down
constexpr float kCameraFov = 55.f;
// Sizes of the store screenshots: a large phone and a large tablet, portrait.
constexpr glm::ivec2 kPhoneShotSize{1242, 2208};
constexpr glm::ivec2 kTabletShotSize{2048, 2732};
// Drag input for a 540 x 960 phone-shaped screen: a drag across the width turns the column
// 240 degrees (the front edge of the ring follows the finger), one frame counts at most 60
// pixels, and a frame step over 0.5% of the width (about 3 px at 60 fps) counts towards a
// flick. At release the same 0.005 reads as pixels, so any movement in the release frame lets
// the flick spin.
constexpr float kRotateSpeed = 240.f;
constexpr float kMaxRotSpeed = 60.f;
constexpr float kMinSwipeDistX = 0.005f;
// The column reaches from the finish up to this height in a built level; the endless level's
// column goes this far below 0, past anything its generator places.
constexpr float kColumnTop = 90.f;
constexpr float kEndlessColumnDepth = 30000.f;
constexpr float kColumnScaleXZ = 9.9f;
constexpr float kBallColliderRadius = 0.5f;  // the sphere mesh's radius, scaled with the ball
constexpr float kCameraNear = 0.3f;
constexpr float kCameraFar = 1000.f;
constexpr float kBackgroundDistance = 900.f;  // in front of the far plane, behind everything
// The endless level's first platform: turned as a built level's first one is, and the next
// platform goes one spacing below it.
constexpr float kFirstPlatformTurn = -20.f;
constexpr float kEndlessNextOffset = -15.f;

// ----- Colours, one set per level index -----
// Safe colours stay clear of the orange ball and of the near-black hazards.

constexpr std::array<unsigned, 6> kSafeColours = {0x3FC1C9, 0x6C5CE7, 0x00B894,
                                                  0x778BEB, 0x0984E3, 0xFD79A8};
constexpr std::array<std::array<unsigned, 2>, 6> kBackgrounds = {{{0xFCE38A, 0xF38181},
                                                                  {0xA8EDEA, 0xFED6E3},
                                                                  {0xD4FC79, 0x96E6A1},
                                                                  {0xFFECD2, 0xFCB69F},
                                                                  {0xE0C3FC, 0x8EC5FC},
                                                                  {0xFBC2EB, 0xA6C1EE}}};

// The scene's shared materials: templates and their copies share them, so setting the level's
// colours once recolours every platform.
struct Palette {
  MaterialPtr safe = engine::MakeMaterial("Platform");
  MaterialPtr hazard = engine::MakeMaterial("Hazard");
  MaterialPtr finish = engine::MakeMaterial("Finish");
  MaterialPtr finishStripe = engine::MakeMaterial("FinishStripe");
  MaterialPtr column = engine::MakeMaterial("Column");
  MaterialPtr ball = engine::MakeMaterial("Ball");
  MaterialPtr background = engine::MakeMaterial("Background", "Gradient");

  Palette() {
    hazard->SetColor("_Color", Color::Hex(0x2D3436));
    hazard->SetColor("_MidColor", Color::Hex(0x1B1F20));
    hazard->SetColor("_SpecColor", Color{1.f, 0.45f, 0.45f, 0.35f});
    finish->SetColor("_Color", Color::Hex(0xFDCB6E));
    finishStripe->SetColor("_Color", Color::Hex(0xFFF3D1));
    column->SetColor("_Color", Color::Hex(0xF5F5F5));
    column->SetColor("_MidColor", Color::Hex(0xD8D8DE));
    ball->SetColor("_Color", Color::Hex(0xFF7F50));
    ball->SetColor("_SpecColor", Color{1.f, 1.f, 1.f, 0.6f});
    ball->SetFloat("_Glossiness", 40.f);
  }

  void ForLevel(int level) {
    const size_t i = static_cast<size_t>(level < 0 ? 0 : (level > 5 ? 5 : level));
    const Color safeColour = Color::Hex(kSafeColours[i]);
    safe->SetColor("_Color", safeColour);
    safe->SetColor("_MidColor", safeColour.Scaled(0.62f));
    background->SetColor("_ColorMain", Color::Hex(kBackgrounds[i][0]));
    background->SetColor("_SpecColor", Color::Hex(kBackgrounds[i][1]));
  }
};

// Eight soft vertical stripes around the column (white and a very light grey).
engine::TexturePtr ColumnStripes() {
  static const engine::TexturePtr texture = [] {
    auto t = std::make_shared<engine::Texture2D>(64, 4);
    t->name = "ColumnStripes";
    for (int x = 0; x < 64; ++x) {
      const float band = 0.5f + 0.5f * std::cos(static_cast<float>(x) / 64.f * 16.f * 3.14159265f);
      const float v = 0.93f + 0.07f * band;
      for (int y = 0; y < 4; ++y) t->SetPixel(x, y, Color{v, v, v, 1.f});
    }
    t->Apply();
    return t;
  }();
  return texture;
}

Palette& Colours() {
  static Palette palette;
  return palette;
}

// ----- Templates -----

// Adds one piece: `slots` slots wide starting at slot `first`, turned so its forward direction
// points out through its middle (the way the shatter throws it).
GameObject* AddPiece(GameObject& platform, int first, int slots, const MaterialPtr& material,
                     const char* tag) {
  const float width = kSlotDegrees * static_cast<float>(slots);
  const float middle = kSlotDegrees * static_cast<float>(first) + width * 0.5f;
  GameObject* piece = GameObject::Create("Piece", &platform.transform());
  piece->SetTag(tag);
  piece->transform().SetLocalEulerAngles({0.f, middle, 0.f});
  engine::MeshPtr mesh = RingSectorMesh(width);
  piece->AddComponent<engine::MeshFilter>([&](engine::MeshFilter& f) { f.mesh = mesh; });
  piece->AddComponent<engine::MeshRenderer>(
      [&](engine::MeshRenderer& r) { r.SetSharedMaterial(material); });
  piece->AddComponent<engine::MeshCollider>([&](engine::MeshCollider& c) { c.mesh = mesh; });
  // Once shattered, the piece flies off to the side and down the screen, never at the camera.
  piece->AddComponent<DebrisFlight>();
  return piece;
}

GameObject* MakePlatform(const std::string& name, const std::string& layout) {
  Palette& colours = Colours();
  GameObject* root = GameObject::CreateTemplate(name);
  auto* tracked = root->AddComponent<game::TowerPlatform>();
  for (int k = 0; k < kSlots;) {
    const char kind = layout[static_cast<size_t>(k)];
    int run = 1;
    while (k + run < kSlots && run < kMaxSlotsPerPiece &&
           layout[static_cast<size_t>(k + run)] == kind)
      ++run;
    if (kind != '.') {
      const bool hazard = kind == 'F';
      tracked->pieces.emplace_back(AddPiece(*root, k, run, hazard ? colours.hazard : colours.safe,
                                            hazard ? "Fail" : "Untagged"));
    }
    k += run;
  }
  return root;
}

// A full ring of `pieces` equal pieces with one material and tag.
GameObject* MakeFullRing(const std::string& name, const MaterialPtr& material, const char* tag,
                         int pieces) {
  GameObject* root = GameObject::CreateTemplate(name);
  auto* tracked = root->AddComponent<game::TowerPlatform>();
  const int slotsEach = kSlots / pieces;
  for (int p = 0; p < pieces; ++p)
    tracked->pieces.emplace_back(AddPiece(*root, p * slotsEach, slotsEach, material, tag));
  return root;
}

GameObject* MakeFinish() {
  Palette& colours = Colours();
  GameObject* root = MakeFullRing("Platform_finish", colours.finish, "Finish", 6);
  // A light stripe just above the top face, carried by the first piece (no collider of its own).
  GameObject* stripe =
      GameObject::Create("Stripe", &root->transform().GetChild(0)->gameObject().transform());
  stripe->transform().SetLocalPosition({0.f, 0.02f, 0.f});
  engine::MeshPtr ring = RingSectorMesh(360.f, 8.f, 9.2f, kRingHeight);
  stripe->AddComponent<engine::MeshFilter>([&](engine::MeshFilter& f) { f.mesh = ring; });
  stripe->AddComponent<engine::MeshRenderer>(
      [&](engine::MeshRenderer& r) { r.SetSharedMaterial(colours.finishStripe); });
  return root;
}

std::string PoolTemplateName(const char* pool, size_t i) {
  return std::string("Platform_") + pool + "_" + std::to_string(i);
}

struct PoolDef {
  const char* name;
  const std::vector<std::string>* layouts;
};
const PoolDef kPools[4] = {{"begin", &kBeginLayouts},
                           {"easy", &kEasyLayouts},
                           {"mid", &kMidLayouts},
                           {"hard", &kHardLayouts}};

void RegisterTowerTemplates() {
  for (const PoolDef& pool : kPools)
    for (size_t i = 0; i < pool.layouts->size(); ++i) {
      const std::string name = PoolTemplateName(pool.name, i);
      const std::string layout = (*pool.layouts)[i];
      engine::Resources::RegisterTemplate(name,
                                          [name, layout] { return MakePlatform(name, layout); });
    }
  engine::Resources::RegisterTemplate("Platform_finish", [] { return MakeFinish(); });
  // A safe ring with one wide gap: the revived ball must be able to drop through it.
  engine::Resources::RegisterTemplate(
      "Platform_reviveBlock", [] { return MakePlatform("Platform_reviveBlock", "SSSSSSSS...."); });
}

std::vector<engine::Ref<GameObject>> LoadPool(const PoolDef& pool) {
  std::vector<engine::Ref<GameObject>> out;
  for (size_t i = 0; i < pool.layouts->size(); ++i)
    out.emplace_back(engine::Resources::LoadTemplate(PoolTemplateName(pool.name, i)));
  return out;
}

// The central cylinder. Base sizes it to reach from the finish up to kColumnTop; the endless
// level keeps this placement, which reaches far below anything the generator places.
GameObject* BuildColumnCylinder(const Palette& colours) {
  GameObject* cylinder = GameObject::Create("MainColumn");
  cylinder->transform().SetPosition({0.f, (kColumnTop - kEndlessColumnDepth) * 0.5f, 0.f});
  cylinder->transform().SetLocalScale(
      {kColumnScaleXZ, (kColumnTop + kEndlessColumnDepth) * 0.5f, kColumnScaleXZ});
  cylinder->AddComponent<engine::MeshFilter>(
      [](engine::MeshFilter& f) { f.mesh = CylinderMesh(); });
  cylinder->AddComponent<engine::MeshRenderer>(
      [&](engine::MeshRenderer& r) { r.SetSharedMaterial(colours.column); });
  return cylinder;
}

// The ball: a body moved by gravity, a sphere collider that bounces, and its controller.
GameObject* BuildBall(const Palette& colours) {
  GameObject* ball = GameObject::Create("Ball");
  ball->SetTag("Player");
  ball->transform().SetPosition({0.f, kBallStartY, kBallZ});
  ball->transform().SetLocalScale(Vec3(kBallScale));
  ball->AddComponent<engine::MeshFilter>([](engine::MeshFilter& f) { f.mesh = SphereMesh(); });
  ball->AddComponent<engine::MeshRenderer>(
      [&](engine::MeshRenderer& r) { r.SetSharedMaterial(colours.ball); });
  ball->AddComponent<engine::Rigidbody>([](engine::Rigidbody& b) {
    b.mass = 1.f;
    b.drag = 0.f;
    b.freezeRotation = true;
  });
  auto bounce = std::make_shared<engine::PhysicsMaterial>();
  bounce->bounciness = game::mc::kBounciness;
  ball->AddComponent<engine::SphereCollider>([&](engine::SphereCollider& c) {
    c.radius = kBallColliderRadius;
    c.material = bounce;
  });
  ball->AddComponent<game::mc>();
  return ball;
}

// The camera: held at x = 0, z = -50 and Yoffset above the ball, looking down at the front of
// the rings so the ball sits in the upper part of the view with the next platforms below; the
// store screenshot tool on it, and the gradient behind everything.
void BuildCamera(const Palette& colours, GameObject* ball) {
  GameObject* cameraObject = GameObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->transform().SetPosition(
      {0.f, kRingHeight + 0.5f * kBallScale + kCameraYoffset + kCameraSlack,
       game::MainCamera::kFollowZ});
  cameraObject->transform().SetEulerAngles({kCameraPitch, 0.f, 0.f});
  cameraObject->AddComponent<engine::Camera>([&](engine::Camera& c) {
    c.fieldOfView = kCameraFov;
    c.nearClipPlane = kCameraNear;
    c.farClipPlane = kCameraFar;
    c.backgroundColor = colours.background->GetColor("_SpecColor");
  });
  cameraObject->AddComponent<game::MainCamera>([&](game::MainCamera& m) {
    m.Yoffset = kCameraYoffset;
    m.mc = ball;
  });
  // The store screenshot tool (C key): a large-phone and a large-tablet picture of this camera.
  GameObject* shots = GameObject::Create("ScreenShotMaker");
  shots->AddComponent<game::ScreenShotMaker>([&](game::ScreenShotMaker& s) {
    s.camera = cameraObject->GetComponent<engine::Camera>();
    s.iPhonePlus = std::make_shared<engine::RenderTexture>(kPhoneShotSize.x, kPhoneShotSize.y);
    s.iPadPro = std::make_shared<engine::RenderTexture>(kTabletShotSize.x, kTabletShotSize.y);
  });
  // The gradient behind everything: the renderer paints a "Gradient" material as the background.
  GameObject* background = GameObject::Create("Background", &cameraObject->transform());
  background->transform().SetLocalPosition({0.f, 0.f, kBackgroundDistance});
  background->AddComponent<engine::MeshFilter>([](engine::MeshFilter& f) { f.mesh = QuadMesh(); });
  background->AddComponent<engine::MeshRenderer>(
      [&](engine::MeshRenderer& r) { r.SetSharedMaterial(colours.background); });
}

// The level: Base on the column holder places the platforms of the stored level when it is
// created. The endless level starts on a begin platform placed as the first platform of a built
// level would be (safe under the resting ball); the generator goes on below it.
void BuildLevel(GameObject* column, GameObject* cylinder, GameObject* ball) {
  column->AddComponent<game::Base>([&](game::Base& b) {
    b.playerTransform = ball;
    b.minSwipeDistX = kMinSwipeDistX;
    b.rotateSpeed = kRotateSpeed;
    b.maxRotSpeed = kMaxRotSpeed;
    b.currentYOffset = 0.f;
    b.mainBranch = cylinder;
    b.reviveBlock = engine::Resources::LoadTemplate("Platform_reviveBlock");
    b.finish = engine::Resources::LoadTemplate("Platform_finish");
    b.begin = LoadPool(kPools[0]);
    b.easy = LoadPool(kPools[1]);
    b.mid = LoadPool(kPools[2]);
    b.hard = LoadPool(kPools[3]);
    b.beginCount = kBeginCount;
    b.easyCount = kEasyCount;
    b.midCount = kMidCount;
    b.hardCount = kHardCount;
  });
  if (engine::Prefs::GetInt(game::StoredKeys::kCurrentLevel) == game::Base::kEndlessLevel) {
    auto* base = column->GetComponent<game::Base>();
    GameObject* start = engine::Instantiate(base->begin.front().get(), Vec3(0.f),
                                            engine::EulerToQuat({0.f, kFirstPlatformTurn, 0.f}),
                                            &column->transform());
    base->platforms.emplace_back(start);
    base->currentYOffset = kEndlessNextOffset;
  }
}

// Decoration: the column's colours blend towards the level's colour as the ball goes down (the
// colour schemes), and the column wears soft vertical stripes (a texture put into its material
// when the scene starts).
void BuildColumnLooks(const Palette& colours) {
  GameObject* schemes = GameObject::Create("ColorSchemes");
  auto* scheme = schemes->AddComponent<game::colorSchemen>([&](game::colorSchemen& c) {
    c.baseCylinderRef = colours.column;
    const Color tint = colours.safe->GetColor("_Color");
    MaterialPtr top = engine::MakeMaterial("ColumnTop"),
                bottom = engine::MakeMaterial("ColumnBottom");
    top->SetColor("_ColorMain", Color{1, 1, 1, 1});
    top->SetColor("_MidColor", Color::Hex(0xD8D8DE));
    top->SetColor("_SpecColor", Color{1, 1, 1, 0.35f});
    bottom->SetColor("_ColorMain", Color{0.82f + 0.18f * tint.r, 0.82f + 0.18f * tint.g,
                                         0.82f + 0.18f * tint.b, 1.f});
    bottom->SetColor("_MidColor", tint.Scaled(0.7f));
    bottom->SetColor("_SpecColor", Color{1, 1, 1, 0.5f});
    c.baseCylinder = {top, bottom};
  });
  schemes->AddComponent<SchemeBlend>([&](SchemeBlend& b) { b.scheme = scheme; });
  schemes->AddComponent<game::TextureChanger>([&](game::TextureChanger& t) {
    t.mat = colours.column;
    t.texturte = ColumnStripes();
  });
}

// The run's screens and the kit. With the kit's test switch: the cross-promotion drawer at the
// right edge, as a game shows a pop-out ad placement, for integrators to try the placement's
// panel. A run started here rather than on the launcher gets the kit the launcher would have
// made, so presses route the same way; on later loads the persistent kit objects are already
// running (the test objects are made at the first load after the switch went on).
void BuildRunAndKit(GameObject* ball) {
  BuildRunContent(ball);
  BuildGameKitContent(ball->GetComponent<game::mc>()->canvas.get());
  if (KitTestOn()) BuildPopOutDrawer();
  if (!KitObjectsRunning())
    CreateKitObjects();
  else
    CreateKitTestObjects();
}

}  // namespace

void BuildGameScene() {
  // Templates are registered with the first game scene of an engine and built on first use.
  if (!engine::Resources::LoadTemplate("Platform_finish")) RegisterTowerTemplates();
  Palette& colours = Colours();
  colours.ForLevel(engine::Prefs::GetInt(game::StoredKeys::kCurrentLevel));
  engine::Physics::SetGravity(kGravity);

  // The column holder comes first and gets its Base once the ball and the camera exist: objects
  // are made, and their hooks run, in this order.
  GameObject* column = GameObject::Create("Base");
  GameObject* cylinder = BuildColumnCylinder(colours);
  GameObject* ball = BuildBall(colours);
  BuildCamera(colours, ball);
  BuildLevel(column, cylinder, ball);
  BuildColumnLooks(colours);
  BuildRunAndKit(ball);
}

}  // namespace content
