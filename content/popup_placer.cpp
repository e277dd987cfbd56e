// Score pop-ups beside the ball, stacked on streaks, never over a menu.
#include "content/popup_placer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/ball.h"
#include "game/menu.h"

namespace content {
namespace {

// The pop-ups showing now, per stack; entries of destroyed pop-ups read as empty.
std::vector<engine::Ref<PopUpPlacer>>& Showing() {
  static std::vector<engine::Ref<PopUpPlacer>> showing;
  return showing;
}

bool Active(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

}  // namespace

void PopUpPlacer::Awake() { Place(); }

void PopUpPlacer::Place() {
  auto& showing = Showing();
  std::erase_if(showing, [](const engine::Ref<PopUpPlacer>& p) { return !p; });
  int below = 0;
  for (const auto& p : showing)
    if (p.get() != this && p->stack == stack) ++below;
  showing.emplace_back(this);

  game::mc* ball = game::mc::Instance();
  engine::Camera* camera = engine::Camera::main();
  auto* rt = gameObject().GetComponent<engine::ui::RectTransform>();
  engine::ui::RectTransform* parent = rt ? rt->parentRect() : nullptr;
  if (!ball || !camera || !rt || !parent) return;
  const engine::Vec3 s = camera->WorldToScreenPoint(ball->transform().position());
  const engine::Vec2 scale = parent->screenScale();
  if (!(scale.x > 0.f) || !(scale.y > 0.f)) return;
  // From the parent's pivot to the ball, in the parent's units; the anchors of a pop-up sit at
  // the middle of its (full-screen) parent, where the parent's pivot is.
  engine::Vec2 at = (engine::Vec2(s.x, s.y) - parent->screenPivot()) / scale;
  at += offset;
  // Kept on the screen, whatever the ball's place; a streak piles up from there.
  const engine::ui::Rect area = parent->rect();
  const engine::ui::Rect self = rt->rect();
  const float topY = area.y + area.height - (self.y + self.height);
  at.x = std::clamp(at.x, area.x - self.x, area.x + area.width - (self.x + self.width));
  at.y = std::clamp(at.y, area.y - self.y, topY);
  at.y = std::min(at.y + stackStep * static_cast<float>(below), topY);
  rt->SetAnchoredPosition(at);
}

bool PopUpPlacer::MenuShown() const {
  game::mc* ball = game::mc::Instance();
  game::UI* ui = game::UI::Instance();
  return (ball && (Active(ball->restartMenu) || Active(ball->winMenu))) ||
         (ui && (Active(ui->reviveBlock) || Active(ui->SpinWheel)));
}

void PopUpPlacer::Update() {
  const bool hide = MenuShown();
  if (hide == hidden_) return;
  hidden_ = hide;
  for (auto& child : gameObject().children()) child->SetActive(!hide);
}

void PopUpPlacer::OnDestroy() {
  std::erase_if(Showing(),
                [this](const engine::Ref<PopUpPlacer>& p) { return !p || p.get() == this; });
}

}  // namespace content
