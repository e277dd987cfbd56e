// The overlay's persistent objects: the background-music manager with its synthesised tune and the
// notice overlay built by its editor step, then dressed for a portrait phone screen.
#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_pause_panel_manager.h"
#include "content/kit_art.h"
#include "content/kit_music.h"
#include "content/kit_objects.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/lookup.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace content {

void CreateOverlayKitObjects() {
  // "QX_BGM Manager": the background music, a synthesised looping tune. The audio source waits
  // for the manager, which plays or pauses it as the stored choice says.
  engine::GameObject* music = engine::GameObject::Create("QX_BGM Manager");
  music->AddComponent<engine::AudioSource>([](engine::AudioSource& a) {
    a.playOnAwake = false;
    a.volume = 0.6f;
  });
  music
      ->AddComponent<adkit::QX_BgmManager>(
          [](adkit::QX_BgmManager& m) { m._backGroundMusic = KitMusicClip(); })
      ->Reset();

  // "QX_PausePanelManager": the health notice and tip overlay, built by its editor step, then
  // dressed for a portrait phone screen.
  namespace ui = engine::ui;
  engine::GameObject* notices = engine::GameObject::Create("QX_PausePanelManager");
  notices->SetLayer(engine::kUILayer);
  notices->AddComponent<ui::Canvas>();
  ui::CanvasScaler* scaler = notices->AddComponent<ui::CanvasScaler>();
  auto* manager =
      notices->AddComponent<adkit::QX_PausePanelManager>([](adkit::QX_PausePanelManager& m) {
        m.宣传图 = KitPromoPictures();
        m.定时提示 = true;
      });
  manager->Reset();
  scaler->SetMatchWidthOrHeight(0.5f);
  const engine::Color cream = engine::Color::Hex(0xFFF6E5), coral = engine::Color::Hex(0xFF7F50);
  if (engine::GameObject* tip = manager->TipPanel.get()) {
    ui::RectTransform* r = ui::EnsureRect(tip);
    r->SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Horizontal, 680.f);
    r->SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Vertical, 520.f);
    if (auto* image = tip->GetComponent<ui::Image>()) {
      image->color = cream;
      image->sprite = KitRounded();
    }
    if (auto* text = manager->TipPanelText.get()) {
      text->fontStyle = ui::FontStyle::Bold;
      text->fontSize = 40;
      text->color = engine::Color::Hex(0x2D3436);
    }
  }
  for (engine::GameObject* panel : {manager->TipPanel.get(), manager->PausePanel.get()}) {
    ui::Button* button = ui::FirstButton(panel);
    if (!button) continue;
    if (auto* image = button->GetComponent<ui::Image>()) {
      image->color = coral;
      image->sprite = KitPill();
    }
    if (ui::Text* label = ui::FirstText(&button->gameObject())) {
      label->color = {1.f, 1.f, 1.f, 1.f};
      label->fontStyle = ui::FontStyle::Bold;
      label->fontSize = 40;
    }
  }
}

}  // namespace content
