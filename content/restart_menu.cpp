// The restart menu shown after a fail, with the revive offer and its countdown ring above it.
#include "content/run_parts.h"
#include "content/run_screens.h"
#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"
#include "game/ball.h"
#include "game/countdown_label.h"
#include "game/menu.h"

namespace content::run {

void BuildRestartMenu(GameObject* canvasObject, game::mc* m, game::UI* menu) {
  const Vec2 centre{0.5f, 0.5f};
  GameObject* restart = Node("RestartMenu", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(restart, kDim, nullptr, false);
  GameObject* percent = Node("RestartPercentage", restart, centre, centre, {0, 420}, {900, 110});
  m->restartPercentage = AddText(percent, "0% 完成度", 80);
  GameObject* record = Node("NewRecord", restart, centre, centre, {0, 220}, {900, 220});
  m->newRecord = AddText(record, "NEW RECORD!\n0", 76, kGold);
  record->SetActive(false);
  WideButton("RestartButton", restart, centre, {0, -420}, {520, 140}, kTeal, "重新开始", 64, m,
             "Restart");
  m->restartMenu = restart;
  restart->SetActive(false);

  GameObject* revive = Node("ReviveBlock", canvasObject, centre, centre, {0, -80}, {560, 560});
  GameObject* ring = Node("ReviveRing", revive, centre, centre, {0, 60}, {300, 300});
  AddImage(ring, Color{1, 1, 1, 0.25f}, Disc(), false);
  GameObject* ringFill = Node("ReviveFill", ring, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  menu->filledImage = AddImage(ringFill, kGold, CircleSprite("run_ring", 0.78f), false);
  menu->filledImage->type = ui::Image::Type::Filled;
  menu->filledImage->fillMethod = ui::Image::FillMethod::Radial360;
  // The seconds left, in the middle of the ring.
  GameObject* seconds = Node("ReviveSeconds", ring, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  ui::Text* secondsText = AddText(seconds, "4", 120, kWhite);
  seconds->AddComponent<game::CountdownLabel>([&](game::CountdownLabel& c) {
    c.fill = menu->filledImage;
    c.text = secondsText;
    c.fullSeconds = 4.f;
  });
  WideButton("ReviveButton", revive, centre, {0, -190}, {460, 130}, kPink, "复活 ▶", 60, menu,
             "Revive");
  menu->reviveBlock = revive;
  revive->SetActive(false);
}

}  // namespace content::run
