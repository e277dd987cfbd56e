// Ray casts: nearest hit, maximum distance, layer masks, triggers, and colliders that follow
// their objects through activation, re-parenting, code moves, templates and destruction.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_scene.h"

namespace physics_test {
namespace {

// Lays out small scenes of boxes, spheres and ring pieces, casts rays through them and checks
// which object answers, how far off and with what normal. Expected distances come from the
// geometry: a box's faces lie half its size from its centre. Most casts come straight after a
// change with no frame run in between, so the physics world must take in creation, moves, activity
// and layers at query time. Frames run where a ball has to fall, a destroyed object has to go, or
// changes are repeated frame by frame. Each test gets a fresh engine from the fixture, and one hit
// record is often reused across casts.
GameObject* MakeBox(const std::string& name, const Vec3& at, const Vec3& size = Vec3(1.f)) {
  GameObject* o = GameObject::Create(name);
  o->transform().SetPosition(at);
  o->AddComponent<BoxCollider>([&](BoxCollider& b) { b.size = size; });
  return o;
}

// The far box is created before the near one and a sphere stands between them, so neither creation
// order nor shape type can pass for nearness.
TEST_F(PhysicsTest, RayReportsTheNearestHitWithItsPlaceAndNormal) {
  MakeBox("far", {0, 0, 8});
  MakeBox("near", {0, 0, 4});
  GameObject* sphere = GameObject::Create("sphere");
  sphere->transform().SetPosition({0, 0, 6});
  sphere->AddComponent<SphereCollider>();
  RaycastHit hit;
  // The direction has length 2, yet the expected distance is 3.5, the near face of the box centred
  // at 4. Distance is thus in world units, not in multiples of the direction vector.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "near");
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // From the other side the far box is nearest.
  ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "far");
}

TEST_F(PhysicsTest, RayNearestAmongThePiecesOfAColumn) {
  GameObject* column = GameObject::Create("column");
  MakePlatform(&column->transform(), 0.f, {}, nullptr, "upper");
  MakePlatform(&column->transform(), -15.f, {}, nullptr, "lower");
  column->transform().SetLocalEulerAngles({0, 60, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, kBallZ}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.transform->parent()->gameObject().name(), "upper");
  // With the column turned by 60 degrees, PieceAt computes 180 - 60 + 15 = 135, and 135 / 30 gives
  // piece 4. Its own span of 105 to 135 degrees turns to 165 to 195, under the ray.
  EXPECT_EQ(hit.gameObject()->name(), "piece" + std::to_string(PieceAt(180.f, 60.f)));
  EXPECT_NEAR(hit.distance, 10.f - kThick, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
  // Through the gap of the upper platform, the lower one is hit.
  PlatformPiece(column, "upper", PieceAt(180.f, 60.f))->SetActive(false);
  ASSERT_TRUE(Physics::Raycast({0, 10, kBallZ}, {0, -1, 0}, hit));
  // Both platforms turn with the column, so the lower one has its own piece 4 under the opened
  // gap, with its top at -13.5.
  EXPECT_EQ(hit.transform->parent()->gameObject().name(), "lower");
}

struct DistanceCase {
  float maxDistance;
  bool hit;
};

class RayDistanceTest : public PhysicsTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(RayDistanceTest, ColliderTwelveUnitsAwayNeedsAMaximumBeyondIt) {
  // The near face of the box is 12 units from the origin of the ray.
  MakeBox("target", {0, 0, 12.5f});
  auto [maxDistance, expected] = GetParam();
  RaycastHit hit;
  EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, maxDistance), expected);
  // The hit is read only when one is expected; a miss promises nothing about its contents.
  if (expected) {
    EXPECT_NEAR(hit.distance, 12.f, 1e-3f);
  }
}

