// Buttons, toggles and sliders.
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/pointer_event.h"

namespace engine::ui {

// Turns clicks, calls from code and pointer positions into widget state and listener calls. The
// toggle and slider setters store the new value first, refresh what is shown next and run the
// listeners last, so a listener sees the finished state. A pointer on a slider goes through
// FollowPointer and SetNormalizedValue to Set, the one place that stores the value.
bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

const ReceiverTable& Button::receivers() const {
  static const ReceiverTable table = ReceiverTable::Of<Button>({{"Click", &Button::ClickByName}});
  return table;
}

void Toggle::SetIsOn(bool on) {
  // The value is stored before the event runs, so a listener that sets the same value again stops
  // here instead of recursing.
  if (on == isOn_) return;
  isOn_ = on;
  ShowState();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowState();
}

void Toggle::ShowState() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

float Slider::normalizedValue() const {
  float span = max_ - min_;
  // Equal ends would divide by zero; the negated test also catches a span that is not a number.
  if (!(std::fabs(span) > 0.f)) return 0.f;
  return Clamp01((value_ - min_) / span);
}

void Slider::SetMinValue(float v) {
  if (std::isnan(v)) return;
  min_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  if (std::isnan(v)) return;
  max_ = v;
  Set(value_, true);
  // Set skips the visuals when the value stays the same, but its fraction still moves: 5 is at 0.5
  // in 0..10 and at 0.25 in 0..20.
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  Set(Lerp(min_, max_, Clamp01(t)), true);
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  // The minimum may lie above the maximum, while std::clamp needs its bounds in order.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  int axis = (direction == Direction::BottomToTop || direction == Direction::TopToBottom) ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    Vec2 mn = fill->anchorMin(), mx = fill->anchorMax();
    mn[axis] = reverse ? 1.f - t : 0.f;
    mx[axis] = reverse ? 1.f : t;
    if (mn != fill->anchorMin() || mx != fill->anchorMax()) fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 mn = handle->anchorMin(), mx = handle->anchorMax();
    mn[axis] = mx[axis] = reverse ? 1.f - t : t;
    if (mn != handle->anchorMin() || mx != handle->anchorMax()) handle->SetAnchors(mn, mx);
  }
}

void Slider::FollowPointer(Vec2 p) {
  // The track is the handle's or the fill's container when there is one, else the slider itself.
  RectTransform* track = nullptr;
  if (RectTransform* h = handleRect.get()) track = h->parentRect();
  if (!track)
    if (RectTransform* f = fillRect.get()) track = f->parentRect();
  if (!track) track = gameObject().GetComponent<RectTransform>();
  if (!track) return;
  Rect r = track->screenRect();
  int axis = (direction == Direction::BottomToTop || direction == Direction::TopToBottom) ? 1 : 0;
  float len = axis == 0 ? r.width : r.height;
  if (!(len > 0.f)) return;
  // For a track at x 100 and 200 wide, a pointer at 150 gives 0.25, or 0.75 right to left;
  // SetNormalizedValue clamps positions past the ends.
  float t = ((axis == 0 ? p.x - r.x : p.y - r.y)) / len;
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.f - t;
  SetNormalizedValue(t);
}

void Slider::PointerPressed(const PointerEventData& e) { FollowPointer(e.position); }
void Slider::PointerDragged(const PointerEventData& e) { FollowPointer(e.position); }

}  // namespace engine::ui
