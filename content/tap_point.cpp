// Screen points of UI objects, for scripted taps of the headless driver.
#include "content/content.h"
#include "engine/ui/lookup.h"

namespace content {
std::optional<glm::vec2> TapPoint(const std::string& objectName) {
  return engine::ui::TapPointOf(objectName);
}
}  // namespace content
