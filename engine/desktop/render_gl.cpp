// OpenGL drawing of the engine's models, on a desktop 3.3 core context or an OpenGL ES 3.0 one (the
// same calls serve both; the shaders come in both flavours). A frame: cameras with a target into
// their targets, the screen's cameras (render_gl_camera.cpp), then the UI canvases in sorting
// order as one uploaded vertex list, then the multisampled picture resolved into the window. GPU
// copies of meshes and textures live in render_gl_resources.cpp, the quad stream in
// render_gl_quads.cpp.
#include "engine/desktop/render_gl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/log.h"
#include "engine/desktop/detail/render_gl_camera.h"
#include "engine/desktop/detail/render_gl_prepare.h"
#include "engine/desktop/detail/render_gl_program_store.h"
#include "engine/desktop/detail/render_gl_quads.h"
#include "engine/desktop/detail/render_gl_resources.h"
#include "engine/desktop/detail/render_gl_shaders.h"
#include "engine/desktop/ui_draw.h"
#include "engine/render/camera.h"
#include "engine/render/render_model.h"
#include "engine/render/texture.h"

namespace engine {

// The renderer's state; it also serves Camera::Render() as the render model's backend while the
// renderer lives.
struct GlRenderer::Impl final : RenderBackend {
  GlResources res;
  GlQuads quads;
  GlCameraPass cameraPass{res, quads};
  UiDrawer ui;
  UiDrawList uiList;
  // The screen size `uiList` was laid out for ahead of the frame (PrepareFrame); 0: none.
  int uiPreparedWidth = 0, uiPreparedHeight = 0;
  std::vector<Camera*> cameras;
  GlProgramStore programs;
  GlFlavour flavour = GlFlavour::Core;
  RenderStats* stats = nullptr;
  int frames = 0;
  // Where the screen lies in the window, and the window's size.
  int screenX = 0, screenY = 0, windowWidth = 0, windowHeight = 0;
  // The screen's multisampled picture: drawn into these, then resolved into the window.
  int msaaWanted = 0, msaa = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  int msWidth = 0, msHeight = 0;
  // Fragment counting: two queries in turn, each read a frame after it ended so the count never
  // waits for the GPU.
  bool countFragments = false;
  GLuint fragmentQueries[2] = {0, 0};
  int fragmentQuery = 0;
  bool fragmentQueryPending[2] = {false, false};
  long long fragmentPixels[2] = {0, 0};
  // Gives the context back to the drawing thread (a worker had it); run once.
  std::function<void()> waitForContext;

  void EnsureContext() {
    if (!waitForContext) return;
    std::function<void()> wait = std::move(waitForContext);
    waitForContext = nullptr;
    wait();
  }

