// The OpenGL renderer, on a desktop 3.3 core or an OpenGL ES 3.0 context: reads the engine's render, effect and UI models and draws them.
// Cameras first (lit meshes, background gradients, sprites, particles), then canvases by sorting
// order. It also serves immediate camera renders into render targets and reads the screen back.
// Only render_gl*.cpp talk to OpenGL; without a context nothing here is created (see the null
// platform), and the engine then runs without drawing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Camera;

/// Where the engine's screen lies in the window: a `width` x `height` picture whose bottom-left
/// corner is at (`x`, `y`) of a `windowWidth` x `windowHeight` window. The rest of the window is
/// black (bars beside a picture of another shape).
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  int windowWidth = 0, windowHeight = 0;
  /// The whole of a `width` x `height` window.
  static ScreenArea Whole(int width, int height) { return {0, 0, width, height, width, height}; }
  bool coversWindow() const {
    return x <= 0 && y <= 0 && width >= windowWidth && height >= windowHeight;
  }
};

/// Frame statistics of the last drawn frame.
struct RenderStats {
  int drawCalls = 0;
  int meshes = 0;
  /// Triangles of the meshes drawn (each copy counted), as submitted to the driver.
  int meshTriangles = 0;
  int particles = 0;
  int glyphs = 0;
  /// CPU time spent in our drawing code for the last frame, in seconds (driver calls included).
  double cpuSeconds = 0;
  /// Of that, turning the UI model into quads (no driver calls).
  double uiBuildSeconds = 0;
  /// Fragments shaded in the last frame whose count the driver has given (while counting is on
  /// and the driver has pipeline statistics; -1 otherwise), and the window's pixels then: their
  /// ratio is the frame's overdraw.
  long long fragments = -1;
  long long pixels = 0;
};

