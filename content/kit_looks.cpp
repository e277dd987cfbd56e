// Fitting pictures, sharp promotional pictures, the loading bar, the switch and the breathing
// button (see kit_looks.h).
#include "content/kit_looks.h"

#include <algorithm>
#include <cmath>

#include "adkit/qx_canvas_controller.h"
#include "content/kit_art.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"

namespace content {

namespace ui = engine::ui;
using engine::GameObject;

// The smaller of the two ratios wins so neither side sticks out: a 240 x 300 picture in a 480 x
// 150 parent gets min(2, 0.5) = 0.5.
void FitInParent::Fit() {
  auto* rt = gameObject().GetComponent<ui::RectTransform>();
  ui::RectTransform* parent = rt ? rt->parentRect() : nullptr;
  if (!rt || !parent) return;
  const ui::Rect own = rt->rect(), room = parent->rect();
  // An unsized rectangle would divide by zero below.
  if (own.width <= 0.f || own.height <= 0.f) return;
  const float s = std::clamp(std::min(room.width / own.width, room.height / own.height), 0.f,
                             maxScale);
  // This runs every frame, so the scale is written only when it really changes.
  if (std::fabs(gameObject().transform().localScale().x - s) > 1e-4f)
    gameObject().transform().SetLocalScale({s, s, 1.f});
}

void PromoPicture::Show() {
  auto* image = gameObject().GetComponent<ui::Image>();
  engine::Transform* parent = gameObject().transform().parent();
  auto* panelImage = parent ? parent->gameObject().GetComponent<ui::Image>() : nullptr;
  auto* rt = gameObject().GetComponent<ui::RectTransform>();
  if (!image || !panelImage || !rt) return;
  const ui::Rect r = rt->screenRect();
  const int w = static_cast<int>(std::ceil(r.width)), h = static_cast<int>(std::ceil(r.height));
  // Repaints only for a new picture or size. A child without a sprite never returns here, so it
  // turns transparent even if the panel had no picture from the start.
  if (panelImage->sprite == shownFor_ && w == shownWidth_ && h == shownHeight_ && image->sprite)
    return;
  shownFor_ = panelImage->sprite;
  shownWidth_ = w, shownHeight_ = h;
  image->sprite = shownFor_ ? KitPromoPictureSized(shownFor_, w, h) : nullptr;
  image->color = shownFor_ ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0};
}

// The shown share only grows while enabled, so each opening must start it from zero.
void LoadingBarFill::OnEnable() {
  elapsed_ = 0.f;
  shown_ = 0.f;
  if (ui::Image* image = fill.get()) image->SetFillAmount(0.f);
}

void LoadingBarFill::LateUpdate() {
  elapsed_ += engine::Time::unscaledDeltaTime();
  const adkit::QX_CanvasController* canvas = adkit::QX_CanvasController::instance.get();
  float target = 0.f;
  if (canvas) {
    const bool done = canvas->async && canvas->async->isDone;
    const float progress = done ? 1.f : std::clamp(canvas->progressValue, 0.f, 1.f);
    const float minimum = canvas->MINI_LOADING_TIME;
    const float timeShare = minimum > 0.f ? std::clamp(elapsed_ / minimum, 0.f, 1.f) : 1.f;
    // The slower of load and clock leads: a load done 0.5 s into a 2 s minimum shows 0.25.
    target = std::min(progress, timeShare);
  }
  // Holds the bar when progress drops or the canvas is gone.
  shown_ = std::max(shown_, target);
  if (ui::Image* image = fill.get()) image->SetFillAmount(shown_);
}

void SwitchKnob::Place(bool jump) {
  const ui::Toggle* t = toggle.get();
  GameObject* k = knob.get();
  if (!t || !k) return;
  const float target = t->isOn() ? 1.f : 0.f;
  // Full travel takes 0.2 s, so a 0.05 s frame moves a quarter of the way.
  const float step = engine::Time::unscaledDeltaTime() / 0.2f;
  at_ = jump ? target : (at_ < target ? std::min(target, at_ + step) : std::max(target, at_ - step));
  auto* rt = k->GetComponent<ui::RectTransform>();
  ui::RectTransform* track = rt ? rt->parentRect() : nullptr;
  if (!rt || !track) return;
  const float reach = std::max(0.f, track->rect().width * 0.5f - inset);
  // Maps 0..1 to -reach..reach around the centre: a 160 wide track with inset 36 gives -44 to 44.
  rt->SetAnchoredPosition({reach * (2.f * at_ - 1.f), 0.f});
}

void Breathe::LateUpdate() {
  time_ += engine::Time::unscaledDeltaTime();
  // Starts at scale 1 and peaks at 1 + amount half a period later; period must not be zero.
  const float s = 1.f + amount * 0.5f * (1.f - std::cos(2.f * 3.14159265f * time_ / period));
  gameObject().transform().SetLocalScale({s, s, 1.f});
}

}  // namespace content
