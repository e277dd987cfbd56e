// The seconds label of a filled-image countdown.
#include "game/countdown_label.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace game {

void CountdownLabel::Update() {
  engine::ui::Image* image = fill.get();
  engine::ui::Text* label = text.get();
  if (!image || !label) return;
  // A hair below a whole second still reads as that second, so a full ring shows 4, not 5.
  const float left = std::max(0.f, image->fillAmount() * fullSeconds);
  const int seconds = static_cast<int>(std::ceil(left - 1e-3f));
  if (seconds == shown_) return;
  shown_ = seconds;
  label->SetText(std::to_string(seconds));
}

}  // namespace game
