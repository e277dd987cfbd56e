// Drawing under a display: a lit mesh in its material's colour over the background gradient,
// canvases over the 3D view with CJK text, filled images and widget looks, and a camera rendering
// into a render target of its own size. Every case runs on a desktop core context and on an
// OpenGL ES 3.0 one, and both draw the same picture. Skips when there is no display.
#include "engine/desktop/render_gl.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/anim/particle_system.h"
#include "engine/core/engine.h"
#include "engine/core/file_write.h"
#include "engine/core/game_object.h"
#include "engine/core/generated_cache.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/png_io.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/glyph_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "tests/support/test_folder.h"

namespace {

using engine::Color;
using engine::Vec3;

std::shared_ptr<engine::Mesh> Cube() {
  auto m = std::make_shared<engine::Mesh>();
  m->name = "cube";
  const Vec3 n[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int f = 0; f < 6; ++f) {
    Vec3 nz = n[f], u = std::abs(nz.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 v = glm::cross(nz, u);
    uint32_t base = uint32_t(m->positions.size());
    for (engine::Vec2 c :
         {engine::Vec2(-1, -1), engine::Vec2(1, -1), engine::Vec2(1, 1), engine::Vec2(-1, 1)}) {
      m->positions.push_back(0.5f * (nz + u * c.x + v * c.y));
      m->normals.push_back(nz);
      m->uvs.push_back({c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f});
    }
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m->RecalculateBounds();
  return m;
}

struct Pixel {
  int r, g, b;
};

// The parameter: an OpenGL ES 3.0 context instead of the desktop core profile.
class Display : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("RINGFALL_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY under the virtual display";
      GTEST_SKIP() << "no DISPLAY: drawing tests need a display (run under xvfb-run)";
    }
    e.scenes().SetBuildList({{"test", [] {}}});
    e.scenes().LoadNow(0);
    Open(GetParam());
  }
  void Open(bool gles) {
    platform = engine::MakeSdlWindow();
    engine::WindowConfig w;
    w.hidden = false;
    w.vsync = false;
    w.gles = gles;
    ASSERT_TRUE(platform->Open(w));
    renderer = std::make_unique<engine::GlRenderer>();
    ASSERT_TRUE(renderer->Init());
    ASSERT_EQ(renderer->es(), gles);
    engine::Screen::SetSize(platform->width(), platform->height());
    auto& draw = e.system<engine::GlDrawSystem>();
    draw.renderer = renderer.get();
    draw.screenWidth = platform->width();
    draw.screenHeight = platform->height();
  }
  void TearDown() override {
    renderer.reset();
    platform.reset();
  }

  engine::Camera* MakeCamera() {
    auto* o = engine::GameObject::Create("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition({0, 0, -5});
    return o->AddComponent<engine::Camera>([](engine::Camera& c) {
      c.fieldOfView = 50.f;
      c.backgroundColor = Color::Hex(0xF38181);
    });
  }
  engine::MeshRenderer* MakeCube(Color color, Vec3 at) {
    auto* o = engine::GameObject::Create("cube");
    o->transform().SetPosition(at);
    o->transform().SetEulerAngles({20, 30, 0});
    o->AddComponent<engine::MeshFilter>([](engine::MeshFilter& f) { f.mesh = Cube(); });
    auto* r = o->AddComponent<engine::MeshRenderer>();
    auto m = engine::MakeMaterial("cube");
    m->SetColor(color);
    r->SetSharedMaterial(m);
    return r;
  }
  // `count` green particles of `size` at `at` that stay where they were emitted.
  engine::ParticleSystem* MakeStillBurst(float size, int count, Vec3 at) {
    auto* o = engine::GameObject::Create("burst");
    o->transform().SetPosition(at);
    auto* ps = o->AddComponent<engine::ParticleSystem>([size](engine::ParticleSystem& p) {
      p.playOnAwake = false;
      p.looping = false;
      p.startSpeed = 0.f;
      p.startSize = size;
      p.startLifetime = 10.f;
      p.startColor = p.startColor2 = Color::Hex(0x00FF00);
      p.shape = engine::ParticleShape::Point;
      p.rateOverTime = 0.f;
    });
    ps->Emit(count);
    return ps;
  }
  engine::ui::Canvas* MakeCanvas(int order) {
    auto* o = engine::GameObject::Create("Canvas");
    o->SetLayer(engine::kUILayer);
    auto* c =
        o->AddComponent<engine::ui::Canvas>([&](engine::ui::Canvas& c) { c.sortingOrder = order; });
    return c;
  }
  engine::GameObject* MakeUi(engine::ui::Canvas* canvas, const char* name, engine::Vec2 pos,
                             engine::Vec2 size) {
    auto* o = engine::GameObject::Create(name, &canvas->transform());
    auto* rt = engine::ui::EnsureRect(o);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return o;
  }

  std::vector<uint8_t> Frame() {
    e.Frame(1 / 60.f);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadScreen(px, w, h));
    width = w, height = h;
    platform->Present();
    return px;
  }
  Pixel At(const std::vector<uint8_t>& px, int x, int y) const {
    const uint8_t* p = &px[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // Near-white pixels (text strokes) inside a rectangle of the screen.
  int WhitePixels(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) const {
    int white = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Pixel p = At(px, x, y);
        white += p.r > 240 && p.g > 240 && p.b > 240;
      }
    return white;
  }
  // Distinct colours (quantised) inside a rectangle of the screen.
  int Colours(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) const {
    std::set<int> seen;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Pixel p = At(px, x, y);
        seen.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16));
      }
    return int(seen.size());
  }

  static engine::EngineConfig InMemory() {
    engine::EngineConfig c;
    c.inMemoryPrefs = true;
    return c;
  }
  engine::Engine e{InMemory()};
  std::unique_ptr<engine::Window> platform;
  std::unique_ptr<engine::GlRenderer> renderer;
  int width = 0, height = 0;
};

TEST_P(Display, LitMeshInItsMaterialColourOverAGradient) {
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {0, 0, 0});
  auto px = Frame();
  ASSERT_EQ(width, 540);
  ASSERT_EQ(height, 960);
  // The cube's faces are shaded differently, all in the teal family.
  Pixel centre = At(px, width / 2, height / 2);
  EXPECT_LT(centre.r, centre.g);
  EXPECT_LT(centre.r, centre.b);
  EXPECT_GE(Colours(px, width / 2 - 60, height / 2 - 60, width / 2 + 60, height / 2 + 60), 2);
  // The background falls off from top to bottom and keeps the clear colour's hue.
  Pixel top = At(px, 5, height - 5), bottom = At(px, 5, 5);
  EXPECT_GT(top.r + top.g + top.b, bottom.r + bottom.g + bottom.b);
  EXPECT_GT(bottom.r, bottom.b);
  EXPECT_GT(renderer->stats().meshes, 0);
}

// A mesh with a coarser copy draws the copy only where its error stays within half a pixel (far
// away); near, it draws itself, the picture of the same mesh without copies.
TEST_P(Display, AMeshDrawsItsCoarserCopyOnlyWhereTheDifferenceCannotShow) {
  MakeCamera();
  engine::MeshRenderer* cube = MakeCube(Color::Hex(0x3FC1C9), {0, 0, 0});
  const std::vector<uint8_t> plain = Frame();
  std::shared_ptr<engine::Mesh> detailed = Cube();
  std::shared_ptr<engine::Mesh> coarse = Cube();
  coarse->indices.resize(6);  // its first face only
  detailed->coarser = {{0.05f, coarse}};
  cube->gameObject().GetComponent<engine::MeshFilter>()->mesh = detailed;
  EXPECT_EQ(Frame(), plain);
  EXPECT_EQ(renderer->stats().meshTriangles, 12);
  cube->transform().SetPosition({0, 0, 500});
  Frame();
  EXPECT_EQ(renderer->stats().meshTriangles, 2);
}

