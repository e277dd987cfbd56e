// The launcher scene (build index 0): the game's front door on the kit's overlay canvas
// "QX_Canvas" — the home panel with the moving title illustration, the start button, the music
// settings and the four service entries; the loading panel with its progress bar; and the pause
// panel with its information label and the control that closes it.
#include "adkit/clean_package_data.h"
#include "adkit/email_manager.h"
#include "adkit/more_game_manager.h"
#include "adkit/policy_manager.h"
#include "adkit/qx_canvas_controller.h"
#include "content/content.h"
#include "content/kit_art.h"
#include "content/kit_looks.h"
#include "content/kit_ui.h"
#include "content/launcher_tower.h"
#include "content/meshes.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;
using namespace kitui;

// The support mail shown after the number the host sends: an at-sign and the domain.
constexpr const char* kSupportMailDomain = "@brindlewood-games.com";

const Color kCoral = Color::Hex(0xFF7F50);
const Color kInk = Color::Hex(0x2D3436);
const Color kCream = Color::Hex(0xFFF6E5);

// A small rounded service button on the home panel with its kit component and editor step.
template <class Entry>
GameObject* ServiceEntry(const char* name, GameObject* parent, float x) {
  GameObject* o = Node(name, parent, {0.5f, 0}, {0.5f, 0}, {x, 270}, {290, 96});
  AddPillButton(o, Color{1, 1, 1, 0.82f}, " ", 38, kInk);
  o->AddComponent<Entry>()->Reset();
  return o;
}

void BuildHomePanel(GameObject* home, adkit::QX_CanvasController& canvas) {
  // From the top: the support mail, the title and its subtitle; from the bottom: the health
  // advice, the service entries and the start button. The illustration takes the band left
  // between them, scaled down to fit it when the screen is wider than tall phones (up to 3:4).
  // The backdrop is the camera's gradient, and the illustration a small 3D scene in front of
  // the camera that fills the picture's rectangle (launcher_tower.h).
  GameObject* area = Node("TitleArea", home, {0, 0}, {1, 1}, {0, 35}, {-80, -1130});
  GameObject* picture = Node("TitlePicture", area, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {620, 775});
  picture->AddComponent<FitInParent>();
  BuildLauncherTower(picture);
  AddLabel(Node("Title", home, {0.5f, 1}, {0.5f, 1}, {0, -330}, {1000, 180}), "圆环坠落", 150);
  AddLabel(Node("Subtitle", home, {0.5f, 1}, {0.5f, 1}, {0, -470}, {1000, 80}),
           "旋转高塔 · 穿环而下", 54, Color{1, 1, 1, 0.95f});

  GameObject* start = Node("StartButton", home, {0.5f, 0}, {0.5f, 0}, {0, 470}, {600, 180});
  canvas.StartButton = AddPillButton(start, kCoral, "开始游戏", 84);
  start->AddComponent<Breathe>();

  GameObject* settingsButton =
      Node("SettingsButton", home, {1, 1}, {1, 1}, {-110, -150}, {140, 140});
  AddImage(settingsButton, Color{1, 1, 1, 0.85f}, KitDisc(), true);
  ui::Button* openSettings = settingsButton->AddComponent<ui::Button>();
  AddLabel(Fill("SettingsButtonText", settingsButton), "设置", 40, kInk, false);

  ServiceEntry<adkit::MoreGameManager>("MoreGameButton", home, -320);
  ServiceEntry<adkit::PolicyManager>("PolicyButton", home, 0);
  ServiceEntry<adkit::CleanPackageData>("LogOutButton", home, 320);

  // The support mail label: its editor step pins it to the panel's top left corner and styles
  // it; the scene then gives it a box and a size that read on a phone.
  GameObject* mail = Node("EmailLabel", home, {0, 1}, {0, 1}, {0, 0}, {0, 0});
  AddLabel(Node("EmailText", mail, {0, 1}, {0, 1}, {0, 0}, {0, 0}), "", 20, kInk, false,
           ui::TextAnchor::UpperLeft);
  mail->AddComponent<adkit::EmailManager>(
          [](adkit::EmailManager& e) { e.SupportMailDomain = kSupportMailDomain; })
      ->Reset();
  if (auto* label = mail->GetComponent<adkit::EmailManager>()->EmailNum.get())
    blocks::Place(&label->gameObject(), {0, 1}, {0, 1}, {20, -20}, {960, 56}, {0, 1});
  if (auto* label = mail->GetComponent<adkit::EmailManager>()->EmailNum.get())
    label->fontSize = 36;

  AddLabel(Node("HealthAdvice", home, {0.5f, 0}, {0.5f, 0}, {0, 110}, {1064, 120}),
           "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。\n"
           "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。",
           36, Color{1, 1, 1, 0.92f});

  OpensPanel(openSettings, MusicSettingsPanel(home), true);
}

