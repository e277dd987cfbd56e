// Step figures of the physics layer: one fixed step with the game's ball bouncing on a column
// of 50 platforms x 12 ring-sector mesh pieces that turns every step, against the bare Bullet
// step of the same world (the floor), and against the 600-separate-objects alternative.
// Each benchmark reports the per-step median and 90th percentile in microseconds; ours also
// reports its ratio to the floor measured earlier in the same run.
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// 50 platforms of 12 pieces make the 600 colliders used in the setups below. Sectors() writes the
// 30 degree piece width out as a literal, so another piece count needs another width there to
// close the ring (12 * 30 = 360).
constexpr int kPlatforms = 50;
constexpr int kPieces = 12;
constexpr float kInner = 5.2f, kOuter = 12.f, kThick = 1.5f;
// Comes to 0.908. OurScene repeats the 1.816 as the ball's scale, so both must change together or
// the two worlds bounce balls of different size.
constexpr float kBallRadius = 0.5f * 1.816f;
constexpr float kStep = 1.f / 60.f;
constexpr float kTurnPerStep = 2.f;  // degrees: 120 degrees per second
constexpr float kGravity = -180.f;

// A sector of a thick flat ring, the shape the content code makes for platform pieces.
MeshPtr SectorMesh(float a0, float a1, int segments = 4) {
  auto m = std::make_shared<Mesh>();
  m->name = "sector";
  // Each cut across the ring adds four vertices in a fixed order: inner bottom, outer bottom,
  // inner top, outer top. Four segments need five cuts, so a piece has 20 vertices. The index
  // arithmetic below depends on this order.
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
    // k is the first vertex of this cut and n that of the next; segment 1 joins vertices 4-7 to
    // 8-11. The four quads are the top, the bottom, the inner wall and the outer wall.
    uint32_t k = static_cast<uint32_t>(i) * 4, n = k + 4;
    quad(k + 2, n + 2, n + 3, k + 3);
    quad(k, k + 1, n + 1, n);
    quad(k, n, n + 2, k + 2);
    quad(k + 1, k + 3, n + 3, n + 1);
  }
  // The two end caps close the solid, with e as the first vertex of the last cut (16 for four
  // segments). That gives 4 * 4 + 2 = 18 quads, or 36 triangles.
  uint32_t e = static_cast<uint32_t>(segments) * 4;
  quad(0, 2, 3, 1);
  quad(e, e + 1, e + 3, e + 2);
  return m;
}

// Built on first use and then shared by our scene and the bare Bullet worlds, so they collide
// against identical geometry. Piece 0 spans -15 to 15 degrees and piece 11 spans 315 to 345.
const std::vector<MeshPtr>& Sectors() {
  static std::vector<MeshPtr> v = [] {
    std::vector<MeshPtr> out;
    for (int i = 0; i < kPieces; ++i) out.push_back(SectorMesh(30.f * i - 15.f, 30.f * i + 15.f));
    return out;
  }();
  return v;
}

// Heights and turns of the platforms: 15, 17.5 or 18 apart, each turned its own way.
float PlatformY(int i) {
  static const float gaps[] = {15.f, 17.5f, 18.f};
  float y = 0.f;
  for (int k = 0; k < i; ++k) y -= gaps[k % 3];
  return y;
}
float PlatformTurn(int i) { return static_cast<float>((i * 73) % 360); }

// Sub-steps by the same rule as the layer: at most 40% of the radius per sub-step.
int Substeps(float speed) {
  float travel = (std::fabs(speed) + std::fabs(kGravity) * kStep) * kStep;
  return std::clamp(static_cast<int>(std::ceil(travel / (0.4f * kBallRadius))), 1, 16);
}

// Collects one sample per timed step, in microseconds. Both methods sort the samples in place, so
// their time order is lost after the first call.
struct Timings {
  std::vector<double> us;
  void Report(benchmark::State& state) {
    // With no samples the counters are left out, which also keeps the indexing below in range. For
    // 10 samples the median is element 5 and the 90th percentile is element 9.
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p90_us"] = us[us.size() * 9 / 10];
  }
  double Median() {
    std::sort(us.begin(), us.end());
    return us.empty() ? 0.0 : us[us.size() / 2];
  }
};
// Median of the compound Bullet step, stored by RunBullet and read by BM_OurStep. Zero means the
// floor has not run in this process, for example when a filter excludes it, and the ratio is then
// not reported.
double g_floorMedian = 0.0;

// ----- Our layer -----

class Kick : public Component {
 public:
  bool hit = false;
  Ref<GameObject> piece;
  void OnCollisionEnter(const Collision& c) override {
    hit = true;
    piece = c.gameObject;
  }
};

