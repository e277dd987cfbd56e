// The smash and finish flash (see smash_flash.h).
#include "content/smash_flash.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/ball.h"

namespace content {

void SmashFlash::Flash(const engine::Color& colour, float seconds) {
  colour_ = colour;
  length_ = left_ = std::max(seconds, 1e-3f);
}

float SmashFlash::alpha() const {
  if (left_ <= 0.f) return 0.f;
  // Full at once, then an ease-out fade.
  const float t = left_ / length_;
  return colour_.a * t * t;
}

void SmashFlash::Update() {
  if (game::mc* ball = game::mc::Instance()) {
    // The ball counts its smashes: a count that grew is a new smash, also one that comes while
    // the last smash's burst still plays. A new ball, or a count that fell, starts the count
    // afresh.
    if (ball_.get() != ball || ball->smashes() < smashes_) {
      ball_ = ball;
      smashes_ = ball->smashes();
    }
    if (ball->smashes() > smashes_) Flash(smashColour, smashSeconds);
    smashes_ = ball->smashes();
    // The win writes the level-passed text; the run is then over.
    const bool finished = !ball->isActive && ball->levelText && !ball->levelText->text.empty();
    if (finished && !finished_) Flash(finishColour, finishSeconds);
    finished_ = finished;
  }
  left_ = std::max(0.f, left_ - engine::Time::deltaTime());
  if (engine::ui::Image* i = image.get()) {
    const float a = alpha();
    const engine::Color shown{colour_.r, colour_.g, colour_.b, a};
    if (i->color != shown) i->color = shown;
    const bool on = a > 0.f;
    if (i->enabled() != on) i->SetEnabled(on);
  }
}

}  // namespace content
