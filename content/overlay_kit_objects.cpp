// The overlay's persistent objects: the background-music manager with its synthesised tune and the
// notice overlay built by its editor step, then dressed for a portrait phone screen.
#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_pause_panel_manager.h"
#include "content/kit_art.h"
#include "content/kit_looks.h"
#include "content/kit_music.h"
#include "content/kit_objects.h"
#include "content/notices.h"
#include "content/ui_blocks.h"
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
  // dressed for a portrait phone screen. Its own timed notice stays off: it opens on a fixed
  // period whatever the player is doing, in the middle of a run too. The health text stands on
  // the launcher's home panel, and the game's reminder (HealthNoticeTimer) shows it on the tip
  // panel after every 20 minutes of play, between runs.
  namespace ui = engine::ui;
  engine::GameObject* notices = engine::GameObject::Create("QX_PausePanelManager");
  notices->SetLayer(engine::kUILayer);
  notices->AddComponent<ui::Canvas>();
  ui::CanvasScaler* scaler = notices->AddComponent<ui::CanvasScaler>();
  auto* manager =
      notices->AddComponent<adkit::QX_PausePanelManager>([](adkit::QX_PausePanelManager& m) {
        m.宣传图 = KitPromoPictures();
        m.定时提示 = false;
      });
  manager->Reset();
  notices->AddComponent<HealthNoticeTimer>();
  scaler->SetMatchWidthOrHeight(0.5f);
  const engine::Color cream = engine::Color::Hex(0xFFF6E5), coral = engine::Color::Hex(0xFF7F50);
  const engine::Color dim{0.f, 0.f, 0.f, 0.55f};
  if (engine::GameObject* tip = manager->TipPanel.get()) {
    // The tip panel becomes a dim over the whole screen with the notice's card on it; the text
    // and the button move onto the card, where the build placed them on the panel. The dim
    // lets presses through: the timed notice may come up while the ball is in play.
    blocks::Place(tip, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    if (auto* image = tip->GetComponent<ui::Image>()) {
      image->color = dim;
      image->raycastTarget = false;
    }
    engine::GameObject* card = blocks::Node("Card", tip, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                            {680, 520});
    blocks::AddImage(card, cream, KitRounded(), true);
    card->transform().SetAsFirstSibling();
    if (auto* text = manager->TipPanelText.get()) {
      text->transform().SetParent(&card->transform(), false);
      text->fontStyle = ui::FontStyle::Bold;
      text->fontSize = 40;
      text->color = engine::Color::Hex(0x2D3436);
      ui::RectTransform* r = ui::EnsureRect(&text->gameObject());
      r->SetAnchoredPosition({0.f, 50.f});
      r->SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Horizontal, 600.f);
      r->SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Vertical, 300.f);
    }
    if (ui::Button* button = ui::FirstButton(tip)) {
      button->transform().SetParent(&card->transform(), false);
      ui::RectTransform* r = ui::EnsureRect(&button->gameObject());
      r->SetInsetAndSizeFromParentEdge(ui::RectTransform::Edge::Bottom, 63.f, 75.f);
      r->SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Horizontal, 225.f);
    }
  }
  if (engine::GameObject* pause = manager->PausePanel.get()) {
    // The pause panel's own image gets the promotional picture at each opening; tinted black it
    // dims the whole screen (and takes its presses, the game being frozen), while the picture
    // shows sharp above the button on its own child.
    if (auto* image = pause->GetComponent<ui::Image>()) image->color = {0.f, 0.f, 0.f, 0.6f};
    // Stretched over the panel 40 units in from its sides, 60 below its top and 470 above its
    // bottom: clear of the button, whose centre lies 350 above the bottom.
    engine::GameObject* picture =
        blocks::Node("PromoPicture", pause, {0, 0}, {1, 1}, {0, 205}, {-80, -530});
    blocks::AddImage(picture, {1, 1, 1, 0}, nullptr, false)->preserveAspect = true;
    picture->AddComponent<PromoPicture>();
    picture->transform().SetAsFirstSibling();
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
