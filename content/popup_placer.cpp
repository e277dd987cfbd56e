// Score pop-ups as one combo label beside the ball, growing on streaks, below the HUD and never
// over a menu.
#include "content/popup_placer.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/column.h"
#include "game/menu.h"

namespace content {
namespace {

// The pop-ups showing now, oldest first; entries of destroyed pop-ups read as empty.
std::vector<engine::Ref<PopUpPlacer>>& Showing() {
  static std::vector<engine::Ref<PopUpPlacer>> showing;
  return showing;
}

bool Active(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

// The lowest screen edge of the HUD's labels and their discs and chips (+inf without a HUD).
float HudBottom(const game::mc& ball) {
  float bottom = 1e30f;
  auto take = [&](const engine::Ref<engine::ui::Text>& text, bool withParent) {
    if (!text) return;
    engine::GameObject* o = &text->gameObject();
    if (withParent && o->transform().parent()) o = &o->transform().parent()->gameObject();
    if (!o->activeInHierarchy()) return;
    if (auto* rt = o->GetComponent<engine::ui::RectTransform>())
      bottom = std::min(bottom, rt->screenRect().y);
  };
  take(ball.scoreText, false);
  take(ball.best, false);
  take(ball.currencyText, true);
  take(ball.scoreNowText, true);
  take(ball.levelFrom, true);
  take(ball.levelTo, true);
  return bottom;
}

}  // namespace

void PopUpPlacer::Awake() { Place(); }

float PopUpPlacer::ScaleFor(int steps) const {
  return std::clamp(1.f + growth * static_cast<float>(steps - 1), 1.f, maxScale);
}

void PopUpPlacer::ShowChildren(bool show) {
  for (auto& child : gameObject().children()) child->SetActive(show);
}

void PopUpPlacer::Place() {
  auto& showing = Showing();
  std::erase_if(showing, [](const engine::Ref<PopUpPlacer>& p) { return !p; });
  // The leader this one goes with, or the label this one replaces.
  PopUpPlacer* leader = nullptr;
  for (const auto& p : showing) {
    if (p.get() == this || p->replaced_) continue;
    if (follows >= 0 && p->stack == follows && p->follows < 0) leader = p.get();
    if (follows < 0 && (p->stack == stack || p->follows == stack)) {
      p->replaced_ = true;
      p->ShowChildren(false);
    }
  }
  showing.emplace_back(this);

  auto* rt = gameObject().GetComponent<engine::ui::RectTransform>();
  engine::ui::RectTransform* parent = rt ? rt->parentRect() : nullptr;
  game::mc* ball = game::mc::Instance();
  if (!rt || !parent || !ball) return;
  const engine::Vec2 screenScale = parent->screenScale();
  if (!(screenScale.x > 0.f) || !(screenScale.y > 0.f)) return;

  float scale = 1.f;
  engine::Vec2 at{0.f};
  if (follows >= 0) {
    auto* leaderRect =
        leader ? leader->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!leaderRect) {  // nothing to go with: stand beside the ball
      follows = -1;
      Place();
      return;
    }
    scale = leader->transform().localScale().x;
    at = leaderRect->anchoredPosition() + offset * scale;
  } else {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // The combo in level units: the points a pop-up shows over the level's unit.
    const int unit = game::Base::currentLevel + 1;
    scale = ScaleFor(std::max(1, ball->scoreInRow / std::max(1, unit)));
    const engine::Vec3 s = camera->WorldToScreenPoint(ball->transform().position());
    // From the parent's pivot to the ball, in the parent's units; the anchors of a pop-up sit at
    // the middle of its (full-screen) parent, where the parent's pivot is.
    at = (engine::Vec2(s.x, s.y) - parent->screenPivot()) / screenScale;
    // A larger label keeps its near edge where a small one has it.
    at += offset + engine::Vec2(offset.x > 0.f ? (scale - 1.f) * 120.f : 0.f, 0.f);
  }
  transform().SetLocalScale({scale, scale, 1.f});

  // Kept on the screen, and its top (after the rise) under the HUD's lowest label.
  const engine::ui::Rect area = parent->rect();
  const engine::ui::Rect self = rt->rect();
  const float top = std::min(area.y + area.height,
                             (HudBottom(*ball) - parent->screenPivot().y) / screenScale.y);
  const float highest = top - (self.y + self.height + rise) * scale;
  at.x = std::clamp(at.x, area.x - self.x * scale, area.x + area.width - (self.x + self.width) * scale);
  at.y = std::clamp(at.y, area.y - self.y * scale, std::max(area.y - self.y * scale, highest));
  rt->SetAnchoredPosition(at);
}

bool PopUpPlacer::MenuShown() const {
  game::mc* ball = game::mc::Instance();
  game::UI* ui = game::UI::Instance();
  return (ball && (Active(ball->restartMenu) || Active(ball->winMenu))) ||
         (ui && (Active(ui->reviveBlock) || Active(ui->SpinWheel)));
}

void PopUpPlacer::Update() {
  const bool hide = replaced_ || MenuShown();
  if (hide == hidden_) return;
  hidden_ = hide;
  ShowChildren(!hide);
}

void PopUpPlacer::OnDestroy() {
  std::erase_if(Showing(),
                [this](const engine::Ref<PopUpPlacer>& p) { return !p || p.get() == this; });
}

}  // namespace content
