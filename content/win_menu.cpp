// The win menu shown when a level is cleared.
#include "content/run_parts.h"
#include "content/run_screens.h"
#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"
#include "game/ball.h"
#include "game/menu.h"

namespace content::run {

void BuildWinMenu(GameObject* canvasObject, game::mc* m, game::UI* /*menu*/) {
  const Vec2 centre{0.5f, 0.5f};
  GameObject* win = Node("WinMenu", canvasObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  AddImage(win, Color{0, 0, 0, 0.25f}, nullptr, false);
  GameObject* passed = Node("LevelText", win, centre, centre, {0, 200}, {1000, 140});
  m->levelText = AddText(passed, "", 90, kGold);  // written by the win
  m->winMenu = win;
  win->SetActive(false);
}

}  // namespace content::run
