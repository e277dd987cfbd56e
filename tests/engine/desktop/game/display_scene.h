// What the drawing tests of the game share: the display check, a fresh folder per test, a window
// with the OpenGL renderer wired to an engine's draw system, and a fixture that draws one of the
// game's scenes on the desktop core profile or on an OpenGL ES 3.0 context.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/desktop/render_gl.h"
#include "engine/render/png_io.h"

namespace displaytest {

namespace fs = std::filesystem;

/// Whether a display is there; under the virtual display entry (RINGFALL_REQUIRE_DISPLAY) a
/// missing one is a failure rather than a reason to skip.
inline bool NeedDisplay() {
  if (std::getenv("DISPLAY")) return true;
  if (std::getenv("RINGFALL_REQUIRE_DISPLAY"))
    ADD_FAILURE() << "no DISPLAY under the virtual display";
  return false;
}

/// An empty folder under the temporary folder. The process id keeps parallel runs of the same
/// test (with and without the virtual display entry) apart.
inline fs::path Folder(const std::string& name) {
  auto dir =
      fs::temp_directory_path() / ("ringfall_display_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

/// A window and the OpenGL renderer drawing an engine's frames into it.
struct DisplayWindow {
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::GlRenderer> renderer;

  /// Opens the window without vsync (an ES context when `gles`), starts the renderer, sets the
  /// screen size and hands the renderer to `e`'s draw system. Fails the test when a step fails.
  void Open(engine::Engine& e, bool gles = false) {
    window = engine::MakeSdlWindow();
    engine::WindowConfig w;
    w.vsync = false;
    w.gles = gles;
    ASSERT_TRUE(window->Open(w));
    renderer = std::make_unique<engine::GlRenderer>();
    ASSERT_TRUE(renderer->Init());
    ASSERT_EQ(renderer->es(), gles);
    engine::Screen::SetSize(window->width(), window->height());
    auto& draw = e.system<engine::GlDrawSystem>();
    draw.renderer = renderer.get();
    draw.screenWidth = window->width();
    draw.screenHeight = window->height();
  }
  /// The renderer goes before the window that holds its context.
  void Close() {
    renderer.reset();
    window.reset();
  }
};

/// One of the game's scenes drawn into a window; the parameter picks an OpenGL ES 3.0 context
/// instead of the desktop core profile. The engine keeps its files in a fresh folder named after
/// the test, or in memory. Skips without a display.
class DisplayScene : public ::testing::TestWithParam<bool> {
 protected:
  enum class Files { InFolder, InMemory };
  DisplayScene(int scene, Files files) : scene_(scene), files_(files) {}

  void SetUp() override {
    if (!NeedDisplay())
      GTEST_SKIP() << "no DISPLAY: drawing tests need a display (run under xvfb-run)";
    engine::EngineConfig config = engine::EngineConfig::InMemory();
    if (files_ == Files::InFolder) {
      dir = Folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
      config = engine::EngineConfig::InFolder(dir);
    }
    e = std::make_unique<engine::Engine>(config);
    content::Register(*e);
    display.Open(*e, GetParam());
    if (HasFatalFailure()) return;
    e->scenes().LoadNow(scene_);
  }
  void TearDown() override {
    e.reset();
    display.Close();
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  /// Runs `n` frames at a fixed step and reads the window's picture after the last into `pixels`
  /// (rows bottom first, RGBA). With RINGFALL_SHOT_DIR set, a named picture is also saved there.
  void Frames(int n, const char* shot = nullptr) {
    for (int i = 0; i < n; ++i) {
      e->Frame(1 / 60.f);
      if (i + 1 < n) display.window->Present();
    }
    int w = 0, h = 0;
    ASSERT_TRUE(display.renderer->ReadScreen(pixels, w, h));
    width = w, height = h;
    display.window->Present();
    if (const char* keep = std::getenv("RINGFALL_SHOT_DIR"); keep && shot)
      engine::WritePngFile(fs::path(keep) / shot,
                           engine::RgbFromBottomUpRgba(pixels.data(), width, height));
  }
  fs::path dir;
  std::unique_ptr<engine::Engine> e;
  DisplayWindow display;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;

 private:
  int scene_;
  Files files_;
};

/// Names the two instantiations "Core" and "Es".
inline std::string ContextName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Es" : "Core";
}

}  // namespace displaytest