// A "Gradient" material paints the background: its top colour at the head of the view, the
// bottom colour at the foot, halfway between them at half height.
// An unlit copy of a mesh shows its base colour flat, unshaded, while a lit copy of the same
// mesh beside it is shaded: in the untextured program (from the second frame on) and in the
// textured one (the first frame), whose copies carry the switch in their highlight exponent.
TEST_P(Display, AnUnlitMeshShowsItsColourFlatBesideALitOne) {
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {-0.9f, 0, 0});
  auto* flat = MakeCube(Color::Hex(0x3FC1C9), {0.9f, 0, 0});
  auto plain = engine::MakeMaterial("plain", "Unlit");
  plain->SetColor(Color::Hex(0x3FC1C9));
  flat->SetSharedMaterial(plain);
  for (int frame = 0; frame < 2; ++frame) {
    auto px = Frame();
    const engine::Vec3 lit = engine::Camera::main()->WorldToScreenPoint({-0.9f, 0, 0}),
                       unlit = engine::Camera::main()->WorldToScreenPoint({0.9f, 0, 0});
    const int x = int(unlit.x), y = int(unlit.y);
    for (auto [dx, dy] : {std::pair{0, 0}, std::pair{-12, 10}, std::pair{12, -10}}) {
      Pixel p = At(px, x + dx, y + dy);
      EXPECT_EQ(p.r, 0x3F) << frame;
      EXPECT_EQ(p.g, 0xC1) << frame;
      EXPECT_EQ(p.b, 0xC9) << frame;
    }
    EXPECT_EQ(Colours(px, x - 12, y - 12, x + 12, y + 12), 1) << frame;
    EXPECT_GE(Colours(px, int(lit.x) - 30, int(lit.y) - 30, int(lit.x) + 30, int(lit.y) + 30), 2)
        << frame;
  }
}

TEST_P(Display, GradientMaterialSpansTheWholeView) {
  MakeCamera();
  auto* back = engine::GameObject::Create("Background");
  back->transform().SetPosition({0, 0, 50});
  back->AddComponent<engine::MeshFilter>([](engine::MeshFilter& f) { f.mesh = Cube(); });
  auto gradient = engine::MakeMaterial("Background", "Gradient");
  gradient->SetColor("_ColorMain", Color::Hex(0xFCE38A));
  gradient->SetColor("_SpecColor", Color::Hex(0xF38181));
  back->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(gradient);
  auto px = Frame();
  auto near = [](Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
  };
  Pixel top = At(px, width / 2, height - 1), bottom = At(px, width / 2, 0),
        middle = At(px, width / 2, height / 2);
  EXPECT_TRUE(near(top, 0xFC, 0xE3, 0x8A)) << top.r << " " << top.g << " " << top.b;
  EXPECT_TRUE(near(bottom, 0xF3, 0x81, 0x81)) << bottom.r << " " << bottom.g << " " << bottom.b;
  EXPECT_TRUE(near(middle, (0xFC + 0xF3) / 2, (0xE3 + 0x81) / 2, (0x8A + 0x81) / 2))
      << middle.r << " " << middle.g << " " << middle.b;
}

TEST_P(Display, CanvasesDrawOverTheSceneInSortingOrderWithChineseText) {
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {0, 0, 0});
  ASSERT_NE(engine::ui::Font::Default(), nullptr);
  EXPECT_TRUE(engine::ui::Font::Default()->HasGlyph(U'最'));
  EXPECT_TRUE(engine::ui::Font::Default()->HasGlyph(U'佳'));
  auto* low = MakeCanvas(0);
  auto* high = MakeCanvas(5);
  // The higher canvas's green square covers the lower canvas's red one where they overlap.
  auto* red = MakeUi(low, "red", {20, 20}, {100, 100});
  red->AddComponent<engine::ui::Image>(
      [](engine::ui::Image& i) { i.color = Color::Hex(0xFF0000); });
  auto* green = MakeUi(high, "green", {70, 70}, {100, 100});
  green->AddComponent<engine::ui::Image>(
      [](engine::ui::Image& i) { i.color = Color::Hex(0x00FF00); });
  // Created first but sorted lower: order is by sorting order, not by creation.
  auto* label = MakeUi(high, "label", {100, 700}, {340, 120});
  label->AddComponent<engine::ui::Text>([](engine::ui::Text& t) {
    t.text = "最佳: 12";
    t.fontSize = 64;
    t.color = Color::Hex(0xFFFFFF);
    t.alignment = engine::ui::TextAnchor::MiddleCenter;
  });
  auto px = Frame();
  Pixel overlap = At(px, 100, 100), redOnly = At(px, 40, 40);
  EXPECT_GT(overlap.g, 200);
  EXPECT_LT(overlap.r, 60);
  EXPECT_GT(redOnly.r, 200);
  EXPECT_LT(redOnly.g, 60);
  // Text pixels: white strokes among the background inside the label's rectangle.
  int white = 0;
  for (int y = 700; y < 820; ++y)
    for (int x = 100; x < 440; ++x) {
      Pixel p = At(px, x, y);
      if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
    }
  EXPECT_GT(white, 300);
  EXPECT_GT(renderer->stats().glyphs, 4);
}

TEST_P(Display, FilledImagesAndWidgetLooks) {
  MakeCamera();
  auto* canvas = MakeCanvas(0);
  auto* bar = MakeUi(canvas, "bar", {20, 400}, {200, 40});
  auto* fill = bar->AddComponent<engine::ui::Image>([](engine::ui::Image& i) {
    i.color = Color::Hex(0x0000FF);
    i.type = engine::ui::Image::Type::Filled;
    i.fillMethod = engine::ui::Image::FillMethod::Horizontal;
  });
  fill->SetFillAmount(0.25f);
  auto* ring = MakeUi(canvas, "ring", {300, 400}, {200, 200});
  auto* radial = ring->AddComponent<engine::ui::Image>([](engine::ui::Image& i) {
    i.color = Color::Hex(0x0000FF);
    i.type = engine::ui::Image::Type::Filled;
    i.fillMethod = engine::ui::Image::FillMethod::Radial360;
    i.fillOrigin = 2;  // from the top, clockwise
  });
  radial->SetFillAmount(0.5f);
  auto* buttonObject = MakeUi(canvas, "button", {20, 100}, {120, 60});
  auto* face = buttonObject->AddComponent<engine::ui::Image>(
      [](engine::ui::Image& i) { i.color = Color::Hex(0xFFFFFF); });
  auto* button = buttonObject->AddComponent<engine::ui::Button>(
      [&](engine::ui::Button& b) { b.targetGraphic = face; });
  auto px = Frame();
  EXPECT_GT(At(px, 30, 420).b, 200);                       // inside the first quarter
  EXPECT_LT(At(px, 150, 420).b, At(px, 30, 420).b - 60);   // past the fill
  EXPECT_GT(At(px, 450, 500).b, 200);                      // right half of the ring: filled
  EXPECT_LT(At(px, 350, 500).b, At(px, 450, 500).b - 60);  // left half: empty
  Pixel normal = At(px, 80, 130);
  button->interactable = false;
  px = Frame();
  Pixel disabled = At(px, 80, 130);
  EXPECT_LT(disabled.r + disabled.g + disabled.b, normal.r + normal.g + normal.b - 60);
}

