// Animation clips and the animation player: sampling a clip's tracks onto an object and its
// named children, state look-up by full and short name, playback from a normalised time,
// looping, enabling and disabling, time scale and messages by name.
#include "engine/anim/animator.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "anim_test_support.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"

using namespace engine;
using animtest::ExpectNear;

namespace {
// A widget-like component with a colour, bound for colour tracks as a UI module would bind its
// own image and text types.
class Tint : public Component {
 public:
  // Starts opaque white, so a test can tell a channel a track wrote from one it left at 1.
  Color color{1, 1, 1, 1};
};

// 1 s: the object rises from y 0 to 2, its child "Body/Face" grows from scale 1 to 3 and fades
// from alpha 1 to 0.
AnimationClipPtr SplashClip(bool loop = false) {
  // The clip lasts 1 s, so a time in seconds equals the normalised time: at 0.25 the object stands
  // at y 0.5, and the face has scale 1.5 and alpha 0.75. The expected values below are read off
  // these straight lines.
  auto clip = std::make_shared<AnimationClip>("Splash", 1.f, loop);
  clip->AddVectorTrack(AnimatedProperty::LocalPosition, {0.f, 1.f}, {{0, 0, 0}, {0, 2, 0}});
  clip->AddVectorTrack(AnimatedProperty::LocalScale, {0.f, 1.f}, {{1, 1, 1}, {3, 3, 3}},
                       "Body/Face");
  clip->AddAlphaTrack({0.f, 1.f}, {1.f, 0.f}, "Body/Face");
  return clip;
}

// Builds the hierarchy ball/Body/Face, which matches the clip's path "Body/Face", with the
// animator on the ball and the colour component on the face. Frames() steps 1/60 s at a time, so
// 30 frames move a state at speed 1 by 0.5.
class AnimatorTest : public animtest::AnimTest {
 protected:
  AnimatorTest() {
    // Colour and alpha tracks reach a Tint only through this getter and setter, so the binding is
    // made before any clip is sampled.
    ColorBindings::Bind<Tint>([](const Tint& t) { return t.color; },
                              [](Tint& t, const Color& c) { t.color = c; });
    ball = GameObject::Create("ball");
    auto* body = GameObject::Create("Body", &ball->transform());
    face = GameObject::Create("Face", &body->transform());
    tint = face->AddComponent<Tint>();
    // The order matters to a test that indexes the list: Idle is 0, Splash 1, Spin 2. Two names
    // are given short and one with its layer; the tests look each up in the other form too.
    anim = ball->AddComponent<Animator>([](Animator& a) {
      a.AddState("Idle", nullptr);
      a.AddState("Splash", SplashClip());
      a.AddState("Base Layer.Spin", SplashClip(true));
    });
  }
  // The fixture holds plain pointers and frees none of them. The tint sits on the face, so neither
  // may be used once the face is destroyed.
  GameObject* ball;
  GameObject* face;
  Tint* tint;
  Animator* anim;
};
}  // namespace

TEST_F(AnimatorTest, ClipSamplesItsTracksOntoTheObjectAndNamedChildren) {
  AnimationClipPtr clip = SplashClip();
  clip->Sample(*ball, 0.5f);
  ExpectNear(ball->transform().localPosition(), {0, 1, 0});
  ExpectNear(face->transform().localScale(), {2, 2, 2});
  EXPECT_NEAR(tint->color.a, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(tint->color.r, 1.f);  // alpha tracks leave the colour's other channels
  clip->Sample(*ball, 5.f);             // clamped: not looping
  ExpectNear(ball->transform().localPosition(), {0, 2, 0});
  // 1.25 wraps to 0.25, a quarter of the way from 0 to 2, hence y 0.5 below.
  SplashClip(true)->Sample(*ball, 1.25f);  // wrapped
  ExpectNear(ball->transform().localPosition(), {0, 0.5f, 0});
}

TEST_F(AnimatorTest, TrackChannelsWithoutCurvesAndMissingTargetsAreLeftAlone) {
  auto clip = std::make_shared<AnimationClip>("Squash", 1.f);
  AnimationTrack& t = clip->AddTrack(AnimatedProperty::LocalScale);
  // The curve runs from 1 at time 0 to 0.5 at time 1. With x and z left without curves, the sample
  // at 1 must keep their 4 and change y alone.
  t.curves[1] = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.5f);  // only y
  // The path names no child. The ball staying at the origin shows that the track is dropped and
  // does not fall back to the object the clip is sampled on.
  clip->AddVectorTrack(AnimatedProperty::LocalPosition, {0.f}, {{9, 9, 9}}, "Nobody/Here");
  ball->transform().SetLocalScale({4, 4, 4});
  clip->Sample(*ball, 1.f);
  ExpectNear(ball->transform().localScale(), {4, 0.5f, 4});
  ExpectNear(ball->transform().localPosition(), {0, 0, 0});
}

