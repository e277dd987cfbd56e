// The native ad card template and the pop-out drawer. Neither panel clips its children, so each
// lays its content against the edge that moves: the content slides in from beyond the screen
// edge as the panel grows, and nothing spills outside the panel's side of the screen.
#include "content/test_panels.h"

#include <string>

#include "adkit/native_test_manager.h"
#include "adkit/pop_out_controller.h"
#include "content/ui_blocks.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

// The native card: 1000 x 380 reference units at the bottom centre of a 1080 x 1920 screen.
constexpr float kCardWidth = 1000.f;
constexpr float kCardHeight = 380.f;
// The drawer: 300 units wide, 520 high, its tab 64 x 150, halfway up the screen (clear
// of the round menu buttons above and of where the column is dragged below).
constexpr float kDrawerWidth = 300.f;
constexpr float kDrawerHeight = 520.f;

// A placed UI node under `parent`; with no parent it is a template root (instantiated when the
// panel opens, never part of the loaded scene itself).
GameObject* Node(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                 Vec2 pivot, Vec2 position, Vec2 size) {
  GameObject* o =
      parent ? GameObject::Create(name, &parent->transform()) : GameObject::CreateTemplate(name);
  o->SetLayer(engine::kUILayer);
  blocks::Place(o, anchorMin, anchorMax, position, size, pivot);
  return o;
}

// A node filling its parent, inset by `inset` on every side.
GameObject* Fill(const std::string& name, GameObject* parent, float inset = 0.f) {
  return Node(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset});
}

ui::Text* Write(GameObject* o, const std::string& text, int size, Color c,
                ui::TextAnchor align = ui::TextAnchor::MiddleCenter, bool bold = false) {
  return o->AddComponent<ui::Text>([&](ui::Text& t) {
    t.text = text;
    t.fontSize = size;
    t.color = c;
    t.alignment = align;
    t.fontStyle = bold ? ui::FontStyle::Bold : ui::FontStyle::Normal;
    t.horizontalOverflow = ui::HorizontalWrapMode::Wrap;
    t.verticalOverflow = ui::VerticalWrapMode::Truncate;
    t.raycastTarget = false;
  });
}

void Scale(GameObject* canvasObject) {
  canvasObject->AddComponent<ui::CanvasScaler>([](ui::CanvasScaler& s) {
    s.SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    s.SetReferenceResolution({1080, 1920});
    s.SetMatchWidthOrHeight(0.5f);
  });
}

const Color kInk = Color::Hex(0x2D3436);
const Color kGrey = Color::Hex(0x8A9299);
const Color kAction = Color::Hex(0xFF7F50);

GameObject* NativeCardTemplate() {
  GameObject* root =
      Node("QXTestCanvas", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Above every other canvas, the kit's overlay included: a native ad covers the game.
  root->AddComponent<ui::Canvas>([](ui::Canvas& c) { c.sortingOrder = 32000; });
  Scale(root);

  // The panel grows up from the bottom edge; the card hangs from its top edge, so the card
  // rises into view from below the screen as the panel opens.
  GameObject* panel =
      Node("NativePanel", root, {0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f}, {0, 0}, {kCardWidth, 0.f});
  GameObject* card = Node("Card", panel, {0, 1}, {1, 1}, {0.5f, 1.f}, {0, 0}, {0.f, kCardHeight});
  blocks::AddImage(card, Color::Hex(0xD9DDE0));  // the card's edge
  GameObject* face = Fill("Face", card, 3.f);
  // The face takes every press on the card, so none falls through to the game behind it.
  blocks::AddImage(face, Color::Hex(0xFFFFFF), nullptr, true);

  GameObject* badge = Node("AdBadge", face, {0, 1}, {0, 1}, {0, 1}, {20, -18}, {78, 40});
  blocks::AddImage(badge, Color{0.f, 0.f, 0.f, 0.38f});
  Write(Fill("AdBadgeLabel", badge), "广告", 26, Color{1, 1, 1, 1});
  GameObject* sponsor = Node("Sponsor", face, {0, 1}, {0, 1}, {0, 1}, {112, -18}, {500, 40});
  Write(sponsor, "Ringfall 测试广告位", 26, kGrey, ui::TextAnchor::MiddleLeft);

  GameObject* close = Node("Close", face, {1, 1}, {1, 1}, {1, 1}, {-14, -12}, {60, 60});
  blocks::AddImage(close, Color::Hex(0xF1F2F3), nullptr, true);
  Write(Fill("CloseLabel", close), "×", 44, kGrey);
  auto* closeButton = close->AddComponent<ui::Button>();

  GameObject* icon = Node("Icon", face, {0, 1}, {0, 1}, {0, 1}, {30, -82}, {180, 180});
  blocks::AddImage(icon, Color::Hex(0x3FC1C9));
  GameObject* ball =
      Node("IconBall", icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {84, 84});
  blocks::AddImage(ball, kAction);
  Write(Node("IconName", icon, {0, 0}, {1, 0}, {0.5f, 0.f}, {0, 8}, {0, 40}), "RINGFALL", 24,
        Color{1, 1, 1, 1}, ui::TextAnchor::MiddleCenter, true);

  GameObject* info = Node("Info", face, {0, 1}, {1, 1}, {0, 1}, {236, -82}, {-266, 190});
  ui::Text* infoText = Write(info, "测试原生广告\n这是一条模拟的原生广告，广告位工作正常。", 34,
                             kInk, ui::TextAnchor::UpperLeft);

  // The call to action: a simulated advertisement leads nowhere, so it closes the card as the
  // cross does.
  GameObject* action = Node("Action", face, {1, 0}, {1, 0}, {1, 0}, {-30, 24}, {260, 76});
  blocks::AddImage(action, kAction, nullptr, true);
  Write(Fill("ActionLabel", action), "了解详情", 34, Color{1, 1, 1, 1},
        ui::TextAnchor::MiddleCenter, true);
  auto* actionButton = action->AddComponent<ui::Button>();

  auto* manager = panel->AddComponent<adkit::NativeTestManager>([&](adkit::NativeTestManager& m) {
    m._rect = ui::EnsureRect(panel);
    m._infoText = infoText;
    m._popOutDirection = adkit::NativeTestManager::popDir::Vertical;
    m.initSize = 0.f;
    m.popSize = kCardHeight;
    m.PanelWidth = kCardWidth;
    m.AnimaTime = 0.35f;
    m.OpenCurve = engine::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
  });
  closeButton->onClick.AddPersistentListener(manager, "ClosePanel");
  actionButton->onClick.AddPersistentListener(manager, "ClosePanel");
  return root;
}

}  // namespace

