// The restart menu shown after a fail, with the revive offer (its countdown ring and the video
// button) above the restart button.
//
// The fail happens where the ball bounces, in the upper part of the screen, so the screen keeps
// that band clear: the completion percentage sits under the HUD, the record and the buttons below
// the ball, and the shade behind them darkens the bottom more than the top, leaving the ball and
// the hazard it touched in view.
#include "content/run_parts.h"
#include "content/run_screens.h"
#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"
#include "game/ball.h"
#include "game/countdown_label.h"
#include "game/menu.h"

namespace content::run {

// Canvas units from the bottom of the screen (the reference height is 1920).
constexpr float kRestartY = 560.f;
constexpr float kButtonHeight = 130.f;
// Between the revive row and the restart button: 30 px at 540 x 960.
constexpr float kButtonGap = 60.f;
constexpr float kReviveY = kRestartY + kButtonHeight + kButtonGap;
constexpr float kRecordY = kReviveY + kButtonHeight * 0.5f + 40.f + 100.f;

void BuildRestartMenu(GameObject* canvasObject, game::mc* m, game::UI* menu) {
  const Vec2 bottom{0.5f, 0.f};
  const Vec2 top{0.5f, 1.f};
  GameObject* restart = Node("RestartMenu", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(restart, Color{0.f, 0.f, 0.f, 0.72f}, VerticalShade(), false);
  // Under the progress bar, above the band where the ball fails.
  GameObject* percent = Node("RestartPercentage", restart, top, top, {0, -250}, {900, 100});
  m->restartPercentage = AddText(percent, "0% 完成度", 72);
  GameObject* record = Node("NewRecord", restart, bottom, bottom, {0, kRecordY}, {900, 200});
  m->newRecord = AddText(record, "NEW RECORD!\n0", 70, kGold);
  record->SetActive(false);
  WideButton("RestartButton", restart, bottom, {0, kRestartY}, {520, kButtonHeight}, kTeal,
             "重新开始", 60, m, "Restart");
  m->restartMenu = restart;
  restart->SetActive(false);

  // The revive offer: the countdown ring beside the button that plays the video.
  GameObject* revive =
      Node("ReviveBlock", canvasObject, bottom, bottom, {0, kReviveY}, {700, kButtonHeight});
  GameObject* ring = Node("ReviveRing", revive, {0, 0.5f}, {0, 0.5f}, {65, 0}, {150, 150});
  AddImage(ring, Color{1, 1, 1, 0.3f}, Disc(), false);
  GameObject* ringFill = Node("ReviveFill", ring, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  menu->filledImage = AddImage(ringFill, kGold, CircleSprite("run_ring", 0.74f), false);
  menu->filledImage->type = ui::Image::Type::Filled;
  menu->filledImage->fillMethod = ui::Image::FillMethod::Radial360;
  // The seconds left, in the middle of the ring.
  GameObject* seconds = Node("ReviveSeconds", ring, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  ui::Text* secondsText = AddText(seconds, "4", 64, kWhite);
  seconds->AddComponent<game::CountdownLabel>([&](game::CountdownLabel& c) {
    c.fill = menu->filledImage;
    c.text = secondsText;
    c.fullSeconds = 4.f;
  });
  GameObject* button = WideButton("ReviveButton", revive, {1, 0.5f}, {-255, 0},
                                  {510, kButtonHeight}, kPink, "", 0, menu, "Revive");
  // The video mark says that reviving plays a video.
  GameObject* icon = Node("VideoIcon", button, {0.5f, 0.5f}, {0.5f, 0.5f}, {-80, 0}, {102, 68});
  AddImage(icon, kWhite, VideoIcon(), false);
  GameObject* label = Node("ReviveLabel", button, {0.5f, 0.5f}, {0.5f, 0.5f}, {65, 0}, {160, 100});
  AddText(label, "复活", 60);
  menu->reviveBlock = revive;
  revive->SetActive(false);
}

}  // namespace content::run
