// A label that shows the whole seconds left of a countdown drawn as a filled image, such as the
// revive offer's ring: the number follows the ring's fill.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

/// Shows ceil(fill amount x `fullSeconds`) on `text` every frame: a full ring of a four-second
/// countdown reads 4, an empty one 0. Scene data only; it changes nothing but the text.
class CountdownLabel : public engine::Component {
 public:
  /// The image whose fill amount runs the countdown.
  engine::Ref<engine::ui::Image> fill;
  /// The label that shows the seconds.
  engine::Ref<engine::ui::Text> text;
  /// The seconds a full image stands for.
  float fullSeconds = 4.f;

  void Update() override;

 private:
  int shown_ = -1;
};

}  // namespace game
