// A run without a window or sound device (the headless driver's) makes none of the generated
// pictures and sounds: the launcher, its start into the game and a few seconds of play paint no
// picture, mix no sound and touch no cache.
#include <gtest/gtest.h>

#include "adkit/qx_bgm_manager.h"
#include "adkit/qx_canvas_controller.h"
#include "adkit/qx_pause_panel_manager.h"
#include "content/content.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/generated_cache.h"
#include "engine/core/screen.h"
#include "engine/ui/graphic.h"
#include "game/ball.h"

namespace {

TEST(GeneratedNothing, AHeadlessRunOfBothScenesPaintsNoPictureAndMixesNoSound) {
  engine::Screen::SetSize(540, 960);
  adkit::QX_CanvasController::instance = nullptr;
  adkit::QX_BgmManager::instance = nullptr;
  adkit::QX_PausePanelManager::instance = nullptr;
  game::mc::score = 0;
  const int painted = engine::ui::Sprite::paintCount();
  const int mixed = engine::AudioClip::makeCount();
  const int loaded = engine::GeneratedCache::loads(), made = engine::GeneratedCache::makes();
  {
    engine::Engine e(engine::EngineConfig::InMemory());
    content::Register(e);
    e.scenes().LoadNow(0);
    e.Run(120, 1.f / 60.f);
    e.scenes().LoadNow(1);
    e.Run(300, 1.f / 60.f);
  }
  EXPECT_EQ(engine::ui::Sprite::paintCount(), painted);
  EXPECT_EQ(engine::AudioClip::makeCount(), mixed);
  EXPECT_EQ(engine::GeneratedCache::loads(), loaded);
  EXPECT_EQ(engine::GeneratedCache::makes(), made);
}

}  // namespace