TEST_F(AnimatorTest, ColourTracksReachAMeshRendererThroughItsOwnMaterial) {
  auto shared = MakeMaterial("shared");
  auto* r = ball->AddComponent<MeshRenderer>([&](MeshRenderer& m) { m.SetSharedMaterial(shared); });
  auto clip = std::make_shared<AnimationClip>("Flash", 1.f);
  clip->AddColorTrack({0.f, 1.f}, {{1, 0, 0, 1}, {0, 0, 1, 1}});
  // Halfway from red to blue gives red 0.5. The write must land on a material of the renderer's
  // own, or every other user of the shared one would change colour with it.
  clip->Sample(*ball, 0.5f);
  EXPECT_NEAR(r->sharedMaterial()->color().r, 0.5f, 1e-5f);
  EXPECT_NE(r->sharedMaterial(), shared);  // the shared one is untouched
  EXPECT_EQ(shared->color(), (Color{1, 1, 1, 1}));
}

TEST_F(AnimatorTest, PlayFromTheStartSamplesInTheFrameWithScaledTime) {
  anim->Play("Base Layer.Splash", -1, 0.f);
  EXPECT_EQ(anim->currentStateName(), "Base Layer.Splash");
  ExpectNear(ball->transform().localPosition(), {0, 0, 0});  // written in the frame
  Frames(30);
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4f);
  ExpectNear(ball->transform().localPosition(), {0, 1, 0});
  // 90 frames make 1.5 s, past the clip's end; a state that does not loop stops at 1 and keeps its
  // last pose.
  Frames(60);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.f);
  EXPECT_TRUE(anim->isFinished());
  ExpectNear(ball->transform().localPosition(), {0, 2, 0});
  // Playing again from the start restarts it.
  anim->Play("Base Layer.Splash", -1, 0.f);
  Frames(15);
  EXPECT_NEAR(anim->normalizedTime(), 0.25f, 1e-4f);
  ExpectNear(ball->transform().localPosition(), {0, 0.5f, 0});
}

TEST_F(AnimatorTest, StatesAreFoundByFullOrShortNameAndUnknownOnesChangeNothing) {
  anim->Play("Splash", 0, 0.5f);
  EXPECT_TRUE(anim->IsInState("Base Layer.Splash"));
  EXPECT_TRUE(anim->IsInState("Splash"));
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.5f);
  LogCapture log;
  anim->Play("Base Layer.Jump", -1, 0.f);
  // The state exists but the layer does not, so this call must be refused as well and leave the
  // time at 0.5.
  anim->Play("Splash", 3, 0.f);
  EXPECT_TRUE(log.Has("W Animator.Play: no state \"Base Layer.Jump\" on ball"));
  EXPECT_EQ(log.Count("layer 3"), 1);
  EXPECT_EQ(anim->currentStateName(), "Base Layer.Splash");
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.5f);
  // The short name would match, but a name given with a layer has to match in full.
  EXPECT_EQ(anim->FindState("Other Layer.Splash"), nullptr);
}

