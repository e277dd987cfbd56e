// Animation curves: values at and between keys, tangents, steps and clamping outside the keys.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animation_curve.h"

using namespace engine;

namespace {
// Checks what an animation curve returns at, between and outside its keys, and how its key list is
// edited. One table pairs curves with a time and the expected value, and a single parameterised
// test runs once per row, named after the row's label. The plain tests below it build curves key
// by key, or sample past the ends and at a time that is not a number.
struct CurveCase {
  const char* label;
  AnimationCurve curve;
  float time;
  float want;
};

const AnimationCurve kLinear = AnimationCurve::Linear(0.f, 0.f, 1.f, 10.f);
const AnimationCurve kEase = AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 10.f);
// Rises with slope 1 and comes back with slope -1: s - s^2 on [0, 1].
const AnimationCurve kBump{{0.f, 0.f, 0.f, 1.f}, {1.f, 0.f, -1.f, 0.f}};
// Three keys over a longer span: tangents scale with the segment length.
const AnimationCurve kThree{{0.f, 1.f, 0.f, 0.f}, {2.f, 3.f, 0.f, 0.f}, {4.f, 1.f, 0.f, 0.f}};
// The step marker sits in the first key's outgoing tangent, the fourth field, so it governs the
// segment from 0 to 1: the value stays 1 until time 1 is reached, then becomes 5.
const AnimationCurve kStep{{0.f, 1.f, 0.f, AnimationCurve::kStep}, {1.f, 5.f, 0.f, 0.f}};

class CurveValues : public ::testing::TestWithParam<CurveCase> {};
}  // namespace

TEST_P(CurveValues, Evaluate) {
  const CurveCase& c = GetParam();
  // The tolerance is tight enough to notice missing clamping: the linear curve read at 1.0001
  // would give 10.001 if it ran on, 0.001 away from the wanted 10.
  EXPECT_NEAR(c.curve.Evaluate(c.time), c.want, 1e-4f) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurveValues,
    ::testing::Values(
        CurveCase{"linear at first key", kLinear, 0.f, 0.f},
        CurveCase{"linear at last key", kLinear, 1.f, 10.f},
        CurveCase{"linear halfway", kLinear, 0.5f, 5.f},
        CurveCase{"linear a quarter", kLinear, 0.25f, 2.5f},
        CurveCase{"linear before the keys", kLinear, -3.f, 0.f},
        CurveCase{"linear after the keys", kLinear, 1.0001f, 10.f},
        CurveCase{"ease halfway", kEase, 0.5f, 5.f},
        CurveCase{"ease a quarter", kEase, 0.25f, 1.5625f},  // 10 (3s^2 - 2s^3)
        CurveCase{"bump halfway", kBump, 0.5f, 0.25f},
        CurveCase{"bump a quarter", kBump, 0.25f, 0.1875f},
        CurveCase{"three keys middle key", kThree, 2.f, 3.f},
        CurveCase{"three keys first segment", kThree, 1.f, 2.f},
        CurveCase{"three keys second segment", kThree, 3.5f, 1.3125f},  // 3 - 2 (3s^2 - 2s^3)
        CurveCase{"step holds the earlier key", kStep, 0.999f, 1.f},
        CurveCase{"step reaches the later key", kStep, 1.f, 5.f},
        CurveCase{"empty curve", AnimationCurve(), 0.5f, 0.f},
        CurveCase{"single key before", AnimationCurve{{1.f, 4.f, 0.f, 0.f}}, 0.f, 4.f},
        CurveCase{"single key after", AnimationCurve{{1.f, 4.f, 0.f, 0.f}}, 9.f, 4.f}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and needs them
      // unique, so a new label must still differ from the others once its spaces are replaced.
      std::string s = info.param.label;
      for (char& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

TEST(AnimationCurve, KeysStaySortedAndAKeyAtTheSameTimeReplaces) {
  AnimationCurve c;
  // AddKey returns the index where the key ended up: the key at 0 goes in front of the one at 1
  // and so also reports 0.
  EXPECT_EQ(c.AddKey(1.f, 10.f), 0);
  EXPECT_EQ(c.AddKey(0.f, 0.f), 0);
  EXPECT_EQ(c.AddKey(0.5f, 2.f), 1);
  EXPECT_EQ(c.AddKey(0.5f, 7.f), 1);
  // An assertion that ends the test, because the next line indexes into the keys.
  ASSERT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c.keys()[1].value, 7.f);
  EXPECT_FLOAT_EQ(c.startTime(), 0.f);
  EXPECT_FLOAT_EQ(c.endTime(), 1.f);
  c.RemoveKey(1);
  c.RemoveKey(99);  // ignored
  EXPECT_EQ(c.length(), 2);
}

TEST(AnimationCurve, LinearTangentsMakeStraightSegments) {
  AnimationCurve c;
  c.AddKey(0.f, 0.f);
  c.AddKey(1.f, 4.f);
  c.AddKey(3.f, 0.f);
  // The middle key needs two different tangents, 4 coming in and -2 going out.
  c.SmoothTangentsLinear();
  EXPECT_NEAR(c.Evaluate(0.5f), 2.f, 1e-5f);
  EXPECT_NEAR(c.Evaluate(2.f), 2.f, 1e-5f);
  // The midpoint at 2 would read 2 with flat tangents as well; here they would give 0.625 instead
  // of 1.
  EXPECT_NEAR(c.Evaluate(2.5f), 1.f, 1e-5f);
}

TEST(AnimationCurve, SamplingJustPastTheEndGivesTheLastValue) {
  // An opening animation may sample its 0..1 curve at 1.0167 on its last step.
  AnimationCurve open = AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
  // Without clamping the cubic would give about 0.9992 here and about 0.0008 below.
  EXPECT_FLOAT_EQ(open.Evaluate(1.f + 1.f / 60.f), 1.f);
  EXPECT_FLOAT_EQ(open.Evaluate(-1.f / 60.f), 0.f);
}

TEST(AnimationCurve, NotANumberTimeReadsTheFirstKey) {
  // Comparisons with NaN are false, so range checks alone do not catch such a time; a NaN result
  // would fail here too.
  EXPECT_FLOAT_EQ(kThree.Evaluate(std::nanf("")), 1.f);
}
