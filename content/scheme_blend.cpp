// The column's colour blend by progress.
#include "content/scheme_blend.h"

namespace content {

void SchemeBlend::Update() {
  game::colorSchemen* s = scheme.get();
  if (!s || s->baseCylinder.size() < 2) return;
  const engine::MaterialPtr &into = s->baseCylinderRef, &from = s->baseCylinder[0],
                            &to = s->baseCylinder[1];
  if (!into || !from || !to) return;
  Made now{game::colorSchemen::EasedProgress(game::colorSchemen::LevelProgress()),
           from.get(),
           to.get(),
           into.get(),
           from->version(),
           to->version(),
           into->version()};
  if (made_ && now == last_) return;
  s->SwitchColorsLerped(into, from, to);
  now.intoVersion = into->version();
  last_ = now;
  // Blending into one of its own sources changes that source: such a blend is made every frame.
  made_ = into != from && into != to;
}

}  // namespace content