// Holds the column and the ball inside a real engine. The engine is declared first, so it exists
// before the constructor body creates any objects; the pointers are plain references into its
// scene.
struct OurScene {
  Engine engine{[] {
    Engine::Config c;
    c.inMemoryPrefs = true;
    return c;
  }()};
  GameObject* column = nullptr;
  Rigidbody* ball = nullptr;
  Kick* kick = nullptr;
  float angle = 0.f;

  OurScene() {
    engine.scenes().SetBuildList({{"bench", [] {}}});
    engine.scenes().LoadNow(0);
    Physics::SetGravity({0, kGravity, 0});
    column = GameObject::Create("column");
    for (int p = 0; p < kPlatforms; ++p) {
      GameObject* platform = GameObject::Create("platform", &column->transform());
      platform->transform().SetLocalPosition({0, PlatformY(p), 0});
      platform->transform().SetLocalEulerAngles({0, PlatformTurn(p), 0});
      for (int i = 0; i < kPieces; ++i) {
        GameObject* piece = GameObject::Create("piece", &platform->transform());
        piece->AddComponent<MeshCollider>(
            [&](MeshCollider& c) { c.mesh = Sectors()[static_cast<size_t>(i)]; });
      }
    }
    GameObject* b = GameObject::Create("ball");
    // The centre is at 1.5 + 0.908 + 5, so the ball's underside starts 5 units above the first
    // platform's top. A z of -8.5 lies between the inner radius 5.2 and the outer radius 12, over
    // the ring.
    b->transform().SetPosition({0, kThick + kBallRadius + 5.f, -8.5f});
    b->transform().SetLocalScale(Vec3(1.816f));
    auto material = std::make_shared<PhysicsMaterial>();
    material->bounciness = 0.9f;
    b->AddComponent<SphereCollider>([&](SphereCollider& c) { c.material = material; });
    ball = b->AddComponent<Rigidbody>([](Rigidbody& r) { r.freezeRotation = true; });
    kick = b->AddComponent<Kick>();
    // Two simulated seconds of warm-up. Falling 5 units under gravity 180 takes about 14 steps, so
    // the ball is already bouncing when timing starts.
    for (int i = 0; i < 120; ++i) Step();
  }
  PhysicsWorld& world() { return engine.system<PhysicsWorld>(); }
  // The game's side of a step, left out of the timing: the column turns, the ball is kicked.
  void Turn() {
    // Wrapping at 360 keeps the angle small, so float precision does not decay over a long run. A
    // full turn takes 180 steps.
    angle = std::fmod(angle + kTurnPerStep, 360.f);
    column->transform().SetLocalEulerAngles({0, angle, 0});
  }
  void AfterStep() {
    // Setting the velocity outright makes each kick the same whatever the impact. Speed 60 against
    // gravity 180 climbs about 10 units and comes back after some 40 steps, so a touch is a rare
    // event among the samples.
    if (kick->hit) ball->SetVelocity({0, 60, 0});
    kick->hit = false;
  }
  void Step() {
    Turn();
    world().FixedStep(kStep);
    AfterStep();
  }
};

void BM_OurStep(benchmark::State& state) {
  OurScene scene;
  Timings t;
  int substeps = 0, steps = 0;
  for (auto _ : state) {
    scene.Turn();
    // Only FixedStep lies between the two clock reads. The duration goes to the library in seconds
    // through SetIterationTime, which is why the registration asks for manual time, and to the
    // samples in microseconds.
    auto t0 = Clock::now();
    scene.world().FixedStep(kStep);
    auto t1 = Clock::now();
    scene.AfterStep();
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    t.us.push_back(s * 1e6);
    substeps += scene.world().stats().substeps;
    ++steps;
  }
  // Average sub-steps per step; the lower bound of 1 avoids dividing by zero when no step ran.
  state.counters["substeps"] = static_cast<double>(substeps) / std::max(1, steps);
  state.counters["colliders"] = scene.world().stats().colliders;
  state.counters["groups"] = scene.world().stats().groups;
  double median = t.Median();
  if (g_floorMedian > 0) state.counters["x_floor"] = median / g_floorMedian;
  t.Report(state);
}