TEST_P(Display, CameraRendersIntoATargetOfTheTargetsSize) {
  auto* camera = MakeCamera();
  MakeCube(Color::Hex(0xFF7F50), {0, 0, 0});
  auto target = std::make_shared<engine::RenderTexture>(300, 200);
  camera->targetTexture = target;
  Frame();
  // Drawn in the frame's draw phase, read back into the target's pixels.
  ASSERT_EQ(target->pixels().size(), 300u * 200u * 4u);
  EXPECT_GE(target->renderCount(), 1);
  const uint8_t* centre = &target->pixels()[(100 * 300 + 150) * 4];
  EXPECT_GT(centre[0], centre[2]);  // the orange ball colour, not the background
  // An immediate render goes into the target too.
  int before = target->renderCount();
  camera->Render();
  EXPECT_EQ(target->renderCount(), before + 1);
  // The screen is left to other cameras: this one does not draw there while it has a target.
  engine::Texture2D copy(300, 200, engine::TextureFormat::RGB24);
  copy.ReadPixels(*target, 0, 0, 300, 200);
  EXPECT_FALSE(copy.EncodeToPNG().empty());
}

TEST_P(Display, AResizedWindowIsDrawnToItsNewSize) {
  // The window is a real one of the display server (never SDL's off-screen stand-in, whose
  // picture keeps its first size), so its picture follows the new size.
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {0, 0, 0});
  Frame();
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 600, 700);
  for (int i = 0; i < 50 && platform->width() != 600; ++i) {
    SDL_Delay(10);
    platform->PumpEvents();
  }
  ASSERT_EQ(platform->width(), 600);
  engine::Screen::SetSize(platform->width(), platform->height());
  auto& draw = e.system<engine::GlDrawSystem>();
  draw.screenWidth = platform->width();
  draw.screenHeight = platform->height();
  // The X server may hand the GL drawable its new size only after a swap or two, so a loaded
  // machine can show the old size's picture in the first frame; a player sees the next one.
  auto px = Frame();
  for (int i = 0; i < 10 && (width != 600 || height != 700 || At(px, 597, 697).r <= 150); ++i) {
    SDL_Delay(10);
    platform->PumpEvents();
    px = Frame();
  }
  ASSERT_EQ(width, 600);
  ASSERT_EQ(height, 700);
  // Every corner shows the background, and the cube stays in the middle of the new view.
  for (auto [x, y] : {std::pair{2, 2}, std::pair{597, 2}, std::pair{2, 697}, std::pair{597, 697}}) {
    Pixel p = At(px, x, y);
    EXPECT_GT(p.r, 150) << x << ", " << y;
  }
  Pixel centre = At(px, 300, 350);
  EXPECT_LT(centre.r, centre.b);
}

TEST_P(Display, ParticlesAndSpritesFaceTheCameraAndBlend) {
  MakeCamera();
  // A burst of green particles in front of the camera.
  MakeStillBurst(0.6f, 20, {0, 0, 0});
  // A half-transparent blue sprite to the right, in its x-y plane, facing the camera.
  auto* spriteObject = engine::GameObject::Create("sprite");
  spriteObject->transform().SetPosition({1.2f, 0, 0});
  auto* sprite = spriteObject->AddComponent<engine::SpriteRenderer>([](engine::SpriteRenderer& s) {
    s.color = Color{0, 0, 1, 0.5f};
    s.size = {1.f, 1.f};
  });
  sprite->SetSharedMaterial(engine::MakeMaterial("sprite", "Unlit"));
  auto px = Frame();
  EXPECT_EQ(renderer->stats().particles, 20);
  Pixel dot = At(px, width / 2, height / 2);
  EXPECT_GT(dot.g, 200);
  EXPECT_LT(dot.r, 120);
  // The sprite blends with the background: blue over the warm clear colour, both showing.
  engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint({1.2f, 0, 0});
  Pixel blend = At(px, int(s.x), int(s.y));
  EXPECT_GT(blend.b, 100);
  EXPECT_GT(blend.r, 80);
}

// The untextured mesh program is linked when first needed (from the second frame on), so a
// start that compiles and stores its programs links it as well before a fresh context takes
// over: that context then loads every program it draws with and compiles none.
TEST_P(Display, EveryProgramOfAStartThatCompiledIsStored) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("ringfall-every-program-" + std::to_string(getpid()));
  fs::remove_all(folder);
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {0, 0, 0});
  auto restart = [&] {
    renderer = std::make_unique<engine::GlRenderer>();
    EXPECT_TRUE(renderer->Init(folder));
    e.system<engine::GlDrawSystem>().renderer = renderer.get();
  };
  restart();
  renderer->LinkEveryProgram();
  EXPECT_EQ(renderer->programsStored(), 4);
  restart();
  Frame();
  const std::vector<uint8_t> second = Frame();  // the untextured program's first frame
  EXPECT_EQ(renderer->programsFromStore(), 4);
  EXPECT_EQ(renderer->programsStored(), 0);
  EXPECT_EQ(Frame(), second);
  fs::remove_all(folder);
}

// A mesh program keeps the uniforms it was given while other programs draw, so a pass gives
// them once; every camera's pass gives its own. A camera drawing into a target, from elsewhere,
// before the screen's camera: each picture is the one its camera draws on its own, blended
// meshes drawn after particles included.
TEST_P(Display, EveryCameraDrawsItsMeshesFromItsOwnPlace) {
  engine::Camera* main = MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {0, 0, 0});
  auto* glass = MakeCube(Color{0.9f, 0.5f, 0.2f, 0.6f}, {0.9f, 0.4f, -1.f});
  auto see = engine::MakeMaterial("glass");
  see->SetColor(Color{0.9f, 0.5f, 0.2f, 0.6f});
  see->renderQueue = 3000;
  glass->SetSharedMaterial(see);
  // Particles behind the blended cube: back to front they draw first, then the cube.
  MakeStillBurst(0.8f, 5, {0.6f, 0.3f, 0.5f});
  Frame();
  const std::vector<uint8_t> alone = Frame();  // the untextured program drawing
  auto* other = engine::GameObject::Create("Side Camera");
  other->transform().SetPosition({3, 2, -4});
  other->transform().SetEulerAngles({20, -35, 0});
  auto* side = other->AddComponent<engine::Camera>([](engine::Camera& c) { c.fieldOfView = 70.f; });
  auto target = std::make_shared<engine::RenderTexture>(160, 120);
  side->targetTexture = target;
  EXPECT_EQ(Frame(), alone);
  const std::vector<uint8_t> both = target->pixels();
  // The side camera on its own, drawn by a renderer that never drew the screen's camera.
  main->SetEnabled(false);
  renderer = std::make_unique<engine::GlRenderer>();
  ASSERT_TRUE(renderer->Init());
  e.system<engine::GlDrawSystem>().renderer = renderer.get();
  Frame();
  Frame();
  EXPECT_EQ(target->pixels(), both);
}

