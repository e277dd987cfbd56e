// Scene helpers for the physics tests: ring-sector meshes like the game's platforms, a column
// of platforms, a ball, and a component that records the contacts it gets.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

namespace physics_test {

using namespace engine;

constexpr float kInner = 5.2f, kOuter = 12.f, kThick = 1.5f;
constexpr float kBallScale = 1.816f;
constexpr float kBallRadius = 0.5f * kBallScale;
constexpr float kRestHeight = kThick + kBallRadius;  // ball centre resting on a platform at 0
constexpr float kBallZ = -8.5f;

/// A sector of a thick flat ring from angle a0 to a1 (degrees from +z towards +x, so a turn of
/// the column by t degrees about y moves it to a0 + t), top face at `kThick`.
inline MeshPtr SectorMesh(float a0, float a1, int segments = 4) {
  auto m = std::make_shared<Mesh>();
  m->name = "sector";
  for (int i = 0; i <= segments; ++i) {
    float a = glm::radians(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments));
    float s = std::sin(a), c = std::cos(a);
    m->positions.push_back({kInner * s, 0, kInner * c});
    m->positions.push_back({kOuter * s, 0, kOuter * c});
    m->positions.push_back({kInner * s, kThick, kInner * c});
    m->positions.push_back({kOuter * s, kThick, kOuter * c});
  }
  auto quad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m->indices.insert(m->indices.end(), {a, b, c, a, c, d});
  };
  for (int i = 0; i < segments; ++i) {
    uint32_t k = static_cast<uint32_t>(i) * 4, n = k + 4;
    quad(k + 2, n + 2, n + 3, k + 3);  // top
    quad(k, k + 1, n + 1, n);          // bottom
    quad(k, n, n + 2, k + 2);          // inner wall
    quad(k + 1, k + 3, n + 3, n + 1);  // outer wall
  }
  uint32_t e = static_cast<uint32_t>(segments) * 4;
  quad(0, 2, 3, 1);
  quad(e, e + 1, e + 3, e + 2);
  m->RecalculateBounds();
  return m;
}

/// The 12 sector meshes of a platform, shared like the game's templates share theirs. Piece i
/// spans 30 i +- 15 degrees, so the ball at 180 degrees sits in the middle of piece 6.
inline const std::vector<MeshPtr>& Sectors() {
  static std::vector<MeshPtr> sectors = [] {
    std::vector<MeshPtr> v;
    for (int i = 0; i < 12; ++i) v.push_back(SectorMesh(30.f * i - 15.f, 30.f * i + 15.f));
    return v;
  }();
  return sectors;
}

/// The piece index whose sector lies at world angle `worldDeg` when the column is turned by
/// `turnDeg`.
inline int PieceAt(float worldDeg, float turnDeg) {
  float local = std::fmod(worldDeg - turnDeg + 15.f, 360.f);
  if (local < 0) local += 360.f;
  return static_cast<int>(local / 30.f) % 12;
}

/// A platform of the pieces not in `gaps`, named "piece<i>", under `parent` at height `y`.
inline GameObject* MakePlatform(Transform* parent, float y, std::vector<int> gaps = {},
                                std::shared_ptr<PhysicsMaterial> material = nullptr,
                                const std::string& name = "platform") {
  GameObject* platform = GameObject::Create(name, parent);
  platform->transform().SetLocalPosition({0, y, 0});
  for (int i = 0; i < 12; ++i) {
    if (std::find(gaps.begin(), gaps.end(), i) != gaps.end()) continue;
    GameObject* piece = GameObject::Create("piece" + std::to_string(i), &platform->transform());
    piece->AddComponent<MeshCollider>([&](MeshCollider& c) {
      c.mesh = Sectors()[static_cast<size_t>(i)];
      c.material = material;
    });
  }
  return platform;
}

/// Piece `i` of the platform named `platform` under `column`, or nullptr.
inline GameObject* PlatformPiece(GameObject* column, const std::string& platform, int i) {
  Transform* t = column->transform().Find(platform + "/piece" + std::to_string(i));
  return t ? &t->gameObject() : nullptr;
}

/// One contact as a recorder saw it.
struct Seen {
  std::string other, tag;
  Vec3 normal, relativeVelocity, point;
  int64_t frame;
  bool otherHasBody;
};

/// Records every contact hook; `onEnter` runs after recording.
class ContactLog : public Component {
 public:
  std::vector<Seen> seen;
  std::function<void(ContactLog&, const Collision&)> onEnter;
  void OnCollisionEnter(const Collision& c) override {
    seen.push_back({c.gameObject->name(), c.tag(), c.GetContact(0).normal, c.relativeVelocity,
                    c.GetContact(0).point, Time::frameCount(), c.rigidbody != nullptr});
    if (onEnter) onEnter(*this, c);
  }
};

/// The game's ball: a sphere of radius 0.5 at scale 1.816 with a body, a material and a log.
struct Ball {
  GameObject* object = nullptr;
  Rigidbody* body = nullptr;
  SphereCollider* collider = nullptr;
  ContactLog* log = nullptr;
  std::shared_ptr<PhysicsMaterial> material = std::make_shared<PhysicsMaterial>();

  explicit Ball(const Vec3& at, float bounciness = 0.9f) {
    material->bounciness = bounciness;
    object = GameObject::Create("ball");
    object->SetTag("Player");
    object->transform().SetPosition(at);
    object->transform().SetLocalScale(Vec3(kBallScale));
    collider = object->AddComponent<SphereCollider>([&](SphereCollider& c) {
      c.radius = 0.5f;
      c.material = material;
    });
    body = object->AddComponent<Rigidbody>([](Rigidbody& b) { b.freezeRotation = true; });
    log = object->AddComponent<ContactLog>();
  }
  Vec3 position() const { return object->transform().position(); }
};

/// An engine with the game's gravity.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    // Objects made by the tests live in a loaded (empty) scene.
    engine.scenes().SetBuildList({{"physics", [] {}}});
    engine.scenes().LoadNow(0);
    Physics::SetGravity({0, -180, 0});
  }
  void Frames(int n) { engine.Run(n, 1.f / 60.f); }
  PhysicsWorld& world() { return engine.system<PhysicsWorld>(); }

  static Engine::Config InMemory() {
    Engine::Config config;
    config.inMemoryPrefs = true;
    return config;
  }
  Engine engine{InMemory()};
};

}  // namespace physics_test