TEST_F(AnimatorTest, PlayWithoutATimeContinuesTheCurrentStateAndStartsAnother) {
  anim->Play("Splash", -1, 0.f);
  Frames(30);
  // With no time given, the state already playing keeps its 0.5, while a different state starts
  // from 0.
  anim->Play("Splash");
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4f);
  anim->Play("Spin");
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.f);
  Frames(90);  // looping: 1.5 loops
  // The normalised time of a looping state goes on counting past 1; only the pose wraps, so 1.5
  // shows the clip at 0.5.
  EXPECT_NEAR(anim->normalizedTime(), 1.5f, 1e-4f);
  ExpectNear(ball->transform().localPosition(), {0, 1, 0});
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseAndGoesOnWhenEnabled) {
  anim->Play("Splash", -1, 0.f);
  Frames(15);
  anim->SetEnabled(false);
  Frames(30);
  EXPECT_NEAR(anim->normalizedTime(), 0.25f, 1e-4f);
  ExpectNear(ball->transform().localPosition(), {0, 0.5f, 0});
  // A state played while disabled is remembered and moves once enabled.
  anim->Play("Splash", -1, 0.f);
  Frames(5);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.f);
  anim->SetEnabled(true);
  Frames(30);
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, DefaultStateStartsWhenEnabledWithNoState) {
  auto* o = GameObject::Create("blim");
  auto* a = o->AddComponent<Animator>([](Animator& x) {
    x.AddState("Blim", SplashClip(true));
    x.defaultState = "Base Layer.Blim";
    // Disabled while still being set up, so the default state cannot start until the call below
    // enables it.
    x.SetEnabled(false);
  });
  EXPECT_EQ(a->currentState(), nullptr);
  a->SetEnabled(true);
  // The state is chosen by enabling itself, before any frame has run.
  EXPECT_EQ(a->currentStateName(), "Base Layer.Blim");
  Frames(6);
  EXPECT_NEAR(a->normalizedTime(), 0.1f, 1e-4f);
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesNormalAnimatorsButNotUnscaledOnes) {
  auto* other = GameObject::Create("menu");
  auto* menu = other->AddComponent<Animator>([](Animator& a) {
    a.AddState("Pop", SplashClip());
    a.updateMode = AnimatorUpdateMode::UnscaledTime;
  });
  anim->Play("Splash", -1, 0.f);
  menu->Play("Pop", -1, 0.f);
  Time::SetTimeScale(0.f);
  Frames(30);
  // The time scale is set through a static call, so it is put back here and not left at 0 for code
  // that runs later.
  Time::SetTimeScale(1.f);
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.f);
  EXPECT_NEAR(menu->normalizedTime(), 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, StateSpeedAndAnimatorSpeedMultiply) {
  anim->speed = 2.f;
  // Index 1 is Splash, by the order the fixture adds the states. 2 x 0.5 gives normal speed, so 30
  // frames reach 0.5.
  anim->states[1].speed = 0.5f;
  anim->Play("Splash", -1, 0.f);
  Frames(30);
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, PlayByMessageStartsTheStateFromItsStart) {
  // Starts at 0.75 so that a restart by message can be told from a state that merely carries on.
  anim->Play("Splash", -1, 0.75f);
  ball->SendMessage("Play", std::string("Base Layer.Splash"));
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.f);
}

TEST_F(AnimatorTest, InstantiatedCopyAnimatesItsOwnHierarchy) {
  anim->Play("Splash", -1, 0.f);
  Frames(30);
  GameObject* copy = Instantiate(ball);
  auto* copyAnim = copy->GetComponent<Animator>();
  EXPECT_EQ(copyAnim->currentState(), nullptr);  // runtime state is not copied
  // The original is at 0.5 when the copy starts. After 15 more frames it is at 0.75 (scale 2.5)
  // and the copy at 0.25 (scale 1.5), so a shared time or target would show.
  copyAnim->Play("Splash", -1, 0.f);
  Frames(15);
  Transform* copyFace = copy->transform().Find("Body/Face");
  ASSERT_NE(copyFace, nullptr);
  ExpectNear(copyFace->localScale(), {1.5f, 1.5f, 1.5f});
  ExpectNear(face->transform().localScale(), {2.5f, 2.5f, 2.5f});
}

TEST_F(AnimatorTest, TargetDestroyedMidStateIsSkipped) {
  anim->Play("Splash", -1, 0.f);
  // Lets the animator write to the face at least once before it goes. In all 32 frames run, about
  // 0.53 s, which puts the ball near y 1.07.
  Frames(2);
  Destroy(face);
  Frames(30);  // no crash, the rest still animates
  EXPECT_GT(ball->transform().localPosition().y, 0.9f);
}

