// The store screenshot tool: on the C key it renders the scene's camera into a large-phone and a
// large-tablet render target and saves each as a 24-bit RGB PNG in the persistent data folder,
// numbered by the stored "ScreenShotNumber".
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/component.h"
#include "engine/core/task.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"

namespace game {

/// Makes a numbered pair of store screenshots per C key press.
class ScreenShotMaker : public engine::Component {
 public:
  /// The camera that is rendered.
  engine::Ref<engine::Camera> camera;
  /// Not used by the capture; the overlay it holds is not in the pictures.
  engine::Ref<engine::ui::Canvas> canvas;
  /// The two targets; their sizes are the sizes of the two pictures.
  engine::RenderTexturePtr iPhonePlus;
  engine::RenderTexturePtr iPadPro;

  /// The stored key holding the number of the last saved pair.
  static constexpr const char* kNumberKey = "ScreenShotNumber";

  /// Starts a capture when C went down this frame (a second press starts a second capture).
  void Update() override;
  /// The capture task: three frame ends long; stores the new number only after both files
  /// were written.
  engine::Task MakeScreenShots();

  /// The folder the pictures go to: the engine's persistent data folder.
  static std::filesystem::path PersistentDataPath();

 private:
  /// Reads `target` into a fresh RGB texture (rendering `camera` into it first when asked),
  /// encodes it and writes it to `path`. False (with an error line) when anything fails.
  bool Capture(const engine::RenderTexturePtr& target, bool renderFirst, const std::string& path);
};

}  // namespace game
