// The labels and the progress bar of the run: the score at the top centre with the best score
// under it, the coins at the top right, and the level circles at the ends of the bar.
#include "content/kit_art.h"
#include "content/run_parts.h"
#include "content/run_screens.h"
#include "content/smash_flash.h"
#include "engine/anim/animator.h"
#include "engine/core/store.h"
#include "engine/ui/canvas.h"
#include "game/ball.h"
#include "game/column.h"
#include "game/menu.h"
#include "game/stored_keys.h"

namespace content::run {

void BuildHud(GameObject* canvasObject, game::mc* m, game::UI* menu) {
  const Vec2 top{0.5f, 1.f};
  // Labels: the score large at the top centre above the progress bar, the best score at the
  // right under the coins. The ball bounces up to about a tenth of the height below the top,
  // so everything under the bar keeps to the sides, off the ball's path.
  GameObject* scoreObject = Node("ScoreText", canvasObject, top, top, {0, -62}, {600, 110});
  m->scoreText = AddText(scoreObject, "0", 96);
  GameObject* bestUI = Node("BestUI", canvasObject, {1, 1}, {1, 1}, {-210, -250}, {360, 60});
  m->best = AddText(bestUI, "最佳: 0", 40, Color{1, 1, 1, 0.95f});
  m->bestUI = bestUI;
  // The ball's bounce value in a captioned chip at the top left, in the look of the coin chip
  // at the top right: the number says how the ball bounces, not a second score.
  GameObject* bounce = Node("BounceChip", canvasObject, {0, 1}, {0, 1}, {115, -62}, {190, 80});
  AddImage(bounce, Color{0, 0, 0, 0.28f}, KitPill(), false);
  GameObject* caption = Node("BounceCaption", bounce, {0, 0}, {0.5f, 1}, {10, 0}, {0, 0});
  AddText(caption, "弹力", 36, Color{1, 1, 1, 0.85f});
  GameObject* scoreNow = Node("ScoreNowText", bounce, {0.5f, 0}, {1, 1}, {-10, 0}, {0, 0});
  m->scoreNowText = AddText(scoreNow, "3", 44);
  GameObject* coins = Node("Coins", canvasObject, {1, 1}, {1, 1}, {-150, -70}, {240, 70});
  GameObject* coinIcon = Node("CoinIcon", coins, {0, 0.5f}, {0, 0.5f}, {30, 0}, {56, 56});
  AddImage(coinIcon, kGold, Disc(), false);
  GameObject* coinText = Node("CurrencyText", coins, {0, 0}, {1, 1}, {40, 0}, {-80, 0});
  m->currencyText = AddText(coinText, "0", 50, kWhite, ui::TextAnchor::MiddleLeft);

  // Progress bar with the current and the next level in circles at its ends; the bar's box holds
  // the track and both circles.
  GameObject* barBox = Node("ProgressBar", canvasObject, top, top, {0, -150}, {644, 84});
  GameObject* bar = Node("ProgressTrack", barBox, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 30});
  AddImage(bar, Color{1, 1, 1, 0.35f}, nullptr, false);
  GameObject* fill = Node("Progress", bar, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  m->progression = AddImage(fill, kTeal, nullptr, false);
  m->progression->type = ui::Image::Type::Filled;
  m->progression->fillMethod = ui::Image::FillMethod::Horizontal;
  m->progression->SetFillAmount(0.f);
  GameObject* from = Node("LevelFrom", bar, {0, 0.5f}, {0, 0.5f}, {0, 0}, {84, 84});
  AddImage(from, kTeal, Disc(), false);
  m->levelFrom = Label(from, "1", 44);
  GameObject* to = Node("LevelTo", bar, {1, 0.5f}, {1, 0.5f}, {0, 0}, {84, 84});
  AddImage(to, Color{1, 1, 1, 0.9f}, Disc(), false);
  m->levelTo = Label(to, "2", 44, kDark);
  // The endless level cannot be finished: its goal circle shows an infinity sign, and the ball's
  // "next level" number goes to a label that is never shown.
  if (engine::Prefs::GetInt(game::StoredKeys::kCurrentLevel) == game::Base::kEndlessLevel) {
    m->levelTo->gameObject().SetActive(false);
    Label(to, "∞", 72, kDark)->gameObject().SetName("LevelToEndless");
  }
  GameObject* pin = Node("LevelPassedPin", to, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  m->LevelPassedPin = AddImage(pin, kGold, Disc(), false);
  pin->SetActive(false);
  menu->pointStart = &from->transform();
  menu->pointEnd = &to->transform();
  menu->colorStart = kTeal;
  menu->colorEnd = kPink;
  // The blim pulse on the goal circle once the level is mostly done.
  auto blim =
      ScalePulse("Blim", 0.6f, {0.f, 0.3f, 0.6f}, {{1, 1, 1}, {1.18f, 1.18f, 1}, {1, 1, 1}}, true);
  menu->blimAnimator = to->AddComponent<engine::Animator>([&](engine::Animator& a) {
    a.AddState("Base Layer.Blim", blim);
    a.defaultState = "Base Layer.Blim";
  });
  menu->blimAnimator->SetEnabled(false);
  GameObject* grow = GameObject::Create("PsGrow");
  menu->psGrow = Burst(grow, kWhite, kTeal, 8, 0.05f, 0.012f, 0.4f);
}

void BuildSmashFlash(GameObject* canvasObject) {
  GameObject* flash = Node("SmashFlash", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  ui::Image* image = AddImage(flash, Color{1, 1, 1, 0}, nullptr, false);
  image->SetEnabled(false);
  flash->AddComponent<SmashFlash>([&](SmashFlash& f) { f.image = image; });
}

}  // namespace content::run
