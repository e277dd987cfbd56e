// The kit's test panels as a player sees them, drawn under a display: the native ad card rising
// from the bottom edge and the cross-promotion drawer sliding in from the right edge of the game.
// Skips without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "adkit/native_test_manager.h"
#include "adkit/pop_out_controller.h"
#include "content/content.h"
#include "content/kit_objects.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/desktop/platform_sdl.h"
#include "engine/desktop/render_gl.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "display_scene.h"

namespace {

class DisplayTestPanels : public displaytest::DisplayScene {
 protected:
  // The test panels are in play with the kit's test switch.
  DisplayTestPanels() : DisplayScene(1, Files::InMemory) { content::SetKitTestSwitch(true); }
  ~DisplayTestPanels() override { content::SetKitTestSwitch(false); }
  // The share of the pixels of a screen rectangle (shrunk by 4 px) that show `colour`.
  double Share(const engine::ui::Rect& r, const engine::Color& colour) const {
    int hits = 0, all = 0;
    for (int y = int(r.y) + 4; y < int(r.y + r.height) - 4; ++y)
      for (int x = int(r.x) + 4; x < int(r.x + r.width) - 4; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        ++all;
        hits += std::abs(p[0] - int(colour.r * 255)) + std::abs(p[1] - int(colour.g * 255)) +
                    std::abs(p[2] - int(colour.b * 255)) <=
                12;
      }
    return all ? double(hits) / all : 0.0;
  }
  static engine::ui::Rect ScreenRect(const char* name) {
    engine::GameObject* o = engine::GameObject::Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->GetComponent<engine::ui::RectTransform>()->screenRect() : engine::ui::Rect{};
  }
  static engine::Color ColourOf(const char* name) {
    engine::GameObject* o = engine::GameObject::Find(name);
    return o ? o->GetComponent<engine::ui::Image>()->color : engine::Color{};
  }

};

TEST_P(DisplayTestPanels, TheAdCardAndTheDrawerSlideIntoViewLikeAdPlacements) {
  Frames(2);
  auto* drawer = engine::GameObject::Find("PopOutPanel")->GetComponent<adkit::PopOutController>();
  ASSERT_NE(drawer, nullptr);
  // Closed, the drawer's tiles lie beyond the right edge of the screen.
  EXPECT_GE(ScreenRect("TileTower").x, float(width));

  drawer->ChangePanelState();
  adkit::NativeTestManager::ShowTestNative("测试原生广告");
  Frames(40);
  ASSERT_TRUE(drawer->_openPanel);
  ASSERT_TRUE(adkit::NativeTestManager::instance->_openPanel);

  // The card's white face fills the bottom of the screen above the edge, and the action button
  // shows in its own colour.
  const engine::ui::Rect face = ScreenRect("Face");
  EXPECT_NEAR(face.y, 0.f, 3.f) << "the card stands on the bottom edge";
  EXPECT_GT(face.height, 150.f);
  EXPECT_GT(Share(face, {1, 1, 1, 1}), 0.6);
  EXPECT_GT(Share(ScreenRect("Action"), ColourOf("Action")), 0.5);
  // The drawer's tiles are on screen now, each in its colour.
  for (const char* tile : {"TileBounce", "TileTower", "TileWheel"}) {
    const engine::ui::Rect r = ScreenRect(tile);
    EXPECT_LE(r.x + r.width, float(width) + 1.f) << tile;
    EXPECT_GT(Share(r, ColourOf(tile)), 0.4) << tile;
  }
}

INSTANTIATE_TEST_SUITE_P(Gl, DisplayTestPanels, ::testing::Values(false, true),
                         displaytest::ContextName);

}  // namespace
