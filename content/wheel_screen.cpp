// The wheel of fortune: eight prize sectors, the pointer, the spin button and the prize panel.
#include "content/content.h"
#include "content/run_parts.h"
#include "content/run_screens.h"
#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"
#include "game/ball.h"
#include "game/menu.h"

namespace content {

// Entry k colours sector k in BuildWheelScreen, whose loop runs over eight sectors, so the length
// and that loop bound must change together.
const std::array<engine::Color, 8> kWheelSectorColours = {
    engine::Color::Hex(0xE84A5F), engine::Color::Hex(0x3FC1C9), engine::Color::Hex(0xFDCB6E),
    engine::Color::Hex(0x6C5CE7), engine::Color::Hex(0x00B894), engine::Color::Hex(0xFD79A8),
    engine::Color::Hex(0x0984E3), engine::Color::Hex(0xE17055)};

}  // namespace content

namespace content::run {

void BuildWheelScreen(GameObject* canvasObject, game::mc* /*m*/, game::UI* menu) {
  const Vec2 centre{0.5f, 0.5f};
  GameObject* wheelPanel = Node("SpinWheel", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // The dim backdrop covers the whole screen and takes presses, so they do not reach the controls
  // behind an open wheel.
  AddImage(wheelPanel, Color{0, 0, 0, 0.7f}, nullptr, true);
  GameObject* wheel = Node("SpinWheelRounded", wheelPanel, centre, centre, {0, 120}, {760, 760});
  AddImage(wheel, kWhite, Disc(), false);
  for (int k = 0; k < 8; ++k) {
    // Sector k sits at −45° × k on the wheel, so a wheel turn of 45° × k brings it to the
    // pointer at the top.
    const engine::Quat turn = engine::EulerToQuat({0.f, 0.f, -45.f * static_cast<float>(k)});
    GameObject* sector =
        Node("Sector" + std::to_string(k), wheel, centre, centre, {0, 0}, {170, 170});
    // For k = 2 the turn is −90°, which carries (0, 260) to (260, 0), right of the hub: the
    // sectors run clockwise from the top. A sector reaches 260 + 85 = 345 from the hub, inside the
    // disc's radius of 380.
    const Vec3 at = turn * Vec3(0.f, 260.f, 0.f);
    ui::EnsureRect(sector)->SetAnchoredPosition({at.x, at.y});
    // The sector turns by the same angle, so its number reads upright once the wheel has brought
    // it to the top.
    sector->transform().SetLocalRotation(turn);
    AddImage(sector, kWheelSectorColours[static_cast<size_t>(k)], Disc(), false);
    // The number comes from the menu's own prize table, which therefore needs an entry for each of
    // the eight sectors.
    Label(sector, std::to_string(game::UI::kPrizes[k]), 48);
  }
  // A child of the panel rather than of the wheel, so it stays put while the wheel turns. The
  // wheel's top edge is at 120 + 380 = 500 and the pointer's lower end at 530 − 45 = 485, so it
  // overlaps the rim a little.
  GameObject* pointer = Node("WheelPointer", wheelPanel, centre, centre, {0, 530}, {60, 90});
  AddImage(pointer, kGold, nullptr, false);
  menu->spinWheelRounded = wheel;
  menu->fortuneSpinButtonRounded = WideButton("SpinButton", wheelPanel, centre, {0, -420},
                                              {420, 130}, kGold, "转动", 64, menu, "Spin");
  GameObject* prizeBG = Node("PrizeBG", wheelPanel, centre, centre, {0, 120}, {800, 420});
  AddImage(prizeBG, Color{0.1f, 0.1f, 0.15f, 0.9f}, nullptr, false);
  Label(prizeBG, "恭喜获得", 70, kGold)->gameObject().transform().SetLocalPosition({0, 110, 0});
  GameObject* prizeText = Node("PrizeMoneyText", prizeBG, centre, centre, {0, -40}, {700, 160});
  menu->prizeMoneyTextRounded = AddText(prizeText, "+0", 110, kWhite);
  // Hidden on its own as well as through its parent: activating the prize panel alone shows the
  // heading without the amount.
  prizeText->SetActive(false);
  menu->prizeBGRounded = prizeBG;
  prizeBG->SetActive(false);
  menu->SpinWheel = wheelPanel;
  wheelPanel->SetActive(false);
}

}  // namespace content::run
