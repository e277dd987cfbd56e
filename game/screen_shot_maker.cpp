// Store screenshots: the camera renders into each target in turn, the target is read into an RGB
// texture and written as PNG (atomically, making the data folder when it is missing); the counter
// moves on only when both files exist.
#include "game/screen_shot_maker.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/store.h"
#include "engine/render/png_io.h"

namespace game {

std::filesystem::path ScreenShotMaker::PersistentDataPath() {
  return engine::Engine::HasCurrent() ? engine::Engine::Current().dataFolder()
                                      : std::filesystem::path();
}

void ScreenShotMaker::Update() {
  if (engine::Input::GetKeyDown(engine::Key::C)) StartTask(MakeScreenShots());
}

bool ScreenShotMaker::Capture(const engine::RenderTexturePtr& target, bool renderFirst,
                              const std::string& path) {
  engine::Camera* cam = camera.get();
  if (!target) {
    engine::Log::Error("ScreenShotMaker: a render target is missing; no screenshot for " + path);
    return false;
  }
  engine::PngImage image;
  {
    engine::Texture2D picture(target->width(), target->height(), engine::TextureFormat::RGB24,
                              false);
    engine::RenderTexture::SetActive(target);
    if (renderFirst && cam) cam->Render();
    picture.ReadPixels(0, 0, target->width(), target->height(), 0, 0);
    picture.Apply();
    engine::RenderTexture::SetActive(nullptr);
    image = picture.ToPngImage();
  }
  // Written atomically, into a data folder made on the spot when this is the first file in it.
  if (!engine::WritePngFile(path, image)) {
    engine::Log::Error("ScreenShotMaker: could not write " + path);
    return false;
  }
  return true;
}

engine::Task ScreenShotMaker::MakeScreenShots() {
  int j = engine::Prefs::HasKey(kNumberKey) ? engine::Prefs::GetInt(kNumberKey) : 0;
  // The stored number may be anything an int holds; at the top of the range it stays there (the
  // pair of that number is written again) instead of wrapping to a negative one.
  if (j < std::numeric_limits<int>::max()) j = j + 1;
  const std::string folder = PersistentDataPath().string();
  const std::string first = folder + "/iPhonePlus_" + std::to_string(j) + ".png";
  const std::string second = folder + "/iPadPro_" + std::to_string(j) + ".png";

  if (camera) camera->targetTexture = iPhonePlus;
  co_await engine::EndOfFrame();
  // On a failed file the camera goes back to the screen so the game stays visible.
  if (!Capture(iPhonePlus, true, first)) {
    if (camera) camera->targetTexture = nullptr;
    co_return;
  }
  if (camera) camera->targetTexture = nullptr;
  co_await engine::EndOfFrame();

  if (camera) camera->targetTexture = iPadPro;
  co_await engine::EndOfFrame();
  // The engine has just drawn this frame into the tablet target: read that frame as it is.
  if (!Capture(iPadPro, false, second)) {
    if (camera) camera->targetTexture = nullptr;
    co_return;
  }

  engine::Prefs::SetInt(kNumberKey, j);
  if (camera) camera->targetTexture = nullptr;
  engine::Log::Info("Screenshots saved to: " + second);
}

}  // namespace game
