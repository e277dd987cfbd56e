// Screen points of UI objects, for scripted taps of the headless driver.
#include "content/content.h"
#include "engine/core/game_object.h"

namespace content {
std::optional<glm::vec2> TapPoint(const std::string& objectName) {
  // Filled in once the UI toolkit exposes rectangles in screen pixels.
  (void)objectName;
  return std::nullopt;
}
}  // namespace content
