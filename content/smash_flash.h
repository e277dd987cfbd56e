// A short flash over the run when the ball smashes through a platform and when it lands on the
// finish ring. Presentation only: it reads the ball's state and tints one full-screen image, so
// the run itself (physics, camera, score) is the same with or without it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine::ui {
class Image;
}
namespace game {
class mc;
}

namespace content {

/// On a full-screen image above the run's labels. Each smash (the ball's count of smashes
/// growing) flashes it white, and the finish gold, fading over `smashSeconds` or `finishSeconds`.
class SmashFlash : public engine::Component {
 public:
  /// The image that flashes; its own colour's alpha is set every frame.
  engine::Ref<engine::ui::Image> image;
  engine::Color smashColour{1.f, 1.f, 1.f, 0.4f};
  engine::Color finishColour{1.f, 0.86f, 0.45f, 0.55f};
  float smashSeconds = 0.18f;
  float finishSeconds = 0.45f;

  void Update() override;

  /// Starts a flash of `colour` fading over `seconds` (also for tests and other triggers).
  void Flash(const engine::Color& colour, float seconds);
  /// The alpha shown now (0 when no flash runs).
  float alpha() const;

 private:
  engine::Ref<game::mc> ball_;  // the ball whose smashes are counted
  int smashes_ = 0;
  bool finished_ = false;
  engine::Color colour_{1.f, 1.f, 1.f, 0.f};
  float length_ = 0.f, left_ = 0.f;
};

}  // namespace content