// 11.99 and 12.01 close in on the face at 12 from both sides but leave out 12 itself, where float
// rounding could decide the result. Infinity has to work as "no limit".
INSTANTIATE_TEST_SUITE_P(Distances, RayDistanceTest,
                         ::testing::Values(DistanceCase{10.f, false}, DistanceCase{11.99f, false},
                                           DistanceCase{12.01f, true}, DistanceCase{13.f, true},
                                           DistanceCase{std::numeric_limits<float>::infinity(),
                                                        true}));

TEST_F(PhysicsTest, RayKeepsToTheLayerMask) {
  GameObject* ignored = MakeBox("ignored", {0, 0, 3});
  ignored->SetLayer(kIgnoreRaycastLayer);
  GameObject* ui = MakeBox("ui", {0, 0, 5});
  ui->SetLayer(kUILayer);
  MakeBox("plain", {0, 0, 7});
  struct Case {
    int mask;
    const char* expected;
  };
  // The boxes stand in the order ignored, ui, plain along the ray, so each expected name is the
  // nearest box whose layer bit is in the mask. A null name means that no box is on the masked
  // layer.
  for (Case c : {Case{Physics::kDefaultRaycastLayers, "ui"}, Case{Physics::kAllLayers, "ignored"},
                 Case{1 << kDefaultLayer, "plain"}, Case{1 << kIgnoreRaycastLayer, "ignored"},
                 Case{1 << 9, nullptr}}) {
    RaycastHit hit;
    bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.f, c.mask);
    if (!c.expected) {
      EXPECT_FALSE(got) << "mask " << c.mask;
    } else {
      // The assertion leaves the test on a miss, so the hit's object is not read when there is
      // none.
      ASSERT_TRUE(got) << "mask " << c.mask;
      EXPECT_EQ(hit.gameObject()->name(), c.expected) << "mask " << c.mask;
    }
  }
  // A layer changed later counts at once.
  ui->SetLayer(kIgnoreRaycastLayer);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Two boxes are now on the layer that the default mask leaves out, so the ray passes both and
  // reaches the third.
  EXPECT_EQ(hit.gameObject()->name(), "plain");
}

TEST_F(PhysicsTest, TriggersCountAsTheGlobalSettingSays) {
  GameObject* trigger = MakeBox("trigger", {0, 0, 3});
  trigger->GetComponent<BoxCollider>()->SetTrigger(true);
  MakeBox("solid", {0, 0, 6});
  RaycastHit hit;
  ASSERT_TRUE(Physics::queriesHitTriggers());
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "trigger");
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "solid");
  // A trigger pushes nothing: a ball falls through it without a contact hook.
  Ball ball({0, 5, 3});
  // Thirty frames at gravity -180 drop the ball about 23 units, well past the trigger, which spans
  // -0.5 to 0.5 in height. The solid box starts at z = 5.5, out of reach of a ball at z = 3 with
  // radius 0.908, so an empty log speaks for the trigger alone.
  Frames(30);
  EXPECT_TRUE(ball.log->seen.empty());
  EXPECT_LT(ball.position().y, -10.f);
}