// Copies of one mesh in materials that differ only in colour draw in one call (a mirrored copy,
// wound the other way round, in one more), and the picture is the one the materials drew each
// in a call of its own: among the copies are two plates in one plane, so the order in which the
// materials cover each other shows too.
TEST_P(Display, CopiesOfAMeshInMaterialsOfSeveralColoursShareADraw) {
  MakeCamera();
  const Color colours[3] = {Color::Hex(0x3FC1C9), Color::Hex(0xFF7F50), Color::Hex(0x8E44AD)};
  // Coral's nearest copy is farther than purple's, so coral draws after purple and its plate
  // covers the purple one where they overlap, though the purple plate lies farther back.
  struct Copy {
    int material;
    Vec3 at, scale;
    bool plate;
  };
  const Copy copies[] = {
      {0, {-0.9f, 0.9f, 0.5f}, {1, 1, 1}, false},  {0, {0.9f, 0.2f, 1.5f}, {1, 1, 1}, false},
      {1, {-0.3f, 0.6f, 1.f}, {1, 1, 1}, false},   {1, {-0.4f, -0.6f, 0.5f}, {2, 0.02f, 2}, true},
      {2, {0.4f, 0.8f, -1.f}, {1, 1, 1}, false},   {2, {0.f, 0.f, 0.f}, {2, 0.02f, 2}, true},
      {2, {0.8f, -0.9f, 0.5f}, {-1, 1, 1}, false},
  };
  std::vector<engine::MeshRenderer*> renderers;
  Vec3 firstPlate{0.f};
  for (const Copy& c : copies) {
    engine::MeshRenderer* r = MakeCube(colours[c.material], c.at);
    r->transform().SetLocalScale(c.scale);
    if (c.plate) {
      // Tilted towards the camera; the second plate lies in the first one's plane, further in.
      r->transform().SetEulerAngles({-60, 0, 0});
      if (c.material == 1)
        firstPlate = c.at;
      else
        r->transform().SetPosition(firstPlate + r->transform().forward() * 0.8f);
    }
    renderers.push_back(r);
  }
  auto useMeshes = [&](bool onePerMaterial) {
    const std::shared_ptr<engine::Mesh> shared = Cube();
    std::shared_ptr<engine::Mesh> own[3] = {Cube(), Cube(), Cube()};
    engine::MaterialPtr materials[3];
    for (int m = 0; m < 3; ++m) {
      materials[m] = engine::MakeMaterial("copy");
      materials[m]->SetColor(colours[m]);
    }
    for (size_t i = 0; i < renderers.size(); ++i) {
      const int m = copies[i].material;
      renderers[i]->gameObject().GetComponent<engine::MeshFilter>()->mesh =
          onePerMaterial ? own[m] : shared;
      renderers[i]->SetSharedMaterial(materials[m]);
    }
  };
  useMeshes(true);
  const std::vector<uint8_t> apart = Frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1 + 3 + 1);  // the background, the materials, the mirror
  useMeshes(false);
  const std::vector<uint8_t> together = Frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1 + 1 + 1);
  EXPECT_EQ(renderer->stats().meshes, int(std::size(copies)));
  ASSERT_EQ(apart.size(), together.size());
  size_t differ = 0;
  for (size_t i = 0; i < apart.size(); ++i) differ += i % 4 != 3 && apart[i] != together[i];
  EXPECT_EQ(differ, 0u);
  // Each colour shows.
  std::set<int> hues;
  for (int y = 0; y < height; y += 4)
    for (int x = 0; x < width; x += 4) {
      Pixel p = At(together, x, y);
      if (p.b > p.r + 40 && p.g > p.r + 40) hues.insert(0);
      if (p.r > p.b + 60 && p.g > p.b + 20) hues.insert(1);
      if (p.b > p.g + 60 && p.r > p.g + 20) hues.insert(2);
    }
  EXPECT_EQ(hues.size(), 3u);
}

// Particle systems of different pictures (and of none: soft dots) that follow each other back
// to front draw in one call, their pictures packed into one texture; a blended mesh between
// them keeps its place. The picture is the one drawn with each picture in a texture of its own.
TEST_P(Display, ParticleSystemsOfSeveralPicturesShareADraw) {
  MakeCamera();
  // Two small pictures with hard stripes, so a misplaced texture rectangle would show.
  auto picture = [](Color a, Color b, bool keepPixels) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const engine::Color32 c = engine::Color32::From((x / 2 + y) % 2 ? a : b);
        rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
      }
    auto t = keepPixels ? std::make_shared<engine::Texture2D>(8, 8)
                        : std::make_shared<engine::Texture2D>(8, 8, engine::Color32{});
    t->SetPixels(0, 0, 8, 8, rgba);
    t->Apply();
    return t;
  };
  struct System {
    int picture;  // -1: none
    Vec3 at;
  };
  // Back to front; a blended plate lies between the third and the fourth, over the right side.
  const System systems[] = {{0, {-0.3f, 0.2f, 2.f}}, {1, {0.2f, -0.1f, 1.5f}},
                            {-1, {0.f, 0.3f, 1.f}},  {0, {0.3f, 0.1f, 0.f}}};
  std::vector<engine::MaterialPtr> materials;
  for (const System& sys : systems) {
    auto* o = engine::GameObject::Create("burst");
    o->transform().SetPosition(sys.at);
    auto* ps = o->AddComponent<engine::ParticleSystem>([](engine::ParticleSystem& p) {
      p.playOnAwake = false;
      p.looping = false;
      p.startSpeed = 0.f;
      p.startSize = 0.9f;
      p.startLifetime = 10.f;
      p.startColor = p.startColor2 = Color{1, 1, 1, 0.8f};
      p.shape = engine::ParticleShape::Sphere;
      p.radius = 0.6f;
      p.rateOverTime = 0.f;
    });
    if (sys.picture >= 0) {
      ps->material = engine::MakeMaterial("particles", "Particle");
      materials.push_back(ps->material);
    }
    ps->Emit(12);
  }
  engine::MeshRenderer* plate = MakeCube(Color{0.1f, 0.2f, 1.f, 0.5f}, {0.9f, 0.f, 0.5f});
  plate->transform().SetLocalScale({0.8f, 2.f, 0.02f});
  plate->transform().SetEulerAngles({0, 0, 0});
  auto glass = engine::MakeMaterial("glass");
  glass->renderQueue = 3000;
  glass->SetColor(Color{0.1f, 0.2f, 1.f, 0.5f});
  plate->SetSharedMaterial(glass);
  auto usePictures = [&](bool keepPixels) {
    const engine::TexturePtr pictures[2] = {
        picture(Color::Hex(0xFF4040), Color::Hex(0xFFFF40), keepPixels),
        picture(Color::Hex(0x40FF40), Color::Hex(0x4040FF), keepPixels)};
    size_t m = 0;
    for (const System& sys : systems)
      if (sys.picture >= 0) materials[m++]->SetMainTexture(pictures[sys.picture]);
  };
  // Pictures that keep no pixels in memory cannot be copied into the atlas: each draws with a
  // texture of its own.
  usePictures(false);
  const std::vector<uint8_t> apart = Frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1 + 2 + 1 + 1);  // background, two pictures, plate, last
  usePictures(true);
  const std::vector<uint8_t> together = Frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1 + 1 + 1 + 1);  // background, three systems, plate, last
  EXPECT_EQ(renderer->stats().particles, 12 * 4);
  ASSERT_EQ(apart.size(), together.size());
  size_t off = 0;
  int most = 0;
  for (size_t i = 0; i < apart.size(); ++i) {
    if (i % 4 == 3) continue;
    const int d = std::abs(int(apart[i]) - int(together[i]));
    off += d > 1;
    most = std::max(most, d);
  }
  EXPECT_EQ(off, 0u) << "largest difference " << most;
  // The stripes show: red, yellow, green and blue particles.
  std::set<int> seen;
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2) {
      const Pixel p = At(together, x, y);
      if (p.r > 200 && p.g < 120 && p.b < 120) seen.insert(0);
      if (p.r > 200 && p.g > 200 && p.b < 120) seen.insert(1);
      if (p.g > 200 && p.r < 120 && p.b < 120) seen.insert(2);
    }
  EXPECT_EQ(seen.size(), 3u);
}

