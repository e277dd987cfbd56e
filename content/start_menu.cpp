// The start menu: the full-screen play control, the settings group, the shop, no-ads, wheel and
// level-up buttons.
#include "content/run_parts.h"
#include "content/run_screens.h"
#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"
#include "game/ball.h"
#include "game/menu.h"

namespace content::run {

void BuildStartMenu(GameObject* canvasObject, game::mc* m, game::UI* menu) {
  const Vec2 centre{0.5f, 0.5f};
  GameObject* mainMenu = Node("MainMenu", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  menu->MM = mainMenu;
  // The whole screen is the play control; the other buttons sit above it.
  GameObject* play = Node("PlayButton", mainMenu, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(play, Color{0, 0, 0, 0}, nullptr, true);
  AddButton(play, menu, "Play");
  GameObject* hint = Node("TapToPlay", mainMenu, {0.5f, 0.f}, {0.5f, 0.f}, {0, 470}, {900, 110});
  AddText(hint, "点击开始", 72);

  // The left column of round buttons starts below the level disc at the progress bar's end; the
  // leaderboard (a star) and the prize wheel (a wheel) have icons of their own.
  RoundButton("SettingsButton", mainMenu, {0, 1}, {100, -310}, 120, Color{1, 1, 1, 0.85f}, "≡",
              60, menu, "SettingsClicked");
  menu->soundButton = RoundButton("SoundButton", mainMenu, {0, 1}, {100, -450}, 110, kTeal, "", 0,
                                  menu, "SoundsClicked");
  // The switch's two looks: a note on the teal disc while sound is on; a grey disc with a dimmed
  // note struck through by a red bar while it is off.
  GameObject* soundOn =
      Node("SoundOnIcon", menu->soundButton.get(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Label(soundOn, "♪", 56);
  menu->soundOnIcon = soundOn;
  GameObject* soundOff =
      Node("SoundOffIcon", menu->soundButton.get(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(soundOff, Color::Hex(0x8A9399), Disc(), false);
  Label(soundOff, "♪", 56, Color{1, 1, 1, 0.55f});
  GameObject* strike = Node("Strike", soundOff, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {96, 12});
  strike->transform().SetLocalEulerAngles({0.f, 0.f, 45.f});
  AddImage(strike, Color::Hex(0xD63031), nullptr, false);
  menu->soundOffIcon = soundOff;
  soundOff->SetActive(false);
  menu->restoreButton = RoundButton("RestoreButton", mainMenu, {0, 1}, {100, -580}, 110, kTeal, "↺",
                                    56, menu, "RestorePurchases");
  menu->gcButton = RoundButton("LeaderboardButton", mainMenu, {0, 1}, {100, -710}, 110, kTeal, "★",
                               56, menu, "ShowGC");
  menu->noadsButton = RoundButton("NoAdsButton", mainMenu, {1, 1}, {-100, -510}, 110, kPink,
                                  "免广告", 30, menu, "BuyNoAds");
  menu->shopButton = RoundButton("ShopButton", mainMenu, {0, 1}, {100, -450}, 110, kGold, "商店",
                                 36, menu, "ShopClicked");
  // The group starts hidden, the shop button shown.
  menu->soundButton->SetActive(false);
  menu->restoreButton->SetActive(false);
  menu->gcButton->SetActive(false);
  GameObject* comingSoon = Node("ComingSoon", mainMenu, centre, centre, {0, 200}, {800, 120});
  AddText(comingSoon, "皮肤即将上线", 64, kGold);
  comingSoon->transform().SetLocalScale({0, 0, 1});
  auto soon = ScalePulse("comingSoon", 1.6f, {0.f, 0.2f, 1.3f, 1.6f},
                         {{0, 0, 1}, {1.1f, 1.1f, 1}, {1, 1, 1}, {0, 0, 1}});
  menu->skinsComingSoon = comingSoon->AddComponent<engine::Animator>(
      [&](engine::Animator& a) { a.AddState("Base Layer.comingSoon", soon); });
  RoundButton("WheelButton", mainMenu, {1, 1}, {-100, -380}, 110, kGold, "☸", 64, menu,
              "WheelofFortune");
  // The level-up purchase says what it buys (a new ornament, with a small one of its own) and
  // what it costs, behind a coin mark. It stands between the start prompt and the drag hint,
  // over the open column and above the bottom edge, where the kit's panels come up.
  GameObject* levelUp = WideButton("LevelUpButton", mainMenu, {0.5f, 0.f}, {0, 640}, {640, 130},
                                   kGold, "", 48, m, "LevelUp");
  GameObject* ornament = Node("LevelUpOrnament", levelUp, {0, 0.5f}, {0, 0.5f}, {75, 0}, {56, 56});
  ornament->transform().SetLocalEulerAngles({0.f, 0.f, 45.f});
  AddImage(ornament, Color::Hex(0x6C5CE7), nullptr, false);
  GameObject* what = Node("LevelUpCaption", levelUp, {0, 0.5f}, {0, 0.5f}, {240, 0}, {250, 90});
  AddText(what, "解锁装饰", 50, kDark);
  GameObject* coin = Node("LevelUpCoin", levelUp, {1, 0.5f}, {1, 0.5f}, {-205, 0}, {64, 64});
  AddImage(coin, Color::Hex(0xB7791F), CoinIcon(), false);
  GameObject* priceObject = Node("LevelUpText", levelUp, {1, 0.5f}, {1, 0.5f}, {-95, 0}, {140, 90});
  m->levelUpText = AddText(priceObject, "100", 54, kDark, ui::TextAnchor::MiddleLeft);
  m->AnimatedButton = levelUp;
  levelUp->SetActive(false);
}

}  // namespace content::run