// The same with a splash mark made under the touched piece at every bounce (as the game does),
// so the group re-checks its pieces in the step after each bounce; the last 20 marks are kept.
void BM_OurStepWithMarks(benchmark::State& state) {
  OurScene scene;
  Timings t;
  std::vector<Ref<GameObject>> marks;
  for (auto _ : state) {
    scene.Turn();
    auto t0 = Clock::now();
    scene.world().FixedStep(kStep);
    auto t1 = Clock::now();
    // Must run before AfterStep, which clears hit. Creating and destroying marks happens after the
    // second clock read, so only their effect on later steps is timed.
    if (scene.kick->hit && scene.kick->piece) {
      GameObject* mark = GameObject::Create("mark", &scene.kick->piece->transform());
      mark->transform().SetLocalScale(Vec3(0.001f));
      marks.emplace_back(mark);
      // The 21st mark pushes out the oldest. ProcessDestroys is called here because this loop
      // drives the physics world directly and runs no engine frame.
      if (marks.size() > 20) {
        Destroy(marks.front().get());
        marks.erase(marks.begin());
        scene.engine.ProcessDestroys();
      }
    }
    scene.AfterStep();
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    t.us.push_back(s * 1e6);
  }
  t.Report(state);
}

// The whole frame as the engine runs it, the column's turn included (automatic timing).
void BM_OurFrameWithTurn(benchmark::State& state) {
  OurScene scene;
  for (auto _ : state) {
    scene.Turn();
    scene.engine.Frame(kStep);
    scene.AfterStep();
  }
}

// The scene is not stepped inside the loop, so each cast meets the same world. The hit counter
// shows whether the ray found something, as a miss would cost a different amount.
void BM_Raycast(benchmark::State& state) {
  OurScene scene;
  RaycastHit hit;
  int hits = 0;
  for (auto _ : state) {
    hits += Physics::Raycast({0, 20, -8.5f}, {0, -1, 0}, hit, 1000.f) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit"] = hits > 0 ? 1 : 0;
}

// ----- Bare Bullet -----

struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet's index-vertex arrays keep pointers into these buffers instead of copying them, so they
  // must outlive the meshes. Growing the outer vector moves the inner vectors but leaves their
  // heap storage in place, so earlier pointers stay valid.
  std::vector<std::vector<btScalar>> vertices;
  std::vector<std::vector<int>> indices;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> arrays;
  std::vector<std::unique_ptr<btBvhTriangleMeshShape>> meshes;
  std::vector<std::unique_ptr<btScaledBvhTriangleMeshShape>> pieces;
  std::vector<btTransform> local;  // each piece in the column's frame
  btSphereShape sphere{kBallRadius};
  std::unique_ptr<btRigidBody> ball;
  float angle = 0.f;
  bool touching = false;

  BulletWorld() {
    world.setGravity(btVector3(0, kGravity, 0));
    world.setForceUpdateAllAabbs(false);
    // At zero, any penetration is corrected through the split impulse, which moves the ball out
    // without adding the correction to its velocity.
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.f;
    for (auto& m : Sectors()) {
      vertices.emplace_back();
      for (auto& p : m->positions) vertices.back().insert(vertices.back().end(), {p.x, p.y, p.z});
      indices.emplace_back(m->indices.begin(), m->indices.end());
      arrays.push_back(std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(indices.back().size() / 3), indices.back().data(), 3 * sizeof(int),
          static_cast<int>(m->positions.size()), vertices.back().data(), 3 * sizeof(btScalar)));
      meshes.push_back(std::make_unique<btBvhTriangleMeshShape>(arrays.back().get(), true));
    }
    for (int p = 0; p < kPlatforms; ++p)
      for (int i = 0; i < kPieces; ++i) {
        // The 600 pieces are light wrappers around 12 shared triangle trees. pieces and local run
        // in parallel, index p * 12 + i. Pieces of one platform share a transform because each
        // sector's angle is already in its vertices.
        pieces.push_back(std::make_unique<btScaledBvhTriangleMeshShape>(
            meshes[static_cast<size_t>(i)].get(), btVector3(1, 1, 1)));
        local.emplace_back(btQuaternion(btVector3(0, 1, 0), glm::radians(PlatformTurn(p))),
                           btVector3(0, PlatformY(p), 0));
      }
    btTransform start(btQuaternion::getIdentity(), btVector3(0, kThick + kBallRadius + 5.f, -8.5f));
    // No motion state is given, so the pose is set directly on the body below. The inertia stays
    // at its zero default, which together with the zero angular factor keeps the ball from
    // rotating.
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &sphere);
    ball = std::make_unique<btRigidBody>(info);
    ball->setWorldTransform(start);
    ball->setRestitution(0.9f);
    ball->setFriction(0.f);
    ball->setAngularFactor(0.f);
    ball->setActivationState(DISABLE_DEACTIVATION);
  }
  virtual ~BulletWorld() = default;
  virtual void Turn() = 0;
  void AddBall() { world.addRigidBody(ball.get()); }
  void Step() {
    Turn();
    int n = Substeps(ball->getLinearVelocity().length());
    // A maximum of 0 sub-steps tells Bullet to advance by exactly the time passed in, without its
    // own fixed-step accumulator. The n calls therefore add up to one kStep.
    for (int i = 0; i < n; ++i) world.stepSimulation(kStep / static_cast<float>(n), 0);
  }
  // The game's kick on a new touch, left out of the timing.
  void AfterStep() {
    bool now = false;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      // A manifold can hold points whose surfaces are still apart, so only those closer than 0.01
      // count as a touch.
      for (int j = 0; j < m->getNumContacts(); ++j)
        if (m->getContactPoint(j).getDistance() < 0.01f) now = true;
    }
    // Kicks only on the change from apart to touching; a contact that lasts several steps is
    // kicked once.
    if (now && !touching) ball->setLinearVelocity(btVector3(0, 60, 0));
    touching = now;
  }
};