TEST_F(AnimatorTest, ColourTracksReachUiGraphics) {
  auto* label = GameObject::Create("plus");
  auto* text = label->AddComponent<ui::Image>();
  text->color = {1, 1, 0, 1};
  auto clip = std::make_shared<AnimationClip>("plus", 1.f);
  clip->AddAlphaTrack({0.f, 1.f}, {1.f, 0.f});
  clip->Sample(*label, 0.75f);
  EXPECT_NEAR(text->color.a, 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(text->color.g, 1.f);
}

TEST_F(AnimatorTest, EulerAndActiveTracks) {
  auto clip = std::make_shared<AnimationClip>("appear", 1.f);
  clip->AddVectorTrack(AnimatedProperty::LocalEulerAngles, {0.f, 1.f}, {{0, 0, 0}, {0, 90, 0}});
  AnimationTrack& on = clip->AddTrack(AnimatedProperty::Active, "Body");
  // The step on the first key holds 0 until the key at 0.5, so the body is off at 0.25 and on at
  // exactly 0.5. The face has no track of its own and follows its parent.
  on.curves[0] = AnimationCurve{{0.f, 0.f, 0.f, AnimationCurve::kStep}, {0.5f, 1.f, 0.f, 0.f}};
  clip->Sample(*ball, 0.25f);
  EXPECT_FALSE(face->activeInHierarchy());
  clip->Sample(*ball, 0.5f);
  ExpectNear(ball->transform().forward(), glm::normalize(Vec3(1, 0, 1)));  // 45 degrees
  EXPECT_TRUE(face->activeInHierarchy());
}

// An animator keeps what its colour track found on the target between frames; each frame it
// must still write the component a fresh search would find, as components come and go.
TEST_F(AnimatorTest, AColourTrackWritesWhatAFreshSearchFindsAsComponentsComeAndGo) {
  auto* label = GameObject::Create("label");
  auto* renderer = label->AddComponent<MeshRenderer>(
      [](MeshRenderer& m) { m.SetSharedMaterial(MakeMaterial("label")); });
  auto clip = std::make_shared<AnimationClip>("pulse", 1.f, true);
  // The written alpha stays between 0 and 1, so a negative alpha can serve as the mark for "not
  // written".
  clip->AddAlphaTrack({0.f, 1.f}, {0.f, 1.f});
  label->AddComponent<Animator>([&](Animator& a) {
    a.AddState("pulse", clip);
    a.defaultState = "pulse";
  });
  // Both are empty until a step adds the component, and the checks below skip whichever is absent.
  Ref<ui::Image> image;
  Ref<Tint> own;
  // Each candidate's alpha is set to -1; the one written afterwards is the one found.
  auto mark = [&] {
    renderer->material()->SetColor({1, 1, 1, -1.f});
    if (image) image->color.a = -1.f;
    if (own) own->color.a = -1.f;
  };
  auto written = [&] {
    // Lists every candidate written, not just the first, so a track that wrote two components at
    // once would fail the comparison.
    std::string found;
    if (renderer->sharedMaterial()->color().a >= 0.f) found += "renderer ";
    if (image && image->color.a >= 0.f) found += "image ";
    if (own && own->color.a >= 0.f) found += "own ";
    return found;
  };
  struct Step {
    const char* change;
    std::function<void()> make;
    std::string written;
  };
  // The steps build on each other and must run in this order: components are added up to the one
  // that ranks highest, then removed again, and each removal must hand the track back to the next
  // in rank.
  const Step steps[] = {
      {"a renderer only", [] {}, "renderer "},
      {"an image beside it: UI graphics come before renderers",
       [&] { image = label->AddComponent<ui::Image>(); }, "image "},
      {"a component of a type bound later: tried first",
       [&] { own = label->AddComponent<Tint>(); }, "own "},
      {"that one destroyed", [&] { Destroy(own.get()); }, "image "},
      {"the image destroyed", [&] { Destroy(image.get()); }, "renderer "},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    Frames(1);  // a component destroyed goes at the end of this frame
    // Marked only after the change has settled, so that writes made during the frame of the change
    // do not count.
    mark();
    Frames(2);
    EXPECT_EQ(written(), step.written);
  }
}
