// Colour copies and progress-eased blends between scheme materials, and the start-up texture swap.
#include "game/color_scheme.h"

#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "game/ball.h"
#include "game/column.h"

namespace game {

void colorSchemen::SwitchColors(const engine::MaterialPtr& matRef, const engine::MaterialPtr& mat) {
  if (!matRef || !mat) return;
  for (const char* property : kColorProperties) matRef->SetColor(property, mat->GetColor(property));
}

float colorSchemen::EasedProgress(float p) {
  return engine::Clamp01(std::sin(p * std::numbers::pi_v<float> * 0.5f));
}

float colorSchemen::LevelProgress() {
  mc* ball = mc::Instance();
  Base* column = Base::Instance();
  if (!ball || !column) return 0.f;
  // A column of one platform has no span to progress along; dividing by zero would give a
  // non-number colour.
  const float last = static_cast<float>(column->platforms.size()) - 1.f;
  if (last <= 0.f) return 0.f;
  return static_cast<float>(ball->currentPlayformId) / last;
}

void colorSchemen::SwitchColorsLerped(const engine::MaterialPtr& matRef,
                                      const engine::MaterialPtr& mat,
                                      const engine::MaterialPtr& matTo) {
  if (!matRef || !mat || !matTo) return;
  const float e = EasedProgress(LevelProgress());
  for (const char* property : kColorProperties) {
    const engine::Color c1 = mat->GetColor(property), c2 = matTo->GetColor(property);
    matRef->SetColor(property, {c1.r + (c2.r - c1.r) * e, c1.g + (c2.g - c1.g) * e,
                                c1.b + (c2.b - c1.b) * e, c1.a + (c2.a - c1.a) * e});
  }
}

void TextureChanger::Start() {
  if (mat) mat->SetTexture("_Texture", texturte);
}

}  // namespace game