  bool CanCountFragments() const {
    return flavour == GlFlavour::Core && (epoxy_gl_version() >= 46 ||
                                          epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query"));
  }

  void RenderCamera(Camera& camera) override {
    EnsureContext();
    if (camera.targetTexture) {
      RenderIntoTarget(camera);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      cameraPass.Draw(camera, screenX, screenY, *stats);
    }
  }

  // Renders a camera into its target and copies the pixels back into the target's buffer.
  void RenderIntoTarget(Camera& camera) {
    RenderTexturePtr rt = camera.targetTexture;
    if (!rt) return;
    GpuTarget* g = res.TargetFor(rt);
    if (!g) return;
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    cameraPass.Draw(camera, 0, 0, *stats);
    auto& px = rt->mutablePixels();
    px.resize(size_t(rt->width()) * size_t(rt->height()) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, rt->width(), rt->height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    rt->MarkRendered();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The UI model becomes a list of textured quads in screen pixels, before the cameras draw: a
  // UI that covers the whole screen opaquely spares them.
  void BuildUi(int width, int height) {
    auto start = std::chrono::steady_clock::now();
    ui.Build(uiList, width, height);
    stats->uiBuildSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Canvases over the 3D view: the list uploaded at once and drawn batch by batch, from the
  // last quad that covers the screen on.
  void DrawUi(int width, int height, int offsetX, int offsetY) {
    if (uiList.batches.empty()) return;
    const int from = std::max(0, uiList.coveredFrom);
    // The UI lies over everything: no depth test, so the rasterizer reads no depth for it (one
    // more compiled variant of the quad program, made once).
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    quads.Use(glm::ortho(0.f, float(width), 0.f, float(height), 0.f, 1.f));
    quads.Upload(uiList.vertices);
    glEnable(GL_SCISSOR_TEST);
    for (const UiBatch& b : uiList.batches) {
      const int first = std::max(b.first, from), count = b.first + b.count - first;
      if (count <= 0) continue;
      if (b.clip.width > 0)
        glScissor(GLint(b.clip.x) + offsetX, GLint(b.clip.y) + offsetY, GLsizei(b.clip.width),
                  GLsizei(b.clip.height));
      else
        glScissor(offsetX, offsetY, width, height);
      glBindTexture(GL_TEXTURE_2D, res.TextureFor(b.texture));
      quads.DrawRange(first, count);
      ++stats->drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
  }

  // The framebuffer the screen's cameras and canvases draw into: the multisampled one (made or
  // resized for the screen) while multisampling is on, else the window's.
  GLuint ScreenFramebuffer(int width, int height) {
    if (msaaWanted <= 0) return 0;
    if (msFbo && msWidth == width && msHeight == height) return msFbo;
    if (!msFbo) {
      glGenFramebuffers(1, &msFbo);
      glGenRenderbuffers(1, &msColor);
      glGenRenderbuffers(1, &msDepth);
    }
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    msaa = std::min(msaaWanted, static_cast<int>(most));
    // The resolve copies into the window's picture, which OpenGL ES allows only between equal
    // formats: the samples keep an alpha channel only when the window has one.
    GLint alphaBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER,
                                          flavour == GlFlavour::Es ? GL_BACK : GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, alphaBits > 0 ? GL_RGBA8 : GL_RGB8,
                                     width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              msDepth);
    msWidth = width, msHeight = height;
    if (msaa <= 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Info("Renderer: no multisampling (the driver offers none)");
      msaaWanted = msaa = 0;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return 0;
    }
    return msFbo;
  }

};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) { impl_->stats = &stats_; }

GlRenderer::~GlRenderer() {
  if (RenderModel::backend() == impl_.get()) RenderModel::SetBackend(nullptr);
}

bool GlRenderer::Init(const std::filesystem::path& programFolder, bool waitForStores) {
  Impl& d = *impl_;
  d.flavour = epoxy_is_desktop_gl() ? GlFlavour::Core : GlFlavour::Es;
  d.programs = GlProgramStore(programFolder);
  if (!d.cameraPass.Init(d.programs, d.flavour)) return false;
  const GLuint quad = d.programs.Link(QuadShaders(d.flavour));
  const GLuint background = d.programs.Link(BackgroundShaders(d.flavour));
  if (!d.quads.Init(quad, background)) return false;
  d.res.Init();
  RenderModel::SetBackend(impl_.get());
  if (waitForStores) d.programs.FinishStores();
  return true;
}

void GlRenderer::PrepareFrame(const ScreenArea& area) {
  Impl& d = *impl_;
  d.BuildUi(area.width, area.height);
  d.uiPreparedWidth = area.width, d.uiPreparedHeight = area.height;
}

void GlRenderer::DrawFrame(const ScreenArea& area) {
  auto start = std::chrono::steady_clock::now();
  Impl& d = *impl_;
  stats_.drawCalls = stats_.meshes = stats_.meshTriangles = stats_.particles = stats_.glyphs = 0;
  // The UI is laid out before (PrepareFrame), without the context, which a worker may hold.
  d.EnsureContext();
  if (d.countFragments) {
    // The other query ended a frame ago: its count is the last frame's.
    const int q = d.fragmentQuery;
    if (d.fragmentQueryPending[q]) {
      GLuint64 count = 0;
      glGetQueryObjectui64v(d.fragmentQueries[q], GL_QUERY_RESULT, &count);
      stats_.fragments = (long long)count;
      stats_.pixels = d.fragmentPixels[q];
      d.fragmentQueryPending[q] = false;
    }
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, d.fragmentQueries[q]);
  }
  const int screenWidth = area.width, screenHeight = area.height;
  d.screenX = area.x;
  d.screenY = area.y;
  d.windowWidth = std::max(area.windowWidth, area.x + screenWidth);
  d.windowHeight = std::max(area.windowHeight, area.y + screenHeight);
  if (!area.coversWindow()) {
    // The bars beside the screen: black, every frame (a presented picture leaves the window's
    // buffer undefined).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, d.windowWidth, d.windowHeight);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Cameras with a target render into it (and leave the screen to the others).
  bool drewScreen = false;
  // A copy: a camera may be enabled or disabled while the frame draws (immediate renders).
  std::vector<Camera*>& cameras = d.cameras;
  Camera::GetAllCameras(cameras);
  for (Camera* camera : cameras)
    if (camera->targetTexture) d.RenderIntoTarget(*camera);
  // The UI laid out ahead of the frame is what the model holds now: nothing ran since.
  const bool prepared = d.uiPreparedWidth == screenWidth && d.uiPreparedHeight == screenHeight &&
                        screenWidth > 0;
  d.uiPreparedWidth = d.uiPreparedHeight = 0;
  if (!prepared) d.BuildUi(screenWidth, screenHeight);
  stats_.glyphs = d.uiList.glyphs;
  const bool uiCovers = d.uiList.coveredFrom >= 0;
  const GLuint screen = d.ScreenFramebuffer(screenWidth, screenHeight);
  glBindFramebuffer(GL_FRAMEBUFFER, screen);
  // The multisampled picture holds the screen alone; the window holds it at its place.
  const int x = screen ? 0 : area.x, y = screen ? 0 : area.y;
  for (Camera* camera : cameras) {
    if (camera->targetTexture || uiCovers) continue;
    d.cameraPass.Draw(*camera, x, y, stats_);
    drewScreen = true;
  }
  if (!drewScreen) {
    glViewport(x, y, screenWidth, screenHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, screenWidth, screenHeight);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  glViewport(x, y, screenWidth, screenHeight);
  d.DrawUi(screenWidth, screenHeight, x, y);
  if (screen) {
    // Resolve the samples into the window's picture, at the screen's place.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, screenWidth, screenHeight, area.x, area.y, area.x + screenWidth,
                      area.y + screenHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  if (d.countFragments) {
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    d.fragmentQueryPending[d.fragmentQuery] = true;
    d.fragmentPixels[d.fragmentQuery] = (long long)d.windowWidth * d.windowHeight;
    d.fragmentQuery ^= 1;
  }
  // From the second frame on, untextured meshes draw with their own program.
  d.cameraPass.AllowUntextured();
  if (++d.frames % 120 == 0) d.res.CollectGarbage();
  stats_.cpuSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() +
      (prepared ? stats_.uiBuildSeconds : 0.0);
}

void GlRenderer::Flush() {
  impl_->EnsureContext();
  glFlush();
}

void GlRenderer::WaitBeforeQuadDraws(std::function<void()> wait) {
  impl_->quads.beforeFirstDraw = std::move(wait);
}

void GlRenderer::WaitBeforeMeshDraws(std::function<void()> wait) {
  impl_->cameraPass.beforeFirstMeshDraw = std::move(wait);
}

void GlRenderer::PrepareFirstDraws() {
  Impl& d = *impl_;
  DrawFirstMeshStates(d.cameraPass, d.res);
  DrawFirstQuadStates(d.quads);
}

void GlRenderer::WaitForContext(std::function<void()> wait) {
  impl_->waitForContext = std::move(wait);
}

void GlRenderer::EnsureContext() { impl_->EnsureContext(); }

void GlRenderer::SetCountFragments(bool on) {
  Impl& d = *impl_;
  d.EnsureContext();
  if (on && !d.CanCountFragments()) {
    Log::Info("Renderer: the driver cannot count shaded fragments");
    on = false;
  }
  if (on && !d.fragmentQueries[0]) glGenQueries(2, d.fragmentQueries);
  d.countFragments = on;
}

void GlRenderer::SetMultisampling(int samples) {
  impl_->msaaWanted = std::max(0, samples);
  impl_->msWidth = impl_->msHeight = 0;  // made again at the next frame
  impl_->msaa = 0;
}
int GlRenderer::multisampling() const { return impl_->msaa; }

bool GlRenderer::softwareRasterizer() const {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = text ? text : "";
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

void GlRenderer::LinkEveryProgram() { impl_->cameraPass.LinkUntextured(); }
int GlRenderer::programsFromStore() const { return impl_->programs.fromStore(); }
int GlRenderer::programsStored() const { return impl_->programs.stored(); }
bool GlRenderer::es() const { return impl_->flavour == GlFlavour::Es; }

std::filesystem::path GlRenderer::DefaultProgramFolder(const std::string& folderName) {
  if (folderName.empty()) return {};
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / folderName / "shaders";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / folderName / "shaders";
  return {};
}

bool GlRenderer::ReadScreen(std::vector<uint8_t>& rgba, int& width, int& height) {
  impl_->EnsureContext();
  width = impl_->windowWidth;
  height = impl_->windowHeight;
  if (width <= 0 || height <= 0) return false;
  rgba.resize(size_t(width) * size_t(height) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return glGetError() == GL_NO_ERROR;
}

ScreenArea GlDrawSystem::area() const {
  if (windowWidth <= 0 || windowHeight <= 0) return ScreenArea::Whole(screenWidth, screenHeight);
  return {screenX, screenY, screenWidth, screenHeight, windowWidth, windowHeight};
}

void GlDrawSystem::PrepareDraw() {
  if (renderer) renderer->PrepareFrame(area());
}

void GlDrawSystem::Draw() {
  if (renderer) renderer->DrawFrame(area());
}

}  // namespace engine
