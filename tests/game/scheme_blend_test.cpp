// The column's colour blend in the real game scene: it follows the ball's progress, and a frame
// in which neither the progress nor a scheme material changed leaves the blended material alone.
#include <gtest/gtest.h>

#include <functional>

#include "content/content.h"
#include "content/scheme_blend.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "game/ball.h"
#include "game/color_scheme.h"

namespace {

// Loads the registered game content instead of the small test scene, so the blend runs on the
// scheme and materials the game itself sets up. The constructor already runs one frame, and the
// engine starts with an in-memory store.
class SchemeBlendScene : public ::testing::Test {
 protected:
  SchemeBlendScene() : engine_(engine::EngineConfig::InMemory()) {
    content::Register(engine_);
    engine::Screen::SetSize(540, 960);
    engine_.scenes().LoadNow(1);
    engine_.Frame(1.f / 60.f);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(1.f / 60.f);
  }
  engine::Engine engine_;
};

TEST_F(SchemeBlendScene, BlendsWhenTheProgressOrASourceChangesAndOnlyThen) {
  auto* blend = engine::FindObjectOfType<content::SchemeBlend>();
  ASSERT_NE(blend, nullptr);
  game::colorSchemen* scheme = blend->scheme.get();
  ASSERT_NE(scheme, nullptr);
  ASSERT_GE(scheme->baseCylinder.size(), 2u);
  // The blended material and its two sources, the first two entries of the list. The handles are
  // shared with the scheme, so a change made through them is one the blend can see.
  const engine::MaterialPtr into = scheme->baseCylinderRef, from = scheme->baseCylinder[0],
                            to = scheme->baseCylinder[1];
  game::mc* ball = game::mc::Instance();
  ASSERT_NE(ball, nullptr);
  // The blend at a progress, worked out from the two sources.
  auto expected = [&] {
    // Worked out anew at each call, so it follows a moved index or a changed source. With channels
    // 0.2 and 0.6 and an eased progress of 0.5, the result is 0.4.
    const float e =
        game::colorSchemen::EasedProgress(game::colorSchemen::LevelProgress());
    const engine::Color a = from->GetColor("_ColorMain"), b = to->GetColor("_ColorMain");
    return engine::Color{a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e,
                         a.a + (b.a - a.a) * e};
  };
  // Compares exactly, without a tolerance, so the formula above has to round just as the blend
  // does.
  auto same = [](const engine::Color& a, const engine::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };

  // The steps run in order on one scene, each starting from what the last one left. The second
  // "nothing" shows that a change causes one blend and not one in every later frame.
  const struct {
    const char* what;
    std::function<void()> change;
    bool blends;
  } steps[] = {
      {"nothing", [] {}, false},
      {"the ball's next platform", [&] { ball->currentPlayformId += 2; }, true},
      {"nothing again", [] {}, false},
      {"a source colour", [&] { to->SetColor("_ColorMain", {0.1f, 0.2f, 0.3f, 1.f}); }, true},
      {"the blended colour by someone else", [&] { into->SetColor("_ColorMain", {1, 0, 0, 1}); },
       true},
  };
  // Lets the blend settle, so that the first "nothing" step finds no change still waiting.
  Frames(2);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Taken after the change, because the last step writes to the blended material itself and that
    // write must not count as a blend.
    const uint64_t before = into->version();
    Frames(1);
    EXPECT_EQ(into->version() != before, step.blends);
    // Holds for idle steps too, and after the last step it shows that the red written from outside
    // has been replaced.
    EXPECT_TRUE(same(into->GetColor("_ColorMain"), expected())) << "the blend at this progress";
  }
}

}  // namespace
