// The labels and the progress bar of the run: the score at the top centre with the best score
// under it, the coins at the top right, and the level circles at the ends of the bar.
#include "content/run_parts.h"
#include "content/run_screens.h"
#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"
#include "game/ball.h"
#include "game/menu.h"

namespace content::run {

void BuildHud(GameObject* canvasObject, game::mc* m, game::UI* menu) {
  const Vec2 top{0.5f, 1.f}, centre{0.5f, 0.5f};
  // Labels: score large at the top centre, the best score under it, coins at the top right.
  GameObject* scoreObject = Panel("ScoreText", canvasObject, top, top, {0, -330}, {600, 160});
  m->scoreText = AddText(scoreObject, "0", 130);
  GameObject* bestUI = Panel("BestUI", canvasObject, top, top, {0, -440}, {600, 70});
  m->best = AddText(bestUI, "最佳: 0", 46, Color{1, 1, 1, 0.85f});
  m->bestUI = bestUI;
  GameObject* scoreNow = Panel("ScoreNowText", canvasObject, {0, 1}, {0, 1}, {70, -70}, {100, 60});
  m->scoreNowText = AddText(scoreNow, "3", 34, Color{1, 1, 1, 0.6f});
  GameObject* coins = Panel("Coins", canvasObject, {1, 1}, {1, 1}, {-150, -70}, {240, 70});
  GameObject* coinIcon = Panel("CoinIcon", coins, {0, 0.5f}, {0, 0.5f}, {30, 0}, {56, 56});
  AddImage(coinIcon, kGold, Disc(), false);
  GameObject* coinText = Panel("CurrencyText", coins, {0, 0}, {1, 1}, {40, 0}, {-80, 0});
  m->currencyText = AddText(coinText, "0", 50, kWhite, ui::TextAnchor::MiddleLeft);

  // Progress bar with the current and the next level in circles at its ends.
  GameObject* bar = Panel("ProgressBar", canvasObject, top, top, {0, -170}, {640, 34});
  AddImage(bar, Color{1, 1, 1, 0.35f}, nullptr, false);
  GameObject* fill = Panel("Progress", bar, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  m->progression = AddImage(fill, kTeal, nullptr, false);
  m->progression->type = ui::Image::Type::Filled;
  m->progression->fillMethod = ui::Image::FillMethod::Horizontal;
  m->progression->SetFillAmount(0.f);
  GameObject* from = Panel("LevelFrom", bar, {0, 0.5f}, {0, 0.5f}, {0, 0}, {100, 100});
  AddImage(from, kTeal, Disc(), false);
  m->levelFrom = Label(from, "1", 50);
  GameObject* to = Panel("LevelTo", bar, {1, 0.5f}, {1, 0.5f}, {0, 0}, {100, 100});
  AddImage(to, Color{1, 1, 1, 0.9f}, Disc(), false);
  m->levelTo = Label(to, "2", 50, kDark);
  GameObject* pin = Panel("LevelPassedPin", to, {0, 0}, {1, 1}, {0, 0}, {0, 0});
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

}  // namespace content::run