void BuildLoadingPanel(GameObject* loading, adkit::QX_CanvasController& canvas) {
  AddImage(Fill("Backdrop", loading), Color{1, 1, 1, 1}, KitBackdrop(), true);
  AddImage(Node("LoadingPicture", loading, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 220}, {500, 625}),
           Color{1, 1, 1, 1}, KitTowerPicture());
  AddLabel(Node("LoadingText", loading, {0.5f, 0}, {0.5f, 0}, {0, 560}, {900, 100}), "加载中…", 64);
  GameObject* bar = Node("LoadingBar", loading, {0.5f, 0}, {0.5f, 0}, {0, 440}, {820, 40});
  canvas.LoadingSlider = AddProgressBar(bar, kCoral);
  AddLabel(Node("LoadingTip", loading, {0.5f, 0}, {0.5f, 0}, {0, 330}, {1000, 80}),
           "小贴士：连续穿过几层平台，小球就能击碎下一层！", 36, Color{1, 1, 1, 0.95f});
}

void BuildPausePanel(GameObject* pause, adkit::QX_CanvasController& canvas) {
  // The dimmed backdrop takes every press, so the game behind never gets one meant for the panel.
  AddImage(Fill("Dim", pause), Color{0.f, 0.f, 0.f, 0.55f}, nullptr, true);
  GameObject* card = Node("Card", pause, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {820, 620});
  AddImage(card, kCream, KitRounded(), true);
  AddImage(Node("Ball", card, {0.5f, 1}, {0.5f, 1}, {0, -110}, {110, 110}), kCoral, KitDisc());
  canvas._infoText =
      AddLabel(Node("InfoText", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {760, 140}), "进入游戏",
               96, Color::Hex(0xE17055), false);
  AddLabel(Node("InfoHint", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {760, 70}),
           "左右拖动旋转高塔，让小球穿环而下", 36, kInk, false);
  GameObject* close = Node("ClosePauseButton", card, {0.5f, 0}, {0.5f, 0}, {0, 120}, {460, 140});
  AddPillButton(close, kCoral, "确定", 64)->onClick.AddPersistentListener(&canvas, "closeallPanel");
}

}  // namespace

void BuildLauncherScene() {
  GameObject* cameraObject = GameObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<engine::Camera>(
      [](engine::Camera& c) { c.backgroundColor = Color::Hex(0xF38181); });
  // The home panel's backdrop: the renderer paints a "Gradient" material behind everything.
  engine::MaterialPtr gradient = engine::MakeMaterial("HomeBackdrop", "Gradient");
  gradient->SetColor("_ColorMain", Color::Hex(0xFCE38A));
  gradient->SetColor("_SpecColor", Color::Hex(0xF38181));
  GameObject* backdrop = GameObject::Create("Background", &cameraObject->transform());
  backdrop->transform().SetLocalPosition({0.f, 0.f, 900.f});
  backdrop->AddComponent<engine::MeshFilter>([](engine::MeshFilter& f) { f.mesh = QuadMesh(); });
  backdrop->AddComponent<engine::MeshRenderer>(
      [&](engine::MeshRenderer& r) { r.SetSharedMaterial(gradient); });

  GameObject* canvasObject = GameObject::Create("Canvas");
  canvasObject->SetLayer(engine::kUILayer);
  canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::CanvasScaler>([](ui::CanvasScaler& s) {
    s.SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    s.SetReferenceResolution({1080, 1920});
    s.SetMatchWidthOrHeight(0.5f);
  });
  auto* canvas = canvasObject->AddComponent<adkit::QX_CanvasController>();
  canvas->Reset();

  GameObject* home = Fill("HomePanel", canvasObject);
  GameObject* loading = Fill("LoadingPanel", canvasObject);
  GameObject* pause = Fill("PausePanel", canvasObject);
  canvas->HomePanel = home;
  canvas->LoadingPanel = loading;
  canvas->PausePanel = pause;
  BuildHomePanel(home, *canvas);
  BuildLoadingPanel(loading, *canvas);
  BuildPausePanel(pause, *canvas);
  loading->SetActive(false);
  pause->SetActive(false);
}

}  // namespace content
