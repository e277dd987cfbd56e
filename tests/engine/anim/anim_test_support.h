// A headless engine with one loaded scene for the animation and particle tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/random.h"

namespace animtest {

class AnimTest : public ::testing::Test {
 protected:
  AnimTest() : engine_(engine::EngineConfig::InMemory()) {
    engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine_.scenes().LoadNow(0);
    engine::Random::Seed(7);
  }
  void Frames(int n) { engine_.Run(n, 1.f / 60.f); }
  engine::Engine engine_;
};

inline void ExpectNear(const engine::Vec3& got, const engine::Vec3& want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace animtest
