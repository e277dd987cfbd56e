// The screens of the run's menu canvas. BuildRunContent makes the canvas and its `UI` component,
// then each builder adds its screen and wires it to the ball controller and the menu.
#pragma once

namespace engine {
class GameObject;
}
namespace game {
class mc;
class UI;
}  // namespace game

namespace content::run {

/// Labels and progress bar: score, best score, coins, the current and the next level.
void BuildHud(engine::GameObject* canvasObject, game::mc* m, game::UI* menu);
/// The start menu ("MainMenu"): play control, settings group, shop, wheel and level-up buttons.
void BuildStartMenu(engine::GameObject* canvasObject, game::mc* m, game::UI* menu);
/// The restart menu ("RestartMenu") and the revive offer ("ReviveBlock") above it.
void BuildRestartMenu(engine::GameObject* canvasObject, game::mc* m, game::UI* menu);
/// The win menu ("WinMenu") with the level-passed text.
void BuildWinMenu(engine::GameObject* canvasObject, game::mc* m, game::UI* menu);
/// The first-run drag hint ("DragHint") over the column.
void BuildDragHint(engine::GameObject* canvasObject);
/// The flash over the run on a smash and on the finish ("SmashFlash"), above the labels.
void BuildSmashFlash(engine::GameObject* canvasObject);
/// The wheel of fortune ("SpinWheel"): sectors, pointer, spin button and prize panel.
void BuildWheelScreen(engine::GameObject* canvasObject, game::mc* m, game::UI* menu);

}  // namespace content::run
