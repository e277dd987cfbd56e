// A bare column scene for the tower's tests: `Base` with small named templates (each a root with
// two plain pieces), an optional ball, and helpers to read platform names and turns.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/store.h"
#include "engine/physics/physics_world.h"
#include "game/ball.h"
#include "game/column.h"

namespace towertest {

/// A template root named `name` with two child pieces.
inline engine::GameObject* TwoPieceTemplate(const std::string& name) {
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  engine::GameObject::Create("PieceA", &root->transform());
  engine::GameObject::Create("PieceB", &root->transform());
  return root;
}

/// The y turn of a rotation in degrees, in (-180, 180].
inline float YawOf(const engine::Quat& q) {
  float y = engine::QuatToEuler(q).y;
  if (y > 180.f) y -= 360.f;
  return y;
}

/// A scene with a column holder named "Column" carrying `Base`. Pools hold templates named
/// "<pool><i>" (`perPool` each), the finish is "Finish" and the revive block "Block". `setUp`
/// may change the Base fields before its creation hook; `withBall` adds a ball with `mc`.
class TowerTest : public ::testing::Test {
 protected:
  TowerTest() : engine_(engine::EngineConfig::InMemory()) {
    for (const char* pool : {"begin", "easy", "mid", "hard"})
      for (int i = 0; i < 3; ++i) {
        const std::string name = std::string(pool) + std::to_string(i);
        engine_.resources().RegisterTemplate(name, [name] { return TwoPieceTemplate(name); });
      }
    engine_.resources().RegisterTemplate("Finish", [] { return TwoPieceTemplate("Finish"); });
    engine_.resources().RegisterTemplate("Block", [] { return TwoPieceTemplate("Block"); });
  }

  static std::vector<engine::Ref<engine::GameObject>> Pool(const char* pool, int count) {
    std::vector<engine::Ref<engine::GameObject>> out;
    for (int i = 0; i < count; ++i)
      out.emplace_back(engine::Resources::LoadTemplate(std::string(pool) + std::to_string(i)));
    return out;
  }

  /// Stores `level`, builds the scene and loads it (Base's creation hook builds the level).
  void Load(int level, std::function<void(game::Base&)> setUp = {}, bool withBall = false,
            int perPool = 3) {
    engine_.prefs().SetInt("currentLevel", level);
    engine_.scenes().SetBuildList({{"tower", [setUp, withBall, perPool] {
                                      engine::Physics::SetGravity({0.f, 0.f, 0.f});
                                      engine::GameObject* column =
                                          engine::GameObject::Create("Column");
                                      engine::GameObject* ball = nullptr;
                                      if (withBall) {
                                        ball = engine::GameObject::Create("Ball");
                                        ball->transform().SetPosition({0.f, 100.f, -8.5f});
                                        ball->AddComponent<game::mc>();
                                      }
                                      column->AddComponent<game::Base>([&](game::Base& b) {
                                        b.begin = Pool("begin", perPool);
                                        b.easy = Pool("easy", perPool);
                                        b.mid = Pool("mid", perPool);
                                        b.hard = Pool("hard", perPool);
                                        b.finish = engine::Resources::LoadTemplate("Finish");
                                        b.reviveBlock = engine::Resources::LoadTemplate("Block");
                                        b.playerTransform = ball;
                                        if (setUp) setUp(b);
                                      });
                                    }}});
    engine_.scenes().LoadNow(0);
    base_ = game::Base::Instance();
    ASSERT_NE(base_, nullptr);
  }

  std::vector<float> Heights() const {
    std::vector<float> out;
    for (auto& p : base_->platforms) out.push_back(p ? p->transform().position().y : NAN);
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& p : base_->platforms) out.push_back(p ? p->name() : "<gone>");
    return out;
  }

  engine::Engine engine_;
  game::Base* base_ = nullptr;
};

/// One level's counts as four single-entry lists at index 0.
inline std::function<void(game::Base&)> Counts(int b, int e, int m, int h,
                                               std::function<void(game::Base&)> more = {}) {
  return [=](game::Base& base) {
    base.beginCount = {b};
    base.easyCount = {e};
    base.midCount = {m};
    base.hardCount = {h};
    if (more) more(base);
  };
}

}  // namespace towertest
