// Canvases and the canvas scaler.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

// A canvas appearing or going away changes which rectangles are roots.
Canvas::Canvas() { RectTransform::InvalidateAll(); }
Canvas::Canvas(const Canvas& other)
    : Component(other),
      sortingOrder(other.sortingOrder),
      overrideSorting(other.overrideSorting),
      receivesPointer(other.receivesPointer) {
  RectTransform::InvalidateAll();
}
Canvas::~Canvas() {
  RectTransform::InvalidateAll();
  // A canvas may outlive the engine, so the current one is checked for first. Unregister can be
  // reached from OnDisable, OnDestroy and here, so it may get a canvas that was removed before.
  if (Engine::HasCurrent())
    if (auto* s = Engine::Current().findSystem<UISystem>()) s->Unregister(this);
}

float Canvas::scaleFactor() const {
  if (auto* scaler = gameObject().GetComponent<CanvasScaler>())
    return scaler->ComputeScale(static_cast<float>(Screen::width()),
                                static_cast<float>(Screen::height()));
  return 1.f;
}

bool Canvas::isRootCanvas() const {
  // The walk starts at the parent, so this object's own canvas does not count.
  for (GameObject* p = gameObject().parentObject(); p; p = p->parentObject())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // Goes on to the top instead of stopping at the first canvas, so the last one found is the
  // outermost.
  for (GameObject* p = gameObject().parentObject(); p; p = p->parentObject())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return root;
}

int Canvas::effectiveSortingOrder() const {
  const Canvas* c = this;
  // Climbs one canvas at a time until one overrides or none is above. Under a parent that
  // overrides with 5 inside a root of order 0, a plain child sorts by 5.
  while (!c->overrideSorting) {
    const Canvas* above = nullptr;
    for (GameObject* p = c->gameObject().parentObject(); p && !above; p = p->parentObject())
      above = p->GetComponent<Canvas>();
    if (!above) break;
    c = above;
  }
  // The field is public and takes any int, so the range is applied on reading: 40000 sorts as
  // 32767.
  return std::clamp(c->sortingOrder, -32768, 32767);
}

void Canvas::Awake() { EnsureRect(&gameObject())->UpdateLayout(); }
void Canvas::Reset() { EnsureRect(&gameObject())->UpdateLayout(); }
void Canvas::OnEnable() { UISystem::Get().Register(this); }
void Canvas::OnDisable() {
  // Looks the system up with findSystem, so there may be none; a current engine is required.
  if (auto* s = Engine::Current().findSystem<UISystem>()) s->Unregister(this);
}
void Canvas::OnDestroy() { OnDisable(); }

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  mode_ = mode;
  RectTransform::InvalidateAll();
}
void CanvasScaler::SetScaleFactor(float factor) {
  // NaN, infinity, zero and negative factors all become 1.
  constantFactor_ = std::isfinite(factor) && factor > 0.f ? factor : 1.f;
  RectTransform::InvalidateAll();
}
void CanvasScaler::SetReferenceResolution(Vec2 resolution) {
  reference_ = resolution;
  RectTransform::InvalidateAll();
}
void CanvasScaler::SetScreenMatch(ScreenMatch match) {
  screenMatch_ = match;
  RectTransform::InvalidateAll();
}
void CanvasScaler::SetMatchWidthOrHeight(float match) {
  // NaN is tested for separately because clamp would let it through.
  match_ = std::isfinite(match) ? std::clamp(match, 0.f, 1.f) : 0.f;
  RectTransform::InvalidateAll();
}

float CanvasScaler::ComputeScale(float screenWidth, float screenHeight) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return constantFactor_;
  // A degenerate reference resolution would divide by zero; it scales by 1 instead.
  if (!(reference_.x > 0.f) || !(reference_.y > 0.f)) return 1.f;
  // Working in logarithms makes doubling and halving cancel out. For 800 x 600 on a 1600 x 300
  // screen the values are 1 and -1; a match of 0.5 gives 0 and so scale 1, where averaging 2 and
  // 0.5 would give 1.25.
  float logWidth = std::log2(screenWidth / reference_.x);
  float logHeight = std::log2(screenHeight / reference_.y);
  // Expand ignores match_: the same screen gives -1 and so scale 0.5.
  if (screenMatch_ == ScreenMatch::Expand) return std::exp2(std::min(logWidth, logHeight));
  return std::exp2(Lerp(logWidth, logHeight, match_));
}

}  // namespace engine::ui
