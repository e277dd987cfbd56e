// Colour schemes and decorative motion: the progress-eased colour blend along a level, the plain
// colour copy, the start-up texture swap, and the steady self turn that stops with game time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "game/color_scheme.h"
#include "game/self_rotation.h"
#include "run_test_support.h"

namespace {

using engine::Color;

// Tests colour schemes, a texture swap and a self-turning object in a loaded test level, comparing
// colours channel by channel. The colour tests share one pair of source materials, call the scheme
// component directly and read the target material, so they need no frame. The blend takes its
// amount from the ball's current platform, which the tests set by hand. The texture and rotation
// tests depend on frames instead, and the last one also changes the static time scale and has to
// put it back.
void ExpectColor(const Color& got, const Color& want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-4f) << what;
}

class ColorSchemeTest : public runtest::RunTest {
 protected:
  void SetUp() override {
    Load(0);
    schemes = engine::GameObject::Create("Schemes")->AddComponent<game::colorSchemen>();
    // The pairs cover rising, equal and falling channels: in _ColorMain red goes from 0 to 1,
    // green stays at 0.2 and blue falls from 0.4 to 0.
    from->SetColor("_ColorMain", {0.f, 0.2f, 0.4f, 1.f});
    from->SetColor("_MidColor", {1.f, 1.f, 1.f, 0.f});
    from->SetColor("_SpecColor", {0.5f, 0.5f, 0.5f, 0.5f});
    to->SetColor("_ColorMain", {1.f, 0.2f, 0.f, 0.f});
    to->SetColor("_MidColor", {0.f, 0.f, 0.f, 1.f});
    to->SetColor("_SpecColor", {0.5f, 0.9f, 0.1f, 0.5f});
  }
  game::colorSchemen* schemes = nullptr;
  engine::MaterialPtr target = engine::MakeMaterial("Ref");
  engine::MaterialPtr from = engine::MakeMaterial("From");
  engine::MaterialPtr to = engine::MakeMaterial("To");
};

TEST_F(ColorSchemeTest, LerpedColoursFollowTheEasedProgressOfTheLevel) {
  // The test level has eleven platforms: indexes 0, 5 and 10 are progress 0, 0.5 and 1.
  ASSERT_EQ(base().platforms.size(), 11u);
  struct Case {
    int platform;
    float eased;
  };
  // The ease is the sine of progress times half of pi. Progress divides by the last index, 10, not
  // by the count, 11: platform 5 gives 0.5 and sin(pi / 4), about 0.7071, and platform 10 reaches
  // the full `to` colour.
  for (Case c : {Case{0, 0.f}, Case{5, std::sin(0.25f * 3.14159265f)}, Case{10, 1.f}}) {
    ball().currentPlayformId = c.platform;
    schemes->SwitchColorsLerped(target, from, to);
    for (const char* p : game::colorSchemen::kColorProperties) {
      Color a = from->GetColor(p), b = to->GetColor(p);
      ExpectColor(target->GetColor(p),
                  {a.r + (b.r - a.r) * c.eased, a.g + (b.g - a.g) * c.eased,
                   a.b + (b.b - a.b) * c.eased, a.a + (b.a - a.a) * c.eased},
                  p);
    }
  }
  // Halfway the blend has moved about 0.7071 of the way: the ease is fast early in the level.
  ball().currentPlayformId = 5;
  schemes->SwitchColorsLerped(target, from, to);
  // Red runs from 0 to 1 here, so its value is the blend amount itself; a linear blend would give
  // 0.5.
  EXPECT_NEAR(target->GetColor("_ColorMain").r, 0.7071f, 1e-3f);
}

TEST_F(ColorSchemeTest, ProgressPastTheEndOrBeforeTheStartStaysInsideTheBlend) {
  // Unclamped, -3 would be progress -0.3 and a blend of about -0.454, pushing red below 0.
  ball().currentPlayformId = -3;
  schemes->SwitchColorsLerped(target, from, to);
  ExpectColor(target->GetColor("_ColorMain"), from->GetColor("_ColorMain"), "before the start");
  ball().currentPlayformId = 10;
  schemes->SwitchColorsLerped(target, from, to);
  ExpectColor(target->GetColor("_MidColor"), to->GetColor("_MidColor"), "at the end");
}

TEST_F(ColorSchemeTest, SwitchColorsCopiesTheThreeSchemeColoursOnly) {
  // This grey is in neither scheme, so a stray write to _Color would show.
  target->SetColor("_Color", {0.3f, 0.3f, 0.3f, 1.f});
  schemes->SwitchColors(target, to);
  for (const char* p : game::colorSchemen::kColorProperties)
    ExpectColor(target->GetColor(p), to->GetColor(p), p);
  ExpectColor(target->color(), {0.3f, 0.3f, 0.3f, 1.f}, "_Color is not a scheme colour");
  // Missing materials are ignored rather than dereferenced.
  schemes->SwitchColors(nullptr, to);
  schemes->SwitchColorsLerped(target, nullptr, to);
}

TEST_F(ColorSchemeTest, TextureChangerPutsItsTextureIntoTheMaterialBeforeTheFirstFrame) {
  auto texture = std::make_shared<engine::Texture2D>(4, 4);
  auto* changer = engine::GameObject::Create("Changer")->AddComponent<game::TextureChanger>(
      [&](game::TextureChanger& t) {
        t.texturte = texture;
        t.mat = target;
      });
  (void)changer;
  // Creating the component must leave the material alone; the swap belongs to the frame that
  // follows.
  EXPECT_EQ(target->GetTexture("_Texture"), nullptr);
  Frames(1);
  EXPECT_EQ(target->GetTexture("_Texture"), texture);
}

TEST_F(ColorSchemeTest, SelfRotationTurnsAQuarterTurnPerSecondAndStopsWithGameTime) {
  auto* parent = engine::GameObject::Create("Tilted");
  // The tilt and the spinner's own 20 degrees keep the world's, the parent's and the spinner's up
  // axes apart, so a turn about the wrong one is noticed.
  parent->transform().SetEulerAngles({30.f, 0.f, 0.f});
  auto* spinner = engine::GameObject::Create("Spinner", &parent->transform());
  spinner->transform().SetLocalEulerAngles({0.f, 0.f, 20.f});
  spinner->AddComponent<game::SelfRotation>([](game::SelfRotation& s) { s.Speed = 90.f; });
  const engine::Quat start = spinner->transform().localRotation();
  Frames(60);
  // About its own up axis: the start turn followed by 90 degrees about local y.
  const engine::Quat want = start * engine::AngleAxis(90.f, {0.f, 1.f, 0.f});
  // One frame turns it by 90 / 60 = 1.5 degrees, so this limit catches a single missing or extra
  // frame.
  EXPECT_LT(engine::AngleBetween(spinner->transform().localRotation(), want), 0.5f);
  const engine::Quat frozen = spinner->transform().localRotation();
  engine::Time::SetTimeScale(0.f);
  Frames(60);
  EXPECT_LT(engine::AngleBetween(spinner->transform().localRotation(), frozen), 1e-3f);
  // EXPECT lets the test continue after a mismatch, so this line is reached either way.
  engine::Time::SetTimeScale(1.f);
}

}  // namespace