// The world our layer builds: one compound of the 600 pieces, placed at the column's turn.
struct CompoundWorld : BulletWorld {
  // The flag gives the compound a bounding-box tree over its children, so the ball is tested
  // against nearby pieces and not all 600.
  btCompoundShape compound{true};
  btCollisionObject column;
  CompoundWorld() {
    for (size_t i = 0; i < pieces.size(); ++i) compound.addChildShape(local[i], pieces[i].get());
    column.setCollisionShape(&compound);
    column.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&column, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    AddBall();
    for (int i = 0; i < 120; ++i) {
      Step();
      AfterStep();
    }
  }
  ~CompoundWorld() override {
    // The ball, the column and the compound are destroyed before the base's world, so they are
    // taken out of it first; otherwise the world would be left holding dangling pointers.
    world.removeRigidBody(ball.get());
    world.removeCollisionObject(&column);
  }
  void Turn() override {
    angle = std::fmod(angle + kTurnPerStep, 360.f);
    // One transform moves all the pieces, since their own placements are stored inside the
    // compound. The broadphase box is then refreshed for the new pose before the step looks for
    // pairs.
    column.setWorldTransform(
        btTransform(btQuaternion(btVector3(0, 1, 0), glm::radians(angle)), btVector3(0, 0, 0)));
    world.updateSingleAabb(&column);
  }
};

// The alternative: every piece its own object, all 600 moved every step.
struct SeparateWorld : BulletWorld {
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  SeparateWorld() {
    for (size_t i = 0; i < pieces.size(); ++i) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(pieces[i].get());
      o->setWorldTransform(local[i]);
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      objects.push_back(std::move(o));
    }
    AddBall();
    // A shorter warm-up than the compound's, but still past the roughly 14 steps the ball needs to
    // reach the first platform.
    for (int i = 0; i < 20; ++i) {
      Step();
      AfterStep();
    }
  }
  ~SeparateWorld() override {
    world.removeRigidBody(ball.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  void Turn() override {
    angle = std::fmod(angle + kTurnPerStep, 360.f);
    btTransform turn(btQuaternion(btVector3(0, 1, 0), glm::radians(angle)), btVector3(0, 0, 0));
    for (size_t i = 0; i < objects.size(); ++i) {
      // Computed from the unturned placement each time, so rounding errors do not build up from
      // step to step.
      objects[i]->setWorldTransform(turn * local[i]);
      world.updateSingleAabb(objects[i].get());
    }
  }
};

template <class World>
void RunBullet(benchmark::State& state, bool isFloor) {
  World w;
  Timings t;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // Step calls Turn, so moving the column is part of this time: one object in CompoundWorld, 600
    // in SeparateWorld. The kick in AfterStep is not.
    w.Step();
    auto t1 = Clock::now();
    w.AfterStep();
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    t.us.push_back(s * 1e6);
  }
  // The library may call a benchmark several times while it settles on an iteration count; each
  // call overwrites the value, so the last and longest run is the one kept.
  if (isFloor) g_floorMedian = t.Median();
  t.Report(state);
}

void BM_BulletFloor(benchmark::State& state) { RunBullet<CompoundWorld>(state, true); }
void BM_BulletSeparateObjects(benchmark::State& state) { RunBullet<SeparateWorld>(state, false); }

}  // namespace

// The floor runs first so that our step can report its ratio to it.
BENCHMARK(BM_BulletFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_OurStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_OurStepWithMarks)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Uses the library's own clock, as the function never calls SetIterationTime; the turn and the
// kick are therefore included.
BENCHMARK(BM_OurFrameWithTurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletSeparateObjects)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