// Programs linked once are stored as driver binaries and loaded on the next start; a damaged
// stored file is reported, relinked and replaced; a folder that cannot be written only costs the
// store; a renewed context draws from the store. Every way draws the same picture.
TEST_P(Display, StoredProgramsAreLoadedAndDamagedOnesReplaced) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("ringfall-programs-" + std::to_string(getpid()));
  fs::remove_all(folder);
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {0, 0, 0});
  const std::vector<uint8_t> fromSource = Frame();

  auto restart = [&](const fs::path& where) {
    renderer = std::make_unique<engine::GlRenderer>();
    EXPECT_TRUE(renderer->Init(where));
    e.system<engine::GlDrawSystem>().renderer = renderer.get();
  };
  auto stored = [&] {
    std::vector<fs::path> files;
    if (fs::exists(folder))
      for (auto& f : fs::directory_iterator(folder)) files.push_back(f.path());
    return files;
  };

  restart(folder);
  EXPECT_EQ(renderer->programsFromStore(), 0);
  ASSERT_EQ(stored().size(), 3u);
  EXPECT_EQ(Frame(), fromSource);

  restart(folder);
  EXPECT_EQ(renderer->programsFromStore(), 3);
  EXPECT_EQ(Frame(), fromSource);

  {
    std::ofstream(stored()[0], std::ios::binary | std::ios::trunc) << "RFPB\x01\0\0\0garbage";
    engine::LogCapture log;
    restart(folder);
    EXPECT_EQ(renderer->programsFromStore(), 2);
    EXPECT_EQ(log.Count("is damaged; linking from source"), 1);
    EXPECT_EQ(Frame(), fromSource);
  }
  restart(folder);
  EXPECT_EQ(renderer->programsFromStore(), 3);

  // A path under a plain file cannot hold the store.
  {
    engine::LogCapture log;
    restart(stored()[0] / "sub");
    EXPECT_EQ(renderer->programsFromStore(), 0);
    EXPECT_EQ(log.Count("cannot store the shader program"), 3);
    EXPECT_EQ(Frame(), fromSource);
  }
  // What a first start does after storing: drop the context that compiled, draw from the store
  // in a fresh one (meshes are uploaded again).
  renderer.reset();
  ASSERT_TRUE(platform->RenewContext());
  restart(folder);
  EXPECT_EQ(renderer->programsFromStore(), 3);
  EXPECT_EQ(Frame(), fromSource);

  // The desktop start does not wait for the binaries' writes before it renews the context: the
  // fresh context takes them from memory, and they reach the disk all the same.
  const fs::path unwaited = folder / "unwaited";
  renderer = std::make_unique<engine::GlRenderer>();
  ASSERT_TRUE(renderer->Init(unwaited, false));
  EXPECT_EQ(renderer->programsStored(), 3);
  renderer.reset();
  ASSERT_TRUE(platform->RenewContext());
  restart(unwaited);
  EXPECT_EQ(renderer->programsFromStore(), 3);
  EXPECT_EQ(Frame(), fromSource);
  engine::FinishBackgroundWrites();
  EXPECT_EQ(std::distance(fs::directory_iterator(unwaited), fs::directory_iterator()), 3);

  // A first start's workers read the binaries this start just stored and leave them for the
  // fresh context, even where they never reach the disk (a path under a plain file).
  {
    engine::LogCapture log;
    const fs::path plain = folder / "plain";
    std::ofstream(plain) << "not a folder";
    const fs::path unwritable = plain / "shaders";
    renderer = std::make_unique<engine::GlRenderer>();
    EXPECT_FALSE(engine::GlRenderer::FirstFrameProgramsStored(unwritable));
    ASSERT_TRUE(renderer->Init(unwritable, false));
    EXPECT_TRUE(engine::GlRenderer::FirstFrameProgramsStored(unwritable));
    bool prepared = false;
    std::jthread([&] {
      EXPECT_TRUE(platform->RunWithOwnContext([&] {
        prepared = engine::GlRenderer::PrepareFirstMeshes(unwritable) &&
                   engine::GlRenderer::PrepareFirstFrame(unwritable);
      }));
    }).join();
    EXPECT_TRUE(prepared);
    renderer.reset();
    ASSERT_TRUE(platform->RenewContext());
    restart(unwritable);
    EXPECT_EQ(renderer->programsFromStore(), 3);
    EXPECT_EQ(Frame(), fromSource);
    engine::FinishBackgroundWrites();
    EXPECT_EQ(log.Count("cannot store the shader program"), 3);
  }
  fs::remove_all(folder);
}

// One scene of every kind of drawing (lit and textured meshes, the gradient, blended particles
// and a sprite, canvases with text and filled images) drawn on this context and then on a fresh
// one of the other kind: the pictures agree but for the last bit of a channel and a few edge
// pixels where the two shader compilers round differently.
TEST_P(Display, TheOtherKindOfContextDrawsTheSamePicture) {
  if (GetParam()) GTEST_SKIP() << "compared once, from the core profile's side";
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {-0.6f, 0.4f, 0});
  MakeCube(Color::Hex(0xFF7F50), {0.7f, -0.5f, 1});
  auto* fx = engine::GameObject::Create("burst");
  fx->AddComponent<engine::ParticleSystem>([](engine::ParticleSystem& p) {
      p.playOnAwake = false;
      p.startSpeed = 0.f;
      p.startSize = 0.5f;
      p.startLifetime = 10.f;
      p.startColor = p.startColor2 = Color{1, 1, 0, 0.6f};
      p.shape = engine::ParticleShape::Point;
      p.rateOverTime = 0.f;
    })->Emit(5);
  auto* canvas = MakeCanvas(0);
  MakeUi(canvas, "bar", {20, 60}, {300, 40})
      ->AddComponent<engine::ui::Image>([](engine::ui::Image& i) {
        i.color = Color{0, 0, 1, 0.7f};
      });
  MakeUi(canvas, "label", {60, 760}, {420, 120})
      ->AddComponent<engine::ui::Text>([](engine::ui::Text& t) {
        t.text = "最佳: 1234";
        t.fontSize = 64;
        t.color = Color::Hex(0xFFFFFF);
        t.alignment = engine::ui::TextAnchor::MiddleCenter;
      });
  const std::vector<uint8_t> core = Frame();
  renderer.reset();
  platform.reset();
  Open(true);
  e.system<engine::GlDrawSystem>().renderer = renderer.get();
  const std::vector<uint8_t> es = Frame();
  ASSERT_EQ(es.size(), core.size());
  size_t off = 0, far = 0;
  double sum = 0;
  for (size_t i = 0; i < core.size(); ++i) {
    if (i % 4 == 3) continue;  // alpha: the windows may differ in having a channel for it
    const int d = std::abs(int(core[i]) - int(es[i]));
    sum += d;
    off += d > 2;
    far += d > 32;
  }
  const double channels = double(core.size()) * 3 / 4;
  EXPECT_LT(sum / channels, 0.5);
  EXPECT_LT(double(off) / channels, 0.01);
  EXPECT_LT(double(far) / channels, 0.002);
}

// The background leaves out what a large opaque convex solid hides (a bar through the whole
// view, like the game's column): the picture is the one drawn when the same bar is not convex
// (one more triangle inside it, never seen), and fewer fragments are shaded.
TEST_P(Display, AConvexSolidSparesTheBackgroundBehindItAndTheSamePictureIsDrawn) {
  MakeCamera();
  MakeCube(Color::Hex(0xFDCB6E), {0.9f, -0.4f, -1.f});
  engine::MeshRenderer* bar = MakeCube(Color::Hex(0x3FC1C9), {-0.2f, 0, 0});
  bar->transform().SetLocalScale({1.2f, 9.f, 1.2f});
  bar->transform().SetEulerAngles({0, 30, 12});
  auto solid = Cube();
  auto inner = std::make_shared<engine::Mesh>(*solid);
  const uint32_t n = uint32_t(inner->positions.size());
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(0.1f, 0, 0), Vec3(0, 0.1f, 0)}) {
    inner->positions.push_back(p);
    inner->normals.push_back({0, 0, -1});
    inner->uvs.push_back({0, 0});
  }
  inner->indices.insert(inner->indices.end(), {n, n + 1, n + 2});
  const bool counts = !GetParam();
  renderer->SetCountFragments(counts);
  // Two frames of each: the second reports the first one's fragments.
  auto draw = [&](std::shared_ptr<engine::Mesh> mesh, long long& fragments) {
    bar->GetComponent<engine::MeshFilter>()->mesh = mesh;
    Frame();
    const std::vector<uint8_t> px = Frame();
    fragments = renderer->stats().fragments;
    return px;
  };
  long long convexFragments = 0, plainFragments = 0;
  const std::vector<uint8_t> convex = draw(solid, convexFragments);
  const std::vector<uint8_t> plain = draw(inner, plainFragments);
  ASSERT_EQ(convex.size(), plain.size());
  size_t differing = 0, barPixels = 0;
  for (size_t i = 0; i < convex.size(); i += 4) {
    differing += convex[i] != plain[i] || convex[i + 1] != plain[i + 1] ||
                 convex[i + 2] != plain[i + 2];
    barPixels += convex[i + 2] > convex[i] + 40;  // cyan over the warm background
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(barPixels, size_t(width) * height / 10) << "the bar fills a good part of the view";
  if (counts) {
    // The background is no longer shaded under the bar (but for a pixel round its edge).
    EXPECT_LT(convexFragments, plainFragments - (long long)(barPixels * 8 / 10));
  }
}