void RegisterTestPanelTemplates(engine::Engine& engine) {
  engine.resources().RegisterTemplate("QXTestCanvas", [] { return NativeCardTemplate(); });
}

GameObject* BuildPopOutDrawer() {
  GameObject* canvasObject = GameObject::Create("PopOutCanvas");
  canvasObject->SetLayer(engine::kUILayer);
  canvasObject->AddComponent<ui::Canvas>([](ui::Canvas& c) { c.sortingOrder = 10; });
  Scale(canvasObject);

  // Closed, the panel has no width and only its tab shows at the right edge; the drawer hangs
  // from the panel's left edge and slides in from beyond the screen's right edge.
  GameObject* panel = Node("PopOutPanel", canvasObject, {1.f, 0.5f}, {1.f, 0.5f}, {1.f, 0.5f},
                           {0, 0}, {0.f, kDrawerHeight});
  GameObject* drawer =
      Node("Drawer", panel, {0, 0}, {0, 1}, {0.f, 0.5f}, {0, 0}, {kDrawerWidth, 0.f});
  blocks::AddImage(drawer, Color{0.176f, 0.204f, 0.212f, 0.92f});
  Write(Node("DrawerTitle", drawer, {0, 1}, {1, 1}, {0.5f, 1.f}, {0, -14}, {-20, 56}), "精品推荐",
        36, Color{1, 1, 1, 1}, ui::TextAnchor::MiddleCenter, true);
  Write(Node("DrawerBadge", drawer, {0, 1}, {1, 1}, {0.5f, 1.f}, {0, -64}, {-20, 30}), "广告", 22,
        Color{1, 1, 1, 0.55f});
  struct Tile {
    const char* name;
    const char* label;
    unsigned colour;
  };
  const Tile tiles[3] = {{"TileBounce", "弹跳小球", 0xFF7F50},
                         {"TileTower", "旋转高塔", 0x6C5CE7},
                         {"TileWheel", "幸运转盘", 0xFDCB6E}};
  for (int i = 0; i < 3; ++i) {
    GameObject* tile = Node(tiles[i].name, drawer, {0.5f, 1.f}, {0.5f, 1.f}, {0.5f, 1.f},
                            {0, -108.f - 134.f * static_cast<float>(i)}, {250, 118});
    blocks::AddImage(tile, Color::Hex(tiles[i].colour));
    Write(Fill(std::string(tiles[i].name) + "Label", tile), tiles[i].label, 34, Color{1, 1, 1, 1},
          ui::TextAnchor::MiddleCenter, true);
  }

  GameObject* tab =
      Node("PopOutTab", panel, {0.f, 0.5f}, {0.f, 0.5f}, {1.f, 0.5f}, {0, 0}, {64, 150});
  blocks::AddImage(tab, Color{0.176f, 0.204f, 0.212f, 0.92f}, nullptr, true);
  ui::Text* label = Write(Fill("PopOutTabLabel", tab), "<", 48, Color{1, 1, 1, 1},
                          ui::TextAnchor::MiddleCenter, true);
  auto* controller = panel->AddComponent<adkit::PopOutController>([&](adkit::PopOutController& p) {
    p.Btn_text = label;
    p._popOutDirection = adkit::PopOutController::popDir::Horizontal;
    p.popSize = kDrawerWidth;
    p.PanelHeight = kDrawerHeight;
    p.AnimaTime = 0.3f;
    p.OpenCurve = engine::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
    p._image = drawer->GetComponent<ui::Image>();
  });
  tab->AddComponent<ui::Button>()->onClick.AddPersistentListener(controller, "ChangePanelState");
  return canvasObject;
}

}  // namespace content
