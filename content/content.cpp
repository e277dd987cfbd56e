// The build list and template registration.
#include "content/content.h"

#include <cstdlib>

#include "content/kit_objects.h"
#include "content/test_panels.h"
#include "engine/core/engine.h"
#include "engine/pick/world_pick.h"

namespace content {

std::filesystem::path ResourceFolder() {
  if (const char* env = std::getenv("RINGFALL_RESOURCES"); env && *env) return env;
  return RINGFALL_RESOURCE_DIR;
}

void Register(engine::Engine& engine) {
  // The kit's pictures and tune are made when first drawn or played (content/kit_art.h,
  // kit_music.h): nothing is made here.
  // Scene builders stand in for stored scene data; the launcher and game scenes are filled by
  // their own modules as they land.
  engine.scenes().SetBuildList({
      {"launcher",
       [] {
         CreateKitObjects();
         BuildLauncherScene();
       }},
      {"game", [] { BuildGameScene(); }},
  });
  if (engine.resources().folder().empty()) engine.resources().SetFolder(ResourceFolder());
  RegisterRunTemplates(engine);
  RegisterTestPanelTemplates(engine);
  // Presses outside the UI reach scene objects (the game's triggers and pickups).
  engine::UseCameraRayPicking(engine);
}

}  // namespace content
