// The game scene: column, platform templates, ball and camera.
#include "content/content.h"

namespace content {
void BuildGameScene() {}
}  // namespace content
