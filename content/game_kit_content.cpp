// The kit's part of the game scene: a canvas above the game's menus with the music settings,
// opened from a button on the start menu, and with the kit's test switch the timed rest notice
// ("休息一下").
#include "adkit/tip_timer.h"
#include "content/content.h"
#include "content/kit_art.h"
#include "content/kit_objects.h"
#include "content/kit_ui.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace content {

using engine::Color;
using engine::GameObject;
namespace ui = engine::ui;
using namespace kitui;

namespace {

// The timed notice: the object's first child is its panel, a dim over the screen with a card in
// the upper half. The dim lets presses through, so the lower half, where the column is dragged,
// stays free.
void BuildRestNotice(GameObject* canvasObject) {
  GameObject* timer = Fill("TipTimer", canvasObject);
  GameObject* panel = Fill("TipTimerPanel", timer);
  AddImage(panel, Color{0.f, 0.f, 0.f, 0.45f});
  GameObject* card =
      Node("TipTimerCard", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 380}, {860, 520});
  AddImage(card, Color::Hex(0xFFF6E5), KitRounded(), true);
  AddLabel(Node("TipTimerTitle", card, {0.5f, 1}, {0.5f, 1}, {0, -90}, {780, 90}), "休息一下", 60,
           Color::Hex(0xE17055), false);
  // Wrapped inside a box that keeps 70 units from the card's sides.
  AddLabel(Node("TipTimerText", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {720, 130}),
           "玩了一会儿啦，看看远方，让眼睛歇一歇吧。", 40, Color::Hex(0x2D3436), false)
      ->horizontalOverflow = ui::HorizontalWrapMode::Wrap;
  GameObject* confirm = Node("TipTimerConfirm", card, {0.5f, 0}, {0.5f, 0}, {0, 100}, {380, 120});
  ui::Button* confirmButton = AddPillButton(confirm, Color::Hex(0xFF7F50), "确认", 56);
  timer->AddComponent<adkit::TipTimer>([&](adkit::TipTimer& t) { t.Confirm_btn = confirmButton; });
}

}  // namespace

void BuildGameKitContent(GameObject* menuCanvas) {
  GameObject* canvasObject = GameObject::Create("KitCanvas");
  canvasObject->SetLayer(engine::kUILayer);
  canvasObject->AddComponent<ui::Canvas>([](ui::Canvas& c) { c.sortingOrder = 100; });
  canvasObject->AddComponent<ui::CanvasScaler>([](ui::CanvasScaler& s) {
    s.SetUiScaleMode(ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    s.SetReferenceResolution({1080, 1920});
    s.SetMatchWidthOrHeight(0.5f);
  });

  // The timed rest notice comes only with the kit's test switch: its schedule (a minute after
  // the scene starts, then every 48 s) would stop a player in the middle of a run.
  if (KitTestOn()) BuildRestNotice(canvasObject);

  // The music settings, and the button that opens them on the start menu (it goes away with
  // the menu once the run starts).
  GameObject* settings = MusicSettingsPanel(canvasObject);
  GameObject* menu = nullptr;
  if (menuCanvas)
    if (engine::Transform* t = menuCanvas->transform().Find("MainMenu")) menu = &t->gameObject();
  GameObject* musicButton =
      Node("MusicButton", menu ? menu : canvasObject, {1, 1}, {1, 1}, {-110, -520}, {110, 110});
  AddImage(musicButton, Color::Hex(0x6C5CE7), KitDisc(), true);
  ui::Button* open = musicButton->AddComponent<ui::Button>();
  AddLabel(Fill("MusicButtonText", musicButton), "♫", 56);
  OpensPanel(open, settings, true);
}

}  // namespace content