// A UI made of every kind of quad (pictures stretched and kept in shape, plain colours, partial
// and radial fills, bold and outlined text in two scripts, turned widgets, a dimmed button and a
// nested canvas over a lit cube) compared with the picture it drew when it was taken as the
// reference. Changes in how the UI is batched must leave the picture as it was; Mesa's
// rasterizer may place a few edge pixels differently, so the tolerance allows small, rare
// differences. RINGFALL_UPDATE_REFERENCE=1 writes the reference pictures instead.
// The UI laid out ahead of the frame's drawing (at the end of the engine's frame logic, while the
// driver may still work on the last picture) draws what a frame that lays it out itself draws,
// after each kind of change; one laid out for another screen size is laid out again.
TEST_P(Display, TheUiLaidOutAheadOfTheFrameDrawsWhatTheFrameItselfWouldLayOut) {
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {0, 0, 0});
  auto* canvas = MakeCanvas(0);
  auto* panel = MakeUi(canvas, "panel", {20, 20}, {200, 120});
  auto* panelImage = panel->AddComponent<engine::ui::Image>(
      [](engine::ui::Image& i) { i.color = Color::Hex(0x6C5CE7); });
  auto* label = MakeUi(canvas, "label", {40, 600}, {400, 100});
  auto* text = label->AddComponent<engine::ui::Text>([](engine::ui::Text& t) {
    t.text = "12";
    t.fontSize = 48;
    t.color = Color::Hex(0xFFFFFF);
  });
  auto* cover =
      MakeUi(canvas, "cover", {0, 0}, {float(platform->width()), float(platform->height())});
  cover->AddComponent<engine::ui::Image>(
      [](engine::ui::Image& i) { i.color = Color::Hex(0x202020); });
  cover->SetActive(false);
  Frame();  // the first frame draws with the textured program only
  const engine::ScreenArea whole = engine::ScreenArea::Whole(platform->width(), platform->height());
  auto drawnAlone = [&] {
    renderer->DrawFrame(whole);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadScreen(px, w, h));
    platform->Present();
    return px;
  };
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"nothing", [] {}},
      {"the text", [&] { text->text = "1234"; }},
      {"a colour", [&] { panelImage->color = Color::Hex(0xFDCB6E); }},
      {"a place",
       [&] {
         panel->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition({90, 300});
       }},
      {"a widget hidden", [&] { label->SetActive(false); }},
      {"an opaque cover over the whole screen", [&] { cover->SetActive(true); }},
      {"the host's cover", [&] { e.cover().Request("Interstitial", 5.0); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply();
    const auto laidOutAhead = Frame();
    EXPECT_EQ(laidOutAhead, drawnAlone());
    // Laid out for half the screen: the frame lays it out again for its own size.
    renderer->PrepareFrame(engine::ScreenArea::Whole(whole.width / 2, whole.height / 2));
    EXPECT_EQ(laidOutAhead, drawnAlone());
  }
}

TEST_P(Display, TheUiDrawsThePictureOfItsReference) {
  MakeCamera();
  MakeCube(Color::Hex(0x3FC1C9), {0.4f, -0.6f, 0});
  auto sprite = [](const char* name, int w, int h, auto colourAt) {
    auto s = std::make_shared<engine::ui::Sprite>();
    s->name = name;
    s->width = w, s->height = h;
    s->rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Color c = colourAt(x, y);
        uint8_t* p = &s->rgba[(size_t(y) * w + x) * 4];
        p[0] = uint8_t(c.r * 255), p[1] = uint8_t(c.g * 255), p[2] = uint8_t(c.b * 255);
        p[3] = uint8_t(c.a * 255);
      }
    return engine::ui::SpriteRef(s);
  };
  const auto backdrop = sprite("backdrop", 4, 64, [](int, int y) {
    return Color::Lerp(Color::Hex(0xF38181), Color::Hex(0xFCE38A), float(y) / 63.f);
  });
  const auto disc = sprite("disc", 32, 32, [](int x, int y) {
    const float d = std::hypot(float(x) - 15.5f, float(y) - 15.5f);
    return Color{1, 1, 1, std::clamp(15.5f - d, 0.f, 1.f)};
  });
  const auto checker = sprite("checker", 16, 8, [](int x, int y) {
    return ((x / 4 + y / 4) % 2) ? Color::Hex(0x6C5CE7) : Color::Hex(0xFDCB6E);
  });
  auto image = [](engine::GameObject* o, Color c, engine::ui::SpriteRef s = nullptr) {
    return o->AddComponent<engine::ui::Image>([&](engine::ui::Image& i) {
      i.color = c;
      i.sprite = s;
    });
  };
  auto text = [](engine::GameObject* o, const char* t, int size, Color c, bool bold) {
    return o->AddComponent<engine::ui::Text>([&](engine::ui::Text& x) {
      x.text = t;
      x.fontSize = size;
      x.color = c;
      x.alignment = engine::ui::TextAnchor::MiddleCenter;
      if (bold) x.fontStyle = engine::ui::FontStyle::Bold;
    });
  };
  auto* canvas = MakeCanvas(0);
  image(MakeUi(canvas, "backdrop", {0, 700}, {540, 260}), Color{1, 1, 1, 0.85f}, backdrop);
  image(MakeUi(canvas, "panel", {30, 420}, {480, 250}), Color{0.1f, 0.1f, 0.15f, 0.6f});
  auto* title = MakeUi(canvas, "title", {30, 760}, {480, 120});
  text(title, "开始游戏 Score 1234", 44, Color::Hex(0xFFFFFF), true);
  title->AddComponent<engine::ui::Outline>([](engine::ui::Outline& o) {
    o.effectColor = Color{0, 0, 0, 0.8f};
    o.effectDistance = {2, -2};
  });
  text(MakeUi(canvas, "note", {30, 440}, {480, 60}), "健康游戏忠告 tip: drag to turn", 22,
       Color::Hex(0xFDCB6E), false);
  image(MakeUi(canvas, "dot", {60, 540}, {90, 90}), Color::Hex(0xFF7F50), disc);
  auto* kept = image(MakeUi(canvas, "kept", {180, 520}, {160, 130}), Color{1, 1, 1, 1}, checker);
  kept->preserveAspect = true;
  auto* bar = image(MakeUi(canvas, "bar", {30, 360}, {480, 30}), Color::Hex(0x00B894), checker);
  bar->type = engine::ui::Image::Type::Filled;
  bar->fillMethod = engine::ui::Image::FillMethod::Horizontal;
  bar->SetFillAmount(0.6f);
  auto* wheel = image(MakeUi(canvas, "wheel", {370, 500}, {140, 140}), Color::Hex(0xE17055), disc);
  wheel->type = engine::ui::Image::Type::Filled;
  wheel->fillMethod = engine::ui::Image::FillMethod::Radial360;
  wheel->fillOrigin = 2;
  wheel->SetFillAmount(0.7f);
  auto* corner = image(MakeUi(canvas, "corner", {400, 220}, {110, 110}), Color::Hex(0x0984E3));
  corner->type = engine::ui::Image::Type::Filled;
  corner->fillMethod = engine::ui::Image::FillMethod::Radial90;
  corner->SetFillAmount(0.4f);
  auto* turned = MakeUi(canvas, "turned", {60, 200}, {200, 60});
  turned->transform().SetLocalEulerAngles({0, 0, 20});
  image(turned, Color::Hex(0xFD79A8), checker);
  text(MakeUi(canvas, "turnedLabel", {60, 200}, {200, 60}), "转 turn", 26, Color::Hex(0x2D3436),
       false)
      ->gameObject()
      .transform()
      .SetLocalEulerAngles({0, 0, 20});
  auto* buttonObject = MakeUi(canvas, "button", {300, 80}, {200, 70});
  auto* face = image(buttonObject, Color::Hex(0xFFFFFF));
  buttonObject->AddComponent<engine::ui::Button>([&](engine::ui::Button& b) {
    b.targetGraphic = face;
    b.interactable = false;
  });
  text(MakeUi(canvas, "buttonLabel", {300, 80}, {200, 70}), "确定", 30, Color::Hex(0x2D3436),
       true);
  auto* top = MakeCanvas(5);
  image(MakeUi(top, "badge", {20, 20}, {120, 50}), Color{0.9f, 0.2f, 0.2f, 0.9f});
  text(MakeUi(top, "badgeLabel", {20, 20}, {120, 50}), "+12", 28, Color::Hex(0xFFFFFF), true);

  Frame();  // glyphs and pictures reach the GPU in the first frame; compare the second
  const std::vector<uint8_t> px = Frame();
  const char* source = std::getenv("RINGFALL_SOURCE_DIR");
  const std::filesystem::path dir =
      std::filesystem::path(source ? source : RINGFALL_TEST_SOURCE_DIR) / "tests" / "engine" /
      "desktop" / "reference";
  const std::filesystem::path file = dir / (GetParam() ? "ui_es.png" : "ui_core.png");
  const engine::PngImage now = engine::RgbFromBottomUpRgba(px.data(), width, height);
  if (std::getenv("RINGFALL_UPDATE_REFERENCE")) {
    ASSERT_TRUE(engine::WritePngFile(file, now));
    GTEST_SKIP() << "wrote " << file;
  }
  const engine::PngImage ref = engine::ReadPngFile(file);
  ASSERT_FALSE(ref.empty()) << "no reference picture " << file;
  ASSERT_EQ(ref.width, now.width);
  ASSERT_EQ(ref.height, now.height);
  ASSERT_EQ(ref.channels, now.channels);
  size_t off = 0, far = 0;
  double sum = 0;
  for (size_t i = 0; i < ref.pixels.size(); ++i) {
    const int d = std::abs(int(ref.pixels[i]) - int(now.pixels[i]));
    sum += d;
    off += d > 8;
    far += d > 64;
  }
  const double channels = double(ref.pixels.size());
  EXPECT_LT(sum / channels, 0.3);
  EXPECT_LT(double(off) / channels, 0.005);
  EXPECT_LT(double(far) / channels, 0.001);
  if (const char* keep = std::getenv("RINGFALL_SHOT_DIR"))
    engine::WritePngFile(std::filesystem::path(keep) / file.filename(), now);
}

