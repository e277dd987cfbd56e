// The slide shared by the kit's sliding panels (the simulated native-ad panel and the pop-out
// panel): one animation task that grows or shrinks a panel along its pop-out axis over
// `AnimaTime` seconds of scaled time, following `OpenCurve`. Each panel keeps its own rules for
// when a slide starts and what stops one; this is only the slide itself.
#pragma once

#include "engine/core/task.h"
#include "engine/core/time.h"

namespace adkit {

/// Which way a slide runs.
enum class SlideWay { Open, Close };

/// Nothing to do when a slide ends.
struct NoSlideEnd {
  void operator()() const {}
};

/// The slide task for `panel`, which offers the fields `initSize`, `popSize`, `AnimaTime`,
/// `OpenCurve`, `_openPanel`, `PanelInOpenAnimal`, `PanelInCloseAnimal` and `SetSize(float)`.
///
/// The slide's running flag is set at once. Each end of a frame adds the frame's scaled time to
/// the timer and sets the size `initSize` + `popSize` × the curve at timer ÷ `AnimaTime` (run
/// backwards when closing). Once the timer reaches `AnimaTime`, the exact end size follows, then
/// `_openPanel` says which end was reached, then `onEnd` runs, and the flag is cleared last. A
/// slide stopped on the way leaves the size where it stood and its flag set.
///
/// `panel` must outlive the task; the panel's component owns the task, so it does.
template <class Panel, class OnEnd = NoSlideEnd>
engine::Task SlidePanel(Panel& panel, SlideWay way, OnEnd onEnd = {}) {
  const bool opening = way == SlideWay::Open;
  bool& running = opening ? panel.PanelInOpenAnimal : panel.PanelInCloseAnimal;
  running = true;
  float timer = 0.f;
  const engine::EndOfFrame endOfFrame;  // one wait object for every wait of this slide
  while (timer < panel.AnimaTime) {
    co_await endOfFrame;
    timer += engine::Time::deltaTime();
    const float t = timer / panel.AnimaTime;
    panel.SetSize(panel.initSize + panel.popSize * panel.OpenCurve.Evaluate(opening ? t : 1.f - t));
  }
  panel.SetSize(opening ? panel.initSize + panel.popSize : panel.initSize);
  panel._openPanel = opening;
  onEnd();
  running = false;
}

}  // namespace adkit