/// The renderer. Create it while the window's context is current; it installs itself as the
/// render backend of the render model for as long as it lives.
///
/// Shaders and the material properties they read:
/// - "Standard" (lit): base colour "_Color" x "_ColorMain", shade colour "_MidColor" (the side
///   away from the light; default a darker base), highlight "_SpecColor" (alpha is its strength),
///   "_Glossiness" (highlight exponent), picture "_MainTex" or else "_Texture". Back faces are
///   skipped unless "_Cull" is 0.
/// - "Unlit": the base colour and picture as they are, both sides.
/// - "Gradient": not drawn as a mesh; the camera's background becomes a vertical gradient from
///   "_ColorMain" (top) through "_MidColor" (middle; default halfway) to "_SpecColor" (bottom).
///   Without one, a soft gradient around the camera's clear colour.
/// - "Particle", or any material with a render queue of 3000 and above: blended, back to front.
/// Particle systems draw camera-facing quads with their material's "_Color" and "_MainTex" (a
/// soft round dot without a picture); systems that follow each other back to front share one
/// draw, their pictures packed into one texture (pictures up to 128 pixels a side, bilinear,
/// with their pixels in memory; others draw on their own). Sprite renderers draw their picture
/// on a quad. Copies of one mesh in materials that differ only in colour share one draw.
class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Compiles the shaders and makes the shared buffers; false (with an error line) on failure.
  /// With a program folder, linked shader programs are kept there as the driver's binaries and
  /// loaded from them on later starts (no compile, and the driver's shader compiler is never
  /// loaded); an empty folder compiles from source every time. The binaries are written in the
  /// background; Init waits for them unless `waitForStores` is false (a renderer in a fresh
  /// context of this process loads them all the same).
  bool Init(const std::filesystem::path& programFolder = {}, bool waitForStores = true);
  /// How many programs Init loaded from stored binaries, and how many it linked from source
  /// and stored for later starts.
  /// Links the programs that are otherwise linked when first needed, so that a start which
  /// compiles and stores its programs stores them all (a fresh context then loads every one).
  void LinkEveryProgram();
  int programsFromStore() const;
  int programsStored() const;
  /// Whether Init found an OpenGL ES context current (and compiled the ES shaders).
  bool es() const;
  /// $XDG_CACHE_HOME/<folderName>/shaders, else ~/.cache/<folderName>/shaders (empty without
  /// either, or without a folder name).
  static std::filesystem::path DefaultProgramFolder(const std::string& folderName);
  /// Draws one frame into the screen of the given drawable size: every camera (those with a
  /// target into their targets), then the canvases.
  void DrawFrame(int screenWidth, int screenHeight) {
    DrawFrame(ScreenArea::Whole(screenWidth, screenHeight));
  }
  /// The same into a part of the window, clearing the rest of it to black.
  void DrawFrame(const ScreenArea& area);
  /// Lays the UI out for the next `DrawFrame` of that area (which lays it out itself when this
  /// was not called since the last one, or for another size); no drawing-library calls, so it
  /// may run while the driver still works on the last frame.
  void PrepareFrame(const ScreenArea& area);
  /// Hands the frame's drawing to the driver now, without waiting for it: the GPU (or the
  /// software rasterizer's threads) starts on the picture while the caller does other work
  /// before presenting it.
  void Flush();
  /// Smooth edges: the screen's cameras and canvases draw into a picture of `samples` samples
  /// per pixel (at most what the driver offers), resolved into the window at the end of each
  /// frame; 0 (the default) draws straight into the window. Render targets are not multisampled.
  void SetMultisampling(int samples);
  /// The samples per pixel of the last frame's screen picture (0: none).
  int multisampling() const;
  /// Whether the driver rasterises on the CPU (Mesa's llvmpipe and the like), where every
  /// sample costs processor time: 4x multisampling there takes the game from about 49 to about
  /// 23 frames per second at 540 x 960.
  bool softwareRasterizer() const;
  /// Counts the fragments each frame shades (pipeline statistics, where the driver has them:
  /// Mesa's software rasterizer does, OpenGL ES does not); see RenderStats::fragments. Off by
  /// default, since the count costs a little per frame.
  void SetCountFragments(bool on);
  /// The window's pixels (the screen and any bars beside it) as RGBA, bottom row first; false
  /// when there is nothing to read.
  bool ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height);
  const RenderStats& stats() const { return stats_; }

  /// In a context of a worker thread's own for the window (Window::RunWithOwnContext): draws
  /// nothing visible, with the programs and states the first frame draws its background and UI
  /// with, so that the driver builds that code there and keeps it in its disk cache, where the
  /// first frame finds it (a software rasterizer otherwise builds it in the first frame, on the
  /// main thread, after the meshes'). Worth it only on a start that compiled its programs: a
  /// later start finds that code in the driver's cache already. False when the programs cannot
  /// be linked.
  static bool PrepareFirstFrame(const std::filesystem::path& programFolder);
  /// The same for the first frame's opaque meshes (drawn before the background and the UI), in
  /// a worker's context of its own; false when the mesh program cannot be linked.
  static bool PrepareFirstMeshes(const std::filesystem::path& programFolder);
  /// Whether the programs a first frame draws with are all kept in `programFolder` (from an
  /// earlier start with this driver); needs a current context. Without them the start compiles
  /// them, and so does the driver their code.
  static bool FirstFrameProgramsStored(const std::filesystem::path& programFolder);
  /// Runs `wait` once, before the first draw with the quad or background program (the
  /// background, sprites, particles, the UI): the workers preparing those draws are waited for.
  void WaitBeforeQuadDraws(std::function<void()> wait);
  /// Runs `wait` once, before the first mesh draw.
  void WaitBeforeMeshDraws(std::function<void()> wait);
  /// Draws nothing visible with this renderer's own programs in the states its first frame
  /// draws the opaque meshes, the background and the UI in, so that the driver builds that code
  /// for this context now (its first frame then finds it built). Runs on whichever thread has
  /// the renderer's context current: a worker that took the window's context while the main
  /// thread loads the scene and lays out the first frame's UI (see WaitForContext).
  void PrepareFirstDraws();
  /// Runs `wait` once, before the renderer next uses its context on the drawing thread (a
  /// frame's draws, after its UI is laid out; an immediate camera render; a screen read;
  /// fragment counting) or when EnsureContext is called: `wait` gives the context back to that
  /// thread (a worker had it).
  void WaitForContext(std::function<void()> wait);
  /// Runs the wait given to WaitForContext if it has not run yet (before the window presents).
  void EnsureContext();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

/// The engine system that draws in the frame's draw phase through a renderer the application
/// owns. With no renderer set it does nothing.
class GlDrawSystem : public System {
 public:
  GlRenderer* renderer = nullptr;
  int screenWidth = 0, screenHeight = 0;
  /// Where the screen lies in the window; a window size of 0 means the screen is the window.
  int screenX = 0, screenY = 0, windowWidth = 0, windowHeight = 0;
  void PrepareDraw() override;
  void Draw() override;
  /// The screen's place in the window.
  ScreenArea area() const;
  /// After the model systems have done their part of the draw phase.
  int order() const override { return 1000; }
};

}  // namespace engine