// The atlas keeps no copy of its pixels: each new glyph or picture is uploaded as its own
// rectangle, and a frame that does not fit starts a larger atlas. Whatever the order in which
// things first show, the picture must be the one drawn when everything showed at once.
TEST_P(Display, GlyphsAndPicturesAddedFrameByFrameDrawAsWhenAddedAtOnce) {
  std::u32string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 150; ++c) many.push_back(c);
  std::string crowd;
  for (char32_t c : many) {
    // UTF-8 of a three-byte character.
    crowd += char(0xE0 | (c >> 12)), crowd += char(0x80 | ((c >> 6) & 0x3F));
    crowd += char(0x80 | (c & 0x3F));
  }
  auto checker = std::make_shared<engine::ui::Sprite>();
  checker->name = "checker";
  checker->width = 16, checker->height = 8;
  checker->rgba.resize(16 * 8 * 4);
  for (int i = 0; i < 16 * 8; ++i) {
    const bool dark = ((i % 16) / 4 + (i / 16) / 4) % 2;
    uint8_t* p = &checker->rgba[size_t(i) * 4];
    p[0] = dark ? 0x6C : 0xFD, p[1] = dark ? 0x5C : 0xCB, p[2] = dark ? 0xE7 : 0x6E, p[3] = 255;
  }
  auto draw = [&](bool oneByOne) {
    // A renderer of its own, so each picture starts from an empty atlas.
    renderer = std::make_unique<engine::GlRenderer>();
    EXPECT_TRUE(renderer->Init());
    e.system<engine::GlDrawSystem>().renderer = renderer.get();
    auto* canvas = MakeCanvas(0);
    std::vector<engine::GameObject*> shown;
    auto text = [&](const char* name, std::string t, engine::Vec2 at, engine::Vec2 size, int px) {
      auto* o = MakeUi(canvas, name, at, size);
      o->AddComponent<engine::ui::Text>([&](engine::ui::Text& x) {
        x.text = std::move(t);
        x.fontSize = px;
        x.color = Color::Hex(0xFFFFFF);
      });
      shown.push_back(o);
      return o;
    };
    // More distinct glyphs than the first atlas holds: it grows in the first frame, and what
    // shows later goes into the larger one.
    text("crowd", crowd, {0, 0}, {540, 960}, 48);
    text("score", "Score 1234", {20, 880}, {500, 60}, 40);
    auto* outlined = text("title", "Ringfall", {20, 800}, {500, 70}, 48);
    outlined->AddComponent<engine::ui::Outline>([](engine::ui::Outline& o) {
      o.effectColor = Color{0, 0, 0, 0.8f};
      o.effectDistance = {2, -2};
    });
    auto* picture = MakeUi(canvas, "picture", {20, 700}, {160, 80});
    picture->AddComponent<engine::ui::Image>([&](engine::ui::Image& i) { i.sprite = checker; });
    shown.push_back(picture);
    // CJK glyphs first drawn late.
    text("late", "健康游戏忠告", {200, 700}, {320, 80}, 40);
    if (oneByOne)
      for (auto* o : shown) o->SetActive(false);
    std::vector<uint8_t> px;
    for (size_t i = 0; i <= shown.size(); ++i) {
      if (oneByOne && i < shown.size()) shown[i]->SetActive(true);
      px = Frame();
    }
    engine::Destroy(&canvas->gameObject());
    Frame();
    return px;
  };
  const std::vector<uint8_t> atOnce = draw(false);
  const std::vector<uint8_t> oneByOne = draw(true);
  ASSERT_EQ(atOnce.size(), oneByOne.size());
  size_t differ = 0;
  for (size_t i = 0; i < atOnce.size(); ++i) differ += atOnce[i] != oneByOne[i];
  EXPECT_EQ(differ, 0u);
  // Text really drew: white strokes in the late CJK label's rectangle.
  EXPECT_GT(WhitePixels(oneByOne, 200, 700, 520, 780), 200);
}

