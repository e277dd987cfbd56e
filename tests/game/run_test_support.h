// A small game scene for the run's tests: a column whose level is eleven plain platforms (ten of
// one template plus the finish), each with a safe and a hazard piece, the ball with its body, the
// camera, and the run content (labels, menus, revive panel, wheel). Contacts are handed to the
// ball directly, so each rule can be driven exactly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "adkit/qx_reward_manager.h"
#include "content/content.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/test_host.h"
#include "engine/platform/test_twins.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/column.h"
#include "game/main_camera.h"
#include "game/menu.h"

namespace runtest {

/// Ten platforms at heights 0, -15, ..., -135 plus the finish at -150 (eleven in all).
inline constexpr int kPlatforms = 10;

enum class Kind { Platform, Finish, Block };

inline engine::GameObject* PlatformTemplate(const char* name, Kind kind) {
  engine::GameObject* root = engine::GameObject::CreateTemplate(name);
  engine::GameObject* safe = engine::GameObject::Create("Safe", &root->transform());
  safe->AddComponent<engine::BoxCollider>();
  if (kind == Kind::Finish) {
    safe->SetTag("Finish");
  } else if (kind == Kind::Platform) {
    engine::GameObject* hazard = engine::GameObject::Create("Hazard", &root->transform());
    hazard->SetTag("Fail");
    hazard->AddComponent<engine::BoxCollider>();
  }
  return root;
}

inline void BuildTestGameScene() {
  engine::Physics::SetGravity({0.f, 0.f, 0.f});
  engine::GameObject* column = engine::GameObject::Create("Column");
  column->AddComponent<game::Base>([](game::Base& b) {
    b.begin = {engine::Resources::LoadTemplate("TestPlatform")};
    b.finish = engine::Resources::LoadTemplate("TestFinish");
    b.reviveBlock = engine::Resources::LoadTemplate("TestBlock");
    b.beginCount = {kPlatforms, kPlatforms, kPlatforms, kPlatforms, kPlatforms};
    b.easyCount = b.midCount = b.hardCount = {0, 0, 0, 0, 0};
    b.rotateSpeed = 360.f;
    b.maxRotSpeed = 100.f;
    b.minSwipeDistX = 0.01f;
  });
  engine::GameObject* ball = engine::GameObject::Create("Ball");
  ball->transform().SetPosition({0.f, 5.f, -8.5f});
  ball->transform().SetLocalScale(engine::Vec3(1.816f));
  ball->AddComponent<engine::Rigidbody>([](engine::Rigidbody& r) { r.useGravity = false; });
  ball->AddComponent<engine::SphereCollider>();
  ball->AddComponent<game::mc>();
  column->GetComponent<game::Base>()->playerTransform = ball;
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0.f, 25.f, -50.f});
  cam->AddComponent<engine::Camera>();
  cam->AddComponent<game::MainCamera>([ball](game::MainCamera& m) {
    m.mc = ball;
    m.Yoffset = 20.f;
  });
  content::BuildRunContent(ball);
}

/// A fixture with the test game scene loaded at the level stored before `Load`.
class RunTest : public ::testing::Test {
 protected:
  RunTest() : engine_(engine::EngineConfig::InMemory()) {
    auto haptics = std::make_unique<engine::TestHaptics>();
    haptics_ = haptics.get();
    engine_.SetHaptics(std::move(haptics));
    auto board = std::make_unique<engine::TestLeaderboard>();
    leaderboard_ = board.get();
    engine_.SetLeaderboard(std::move(board));
    game::mc::score = 0;
    adkit::QXRewardManager::ResetRequests();
    engine_.resources().RegisterTemplate(
        "TestPlatform", [] { return PlatformTemplate("TestPlatform", Kind::Platform); });
    engine_.resources().RegisterTemplate(
        "TestFinish", [] { return PlatformTemplate("TestFinish", Kind::Finish); });
    engine_.resources().RegisterTemplate("TestBlock",
                                         [] { return PlatformTemplate("TestBlock", Kind::Block); });
    content::RegisterRunTemplates(engine_);
    engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] { BuildTestGameScene(); }}});
  }

  /// Loads the game scene at `level` and runs one frame (so every Start has run).
  void Load(int level = 0) {
    engine::Prefs::SetInt("currentLevel", level);
    engine_.scenes().LoadNow(1);
    Frames(1);
  }
  void Frames(int n) { engine_.Run(n, 1.f / 60.f); }

  game::mc& ball() { return *game::mc::Instance(); }
  game::Base& base() { return *game::Base::Instance(); }
  game::UI& menu() { return *game::UI::Instance(); }
  engine::GameObject& platform(int i) { return *base().platforms.at(static_cast<size_t>(i)); }
  engine::GameObject& piece(int i, const char* name) {
    return platform(i).transform().Find(name)->gameObject();
  }
  /// Hands the ball a contact with `other`, as the physics would.
  void Touch(engine::GameObject& other) {
    engine::Collision c;
    c.gameObject = &other;
    c.transform = &other.transform();
    ball().OnCollisionEnter(c);
  }
  /// Puts the ball just above or just below platform i.
  void Above(int i) { SetBallY(platform(i).transform().position().y + 3.f); }
  void Below(int i) { SetBallY(platform(i).transform().position().y - 0.5f); }
  /// Places the ball at height y, at rest (a kick from an earlier bounce is dropped).
  void SetBallY(float y) {
    engine::Vec3 p = ball().transform().position();
    p.y = y;
    ball().transform().SetPosition(p);
    ball().GetComponent<engine::Rigidbody>()->SetVelocity({0.f, 0.f, 0.f});
  }
  /// Bounces on the safe piece of platform i, then drops below it and runs a frame.
  void BounceThenDrop(int i) {
    Above(i);
    Touch(piece(i, "Safe"));
    Below(i);
    Frames(1);
  }
  /// Falls past platform i without touching it.
  void DropPast(int i) {
    Below(i);
    Frames(1);
  }
  std::string Text(const engine::Ref<engine::ui::Text>& t) { return t ? t->text : "<none>"; }

  engine::Engine engine_;
  engine::TestHaptics* haptics_ = nullptr;
  engine::TestLeaderboard* leaderboard_ = nullptr;
};

}  // namespace runtest
