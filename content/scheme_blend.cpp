// The column's colour blend by progress.
#include "content/scheme_blend.h"

namespace content {

void SchemeBlend::Update() {
  game::colorSchemen* s = scheme.get();
  if (!s || s->baseCylinder.size() < 2) return;
  s->SwitchColorsLerped(s->baseCylinderRef, s->baseCylinder[0], s->baseCylinder[1]);
}

}  // namespace content