// Workers with contexts of their own prepare the first frame (the driver builds its code
// there): one its meshes, one its background and UI, at once, as a first start runs them. The
// frame waits for each before its first draw of that kind, the meshes' first, and shows the
// picture it shows without them. A window without a context runs no such work.
TEST_P(Display, WorkersPreparingTheFirstFrameLeaveItsPictureAsItWas) {
  MakeCamera();
  MakeCube(Color::Hex(0x95E1D3), {0, 0, 0});
  auto* label = MakeUi(MakeCanvas(0), "label", {20, 20}, {300, 60});
  label->AddComponent<engine::ui::Text>([](engine::ui::Text& t) {
    t.text = "Score 42";
    t.fontSize = 40;
  });
  const std::vector<uint8_t> alone = Frame();
  bool meshesPrepared = false, quadsPrepared = false;
  std::vector<std::string> waited;
  std::jthread meshes([&] {
    EXPECT_TRUE(platform->RunWithOwnContext(
        [&] { meshesPrepared = engine::GlRenderer::PrepareFirstMeshes({}); }));
  });
  std::jthread quads([&] {
    EXPECT_TRUE(platform->RunWithOwnContext(
        [&] { quadsPrepared = engine::GlRenderer::PrepareFirstFrame({}); }));
  });
  renderer->WaitBeforeMeshDraws([&] {
    meshes.join();
    waited.push_back("meshes");
  });
  renderer->WaitBeforeQuadDraws([&] {
    quads.join();
    waited.push_back("quads");
  });
  const std::vector<uint8_t> withWorkers = Frame();
  EXPECT_EQ(waited, (std::vector<std::string>{"meshes", "quads"}));
  EXPECT_TRUE(meshesPrepared);
  EXPECT_TRUE(quadsPrepared);
  EXPECT_TRUE(withWorkers == alone);
  EXPECT_TRUE(Frame() == alone);
  EXPECT_EQ(waited.size(), 2u);
  engine::NullWindow none;
  EXPECT_FALSE(none.RunWithOwnContext([] { ADD_FAILURE() << "ran without a context"; }));
}

// A worker that takes the window's context builds a fresh renderer's first-frame code while the
// drawing thread lays out the frame; the renderer takes the context back once before it draws
// (or reads the screen), and its first picture (meshes, the background, text) is the one a
// renderer that built that code itself draws. A window without a context gives none away.
TEST_P(Display, AFirstFrameWhoseCodeAWorkerBuiltInItsContextShowsTheSamePicture) {
  MakeCamera();
  MakeCube(Color::Hex(0x95E1D3), {0, 0, 0});
  MakeCube(Color::Hex(0xF38181), {1.2f, 0.4f, -1.f});
  auto* label = MakeUi(MakeCanvas(0), "label", {20, 20}, {300, 60});
  label->AddComponent<engine::ui::Text>([](engine::ui::Text& t) {
    t.text = "Score 42";
    t.fontSize = 40;
  });
  auto fresh = [&] {
    renderer = std::make_unique<engine::GlRenderer>();
    EXPECT_TRUE(renderer->Init());
    e.system<engine::GlDrawSystem>().renderer = renderer.get();
  };
  fresh();
  const std::vector<uint8_t> itself = Frame();
  const std::vector<uint8_t> itselfLater = Frame();

  fresh();
  ASSERT_TRUE(platform->ReleaseContext());
  std::jthread worker([&] {
    ASSERT_TRUE(platform->TakeContext());
    renderer->PrepareFirstDraws();
    EXPECT_TRUE(platform->ReleaseContext());
  });
  int waits = 0;
  renderer->WaitForContext([&] {
    worker.join();
    EXPECT_TRUE(platform->TakeContext());
    ++waits;
  });
  EXPECT_TRUE(Frame() == itself);
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(Frame() == itselfLater);
  EXPECT_EQ(waits, 1);

  // A screen read before any frame takes the context back too.
  ASSERT_TRUE(platform->ReleaseContext());
  renderer->WaitForContext([&] {
    EXPECT_TRUE(platform->TakeContext());
    ++waits;
  });
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  EXPECT_TRUE(renderer->ReadScreen(px, w, h));
  EXPECT_EQ(waits, 2);
  engine::NullWindow none;
  EXPECT_FALSE(none.ReleaseContext());
  EXPECT_FALSE(none.TakeContext());
}

// A start whose first screen takes its glyphs from the store an earlier start filled draws the
// same text (plain, bold, outlined, Chinese, a symbol from the fallback face) as one that
// rasterises them.
TEST_P(Display, TextFromTheFirstScreensStoredGlyphsDrawsAsRasterised) {
  ASSERT_NE(engine::ui::Font::Default(), nullptr);
  const engine::GeneratedCache cache(test_support::FreshTestFolder("rf_glyph_screen_"));
  engine::ui::GlyphStore& store = engine::ui::GlyphStore::Shared();
  auto draw = [&](bool withStore) {
    if (withStore)
      store.Load(cache, engine::ui::Font::Default(), engine::ui::Font::GeneralFallback());
    else
      store.Clear();
    const size_t loaded = store.size();
    renderer = std::make_unique<engine::GlRenderer>();  // an empty atlas
    EXPECT_TRUE(renderer->Init());
    e.system<engine::GlDrawSystem>().renderer = renderer.get();
    auto* canvas = MakeCanvas(0);
    auto text = [&](const char* name, const char* t, engine::Vec2 at, int px, bool bold) {
      auto* o = MakeUi(canvas, name, at, {500, 70});
      o->AddComponent<engine::ui::Text>([&](engine::ui::Text& x) {
        x.text = t;
        x.fontSize = px;
        x.fontStyle = bold ? engine::ui::FontStyle::Bold : engine::ui::FontStyle::Normal;
        x.color = Color::Hex(0xFFFFFF);
      });
      return o;
    };
    text("score", "Score 1234", {20, 880}, 40, false);
    text("level", "\u5173\u5361 7 \u266B", {20, 800}, 36, true);
    text("title", "Ringfall", {20, 720}, 48, true)
        ->AddComponent<engine::ui::Outline>([](engine::ui::Outline& o) {
          o.effectColor = Color{0, 0, 0, 0.8f};
          o.effectDistance = {2, -2};
        });
    const std::vector<uint8_t> px = Frame();
    engine::Destroy(&canvas->gameObject());
    Frame();
    engine::GeneratedCache::FinishStores();
    return std::make_pair(px, loaded);
  };
  const auto [rasterised, none] = draw(false);
  const auto [first, empty] = draw(true);   // rasterises, stores
  const auto [stored, loaded] = draw(true);  // from the store
  store.Clear();
  EXPECT_EQ(empty, 0u);
  EXPECT_GT(loaded, 20u);
  ASSERT_EQ(rasterised.size(), stored.size());
  EXPECT_TRUE(first == rasterised);
  EXPECT_TRUE(stored == rasterised);
  EXPECT_GT(WhitePixels(stored, 20, 720, 520, 950), 500);
}

// A picture wider than the atlas takes gets a texture of its own; neither it nor the painted
// picture keeps its pixels once the GPU has them, and later frames draw it the same.
TEST_P(Display, APictureTooLargeForTheAtlasDrawsFromItsOwnTextureAndKeepsNoCopy) {
  auto wide = std::make_shared<engine::ui::Sprite>();
  wide->name = "wide";
  wide->width = 600, wide->height = 4;
  wide->paint = [] {
    std::vector<uint8_t> px(600 * 4 * 4);
    for (int i = 0; i < 600 * 4; ++i) {
      const bool left = i % 600 < 300;
      px[size_t(i) * 4] = left ? 255 : 0, px[size_t(i) * 4 + 2] = left ? 0 : 255;
      px[size_t(i) * 4 + 3] = 255;
    }
    return px;
  };
  auto* canvas = MakeCanvas(0);
  MakeUi(canvas, "wide", {20, 400}, {500, 100})
      ->AddComponent<engine::ui::Image>([&](engine::ui::Image& i) { i.sprite = wide; });
  const std::vector<uint8_t> first = Frame();
  EXPECT_EQ(wide->paintedBytes(), 0u);
  const Pixel left = At(first, 60, 450), right = At(first, 480, 450);
  EXPECT_GT(left.r, 240);
  EXPECT_LT(left.b, 16);
  EXPECT_GT(right.b, 240);
  EXPECT_LT(right.r, 16);
  Frame();
  EXPECT_EQ(Frame(), first);
  EXPECT_EQ(wide->paintedBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Gl, Display, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Es" : "Core";
                         });

}  // namespace