TEST_F(PhysicsTest, DeactivatedColliderIsNotHitAndReactivatedOneIs) {
  GameObject* box = MakeBox("box", {0, 0, 5});
  RaycastHit hit;
  box->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  box->SetActive(true);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, box->GetComponent<BoxCollider>());
  // A parent's activity counts too, and so does a disabled collider component.
  GameObject* holder = GameObject::Create("holder");
  box->transform().SetParent(&holder->transform());
  holder->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The holder is active again before the component is disabled, so each miss has a single cause.
  holder->SetActive(true);
  box->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  box->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsEveryWay) {
  GameObject* column = GameObject::Create("column");
  GameObject* platform = MakePlatform(&column->transform(), 0.f);
  GameObject* piece = PlatformPiece(column, "platform", 6);
  RaycastHit hit;
  // Every call writes the shared hit, so later checks of hit.point or hit.transform refer to the
  // latest cast. A miss returns nullptr.
  auto hitsAt = [&](const Vec3& from) {
    return Physics::Raycast(from, {0, -1, 0}, hit) ? hit.gameObject() : nullptr;
  };
  ASSERT_EQ(hitsAt({0, 10, kBallZ}), piece);
  // Detached (as a shattered piece is), then moved by code every frame.
  piece->transform().SetParent(nullptr);
  for (int f = 0; f < 10; ++f) {
    piece->transform().Translate({0, -1, 0}, true);
    Frames(1);
  }
  ASSERT_EQ(hitsAt({0, 10, kBallZ}), piece);  // through the gap it left
  EXPECT_NEAR(hit.point.y, -10.f + kThick, 1e-3f);
  // Re-parented under another turning root, it follows that root.
  GameObject* other = GameObject::Create("other");
  piece->transform().SetParent(&other->transform(), false);
  // Clears whatever offset the ten downward moves left, so the piece's place now comes from its
  // new root alone.
  piece->transform().SetLocalPosition(Vec3(0.f));
  other->transform().SetPosition({0, 5, 0});
  other->transform().SetLocalEulerAngles({0, 90, 0});
  // A quarter turn takes piece 6 from 180 to 270 degrees, which is -x. Its top is at 5 + 1.5 =
  // 6.5, above the platform piece that also lies under this ray.
  EXPECT_EQ(hitsAt({-8.5f, 10, 0}), piece);
  other->transform().SetPosition({0, 30, 0});
  EXPECT_EQ(hitsAt({-8.5f, 40, 0}), piece);
  // A platform moved inside the column and a piece moved inside the platform.
  platform->transform().SetLocalPosition({0, -40, 0});
  Frames(1);
  ASSERT_NE(hitsAt({0, -30, 8.5f}), nullptr);
  EXPECT_EQ(hit.transform->parent()->gameObject().name(), "platform");
  GameObject* piece0 = PlatformPiece(column, "platform", 0);
  piece0->transform().SetLocalPosition({0, 5, 0});
  // The comma operator finishes the cast before hit.point.y is read; as separate arguments the
  // order would not be fixed. The top is at -40 + 5 + 1.5 = -33.5.
  EXPECT_NEAR((hitsAt({0, -20, 8.5f}), hit.point.y), -40.f + 5.f + kThick, 1e-3f);
  // A scaled piece collides with its scaled triangles.
  piece0->transform().SetLocalScale({1, 2, 1});
  // Sector meshes have their base at y = 0, so doubling the height leaves the base in place and
  // raises the top by one more thickness, to -32.
  EXPECT_NEAR((hitsAt({0, -20, 8.5f}), hit.point.y), -40.f + 5.f + 2.f * kThick, 1e-3f);
}

TEST_F(PhysicsTest, TemplatesStayOutAndCopiesJoin) {
  GameObject* prefab = GameObject::CreateTemplate("prefab");
  prefab->AddComponent<BoxCollider>([](BoxCollider& b) { b.size = Vec3(2.f); });
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  GameObject* copy = Instantiate(prefab, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  // Comparing the object itself, not its name, shows that the copy was hit and not the template it
  // came from.
  EXPECT_EQ(hit.gameObject(), copy);
  EXPECT_NEAR(hit.distance, 9.f, 1e-3f);
  // Destroyed at the end of the frame, it leaves the world.
  Destroy(copy);
  Frames(1);
  EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
}

TEST_F(PhysicsTest, BrokenMeshesLogOnceAndKeepWhatIsUsable) {
  // Has to exist before the colliders are added, or messages logged while they are set up would
  // not be counted.
  LogCapture capture;
  // Works on a copy because Sectors() hands the same meshes to every platform, and a bad index
  // added there would reach other tests.
  auto broken = std::make_shared<Mesh>(*Sectors()[6]);
  broken->name = "broken";
  // A sector has 5 rows of 4 vertices, 20 in all, so only the last index of this triangle is out
  // of range. The intact triangles must still take the ray below.
  broken->indices.insert(broken->indices.end(), {0, 1, 9999});  // refers past the vertices
  GameObject* a = GameObject::Create("a");
  a->AddComponent<MeshCollider>([&](MeshCollider& c) { c.mesh = broken; });
  GameObject* b = GameObject::Create("b");
  b->AddComponent<MeshCollider>();  // no mesh at all
  auto empty = std::make_shared<Mesh>();
  empty->name = "empty";
  GameObject* c = GameObject::Create("c");
  c->AddComponent<MeshCollider>([&](MeshCollider& m) { m.mesh = empty; });
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, kBallZ}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), a);
  EXPECT_EQ(capture.Count("refer past its"), 1);
  EXPECT_EQ(capture.Count("MeshCollider on b has no mesh"), 1);
  EXPECT_EQ(capture.Count("'empty' on c has no usable triangle"), 1);
  Frames(3);
  // One message for each of the three faulty colliders; the extra frames must not repeat them.
  EXPECT_EQ(capture.Count("physics:"), 3);
}

