// The build list and template registration.
#include "content/content.h"

#include "content/kit_objects.h"
#include "engine/core/engine.h"

namespace content {

void Register(engine::Engine& engine) {
  // Scene builders stand in for stored scene data; the launcher and game scenes are filled by
  // their own modules as they land.
  engine.scenes().SetBuildList({
      {"launcher", [] { CreateKitObjects(); }},
      {"game", [] { BuildGameScene(); }},
  });
  RegisterRunTemplates(engine);
}

}  // namespace content