TEST_F(PhysicsTest, EndlessColumnThatAddsAndDropsPlatformsStaysConsistent) {
  // Like the endless level: a platform added below every frame, the oldest destroyed beyond
  // ten, the column turning; each platform brings meshes of its own.
  GameObject* column = GameObject::Create("column");
  std::vector<Ref<GameObject>> platforms;
  Ball ball({0, 30, kBallZ});
  for (int i = 0; i < 150; ++i) {
    GameObject* p = GameObject::Create("p" + std::to_string(i), &column->transform());
    p->transform().SetLocalPosition({0, -15.f * static_cast<float>(i), 0});
    for (int k = 0; k < 12; ++k) {
      // Copying the mesh for each piece stops the platforms from sharing one, so 1800 separate
      // meshes pass through the world during the run.
      auto mesh = std::make_shared<Mesh>(*Sectors()[static_cast<size_t>(k)]);
      GameObject* piece = GameObject::Create("piece" + std::to_string(k), &p->transform());
      piece->AddComponent<MeshCollider>([&](MeshCollider& c) { c.mesh = mesh; });
    }
    platforms.emplace_back(p);
    if (platforms.size() > 10) {
      Destroy(platforms.front().get());
      platforms.erase(platforms.begin());
    }
    column->transform().SetLocalEulerAngles({0, 7.f * static_cast<float>(i), 0});
    Frames(1);
    RaycastHit hit;
    // The top platform sinks as old ones go, down to -15 * 140 = -2100 at the end, so the maximum
    // distance has to be far larger than that.
    ASSERT_TRUE(Physics::Raycast({0, 100, kBallZ}, {0, -1, 0}, hit, 1e6f, 1 << kDefaultLayer))
        << "frame " << i;
    // The ball moves on the same vertical line as the ray and may be hit first; such a frame says
    // nothing about the platforms.
    if (hit.gameObject() == ball.object) continue;
    // Platforms are added downwards, so the oldest survivor is the highest. Hitting an older one
    // would mean that a destroyed platform was still in the world.
    ASSERT_EQ(&hit.transform->parent()->gameObject(), platforms.front().get()) << "frame " << i;
  }
  Frames(1);  // the last drop takes effect at the end of its frame
  // Ten platforms of 12 pieces plus the ball make 121; a larger count would mean that dropped
  // pieces had stayed behind.
  EXPECT_EQ(world().stats().colliders, 10 * 12 + 1);
  EXPECT_EQ(world().stats().groups, 1);
}

TEST_F(PhysicsTest, RayWithNoLengthOrDirectionHitsNothing) {
  MakeBox("box", {0, 0, 5});
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 0.f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -5.f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {NAN, 0, 1}, hit));
  // The control case: the box can be hit, so the misses above come from their arguments. It also
  // covers the call without a hit record.
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
}  // namespace physics_test
