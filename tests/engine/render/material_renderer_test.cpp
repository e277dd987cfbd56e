// Materials shared between renderers, renderers' own material copies, and the renderer list the
// backend draws from.
#include <gmock/gmock.h>

#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_model.h"
#include "render_test_support.h"

using namespace engine;

namespace {
// Checks named material properties, one material shared by several renderers, the private copy a
// renderer makes on request, and which renderers reach the engine's list and a camera's draw
// items. MakeRenderer sets up an object with an optional mesh and a given material. Being listed
// depends on the enabled and active state alone, while CollectDrawItems also needs something to
// draw and a layer the camera accepts.
class MaterialTest : public rendertest::RenderTest {
 protected:
  // One triangle is enough to count as drawable. Each call makes a new mesh, so a draw item's mesh
  // pointer tells which renderer it came from.
  MeshPtr Quad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    m->indices = {0, 1, 2};
    return m;
  }
  // Without a mesh no MeshFilter is added at all. The second callback moves out of a parameter it
  // holds by reference, so it may run only once and only before this method returns.
  MeshRenderer* MakeRenderer(const char* name, MaterialPtr material, bool withMesh = true) {
    auto* o = GameObject::Create(name);
    if (withMesh) o->AddComponent<MeshFilter>([&](MeshFilter& f) { f.mesh = Quad(); });
    return o->AddComponent<MeshRenderer>(
        [&](MeshRenderer& r) { r.SetSharedMaterial(std::move(material)); });
  }
};
}  // namespace

TEST(Material, PropertiesAreNamedAndAbsentOnesReadAsShaderDefaults) {
  Material m("Ball", "Gradient");
  EXPECT_FALSE(m.HasProperty("_ColorMain"));
  EXPECT_EQ(m.GetColor("_ColorMain"), (Color{1, 1, 1, 1}));
  EXPECT_EQ(m.GetTexture("_Texture"), nullptr);
  EXPECT_EQ(m.GetFloat("_Glossiness"), 0.f);
  uint64_t v = m.version();
  m.SetColor("_ColorMain", Color::Hex(0xff8000));
  m.SetColor("_MidColor", {0, 1, 0, 0.5f});
  auto tex = std::make_shared<Texture2D>(2, 2);
  m.SetTexture("_Texture", tex);
  m.SetFloat("_Glossiness", 0.25f);
  // Writing properties raises the version, so a holder of an older number can tell that the
  // material changed.
  EXPECT_GT(m.version(), v);
  EXPECT_TRUE(m.HasProperty("_ColorMain"));
  EXPECT_TRUE(m.HasProperty("_Texture"));
  EXPECT_TRUE(m.HasProperty("_Glossiness"));
  EXPECT_FALSE(m.HasProperty("_SpecColor"));
  EXPECT_EQ(m.GetColor("_MidColor"), (Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(m.GetTexture("_Texture"), tex);
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
  // Setting again replaces.
  m.SetColor("_MidColor", {0, 0, 1, 1});
  EXPECT_EQ(m.GetColor("_MidColor"), (Color{0, 0, 1, 1}));
  // Two names were set, _ColorMain and _MidColor; setting the second again did not add an entry.
  EXPECT_EQ(m.colors().size(), 2u);

  Material copy("Other");
  copy.CopyPropertiesFrom(m);
  EXPECT_EQ(copy.name, "Other");
  // The shader comes along with the properties, but the name does not.
  EXPECT_EQ(copy.shader, "Gradient");
  EXPECT_EQ(copy.GetColor("_ColorMain"), m.GetColor("_ColorMain"));
}

TEST_F(MaterialTest, SharedMaterialChangeShowsOnEveryRendererThatUsesIt) {
  MaterialPtr shared = MakeMaterial("platform");
  MeshRenderer* a = MakeRenderer("a", shared);
  MeshRenderer* b = MakeRenderer("b", shared);
  shared->SetColor("_Color", {1, 0, 0, 1});
  // The colour was set after both renderers received the material, and color() reads the property
  // named "_Color".
  EXPECT_EQ(a->sharedMaterial()->color(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(b->sharedMaterial()->color(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
  // Handing one renderer another shared material leaves the other alone.
  MaterialPtr smashed = MakeMaterial("mcMat");
  a->SetSharedMaterial(smashed);
  EXPECT_EQ(a->sharedMaterial(), smashed);
  EXPECT_EQ(b->sharedMaterial(), shared);
}

TEST_F(MaterialTest, OwnMaterialIsACopyMadeOnceForThatRendererOnly) {
  MaterialPtr shared = MakeMaterial("platform");
  shared->SetColor({0, 1, 0, 1});
  MeshRenderer* a = MakeRenderer("a", shared);
  MeshRenderer* b = MakeRenderer("b", shared);
  // The first call clones the shared material and puts the clone in its place on this renderer, so
  // sharedMaterial() returns the clone from then on.
  MaterialPtr own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name, "platform (Instance)");
  EXPECT_EQ(own->color(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(a->material(), own);  // made once
  own->SetColor({0, 0, 1, 1});
  EXPECT_EQ(b->sharedMaterial()->color(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(shared->color(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(a->sharedMaterial(), own);
  // A new shared material replaces the copy; asking again copies the new one.
  a->SetSharedMaterial(shared);
  // The test still holds the old copy, so its address cannot be reused and differing pointers
  // prove a new one was made.
  EXPECT_NE(a->material(), own);
}

TEST_F(MaterialTest, RendererListHoldsEnabledRenderersOfActiveObjects) {
  MaterialPtr m = MakeMaterial();
  MeshRenderer* a = MakeRenderer("a", m);
  MeshRenderer* b = MakeRenderer("b", m);
  MeshRenderer* c = MakeRenderer("c", m);
  EXPECT_THAT(RenderModel::Renderers(), ::testing::UnorderedElementsAre(a, b, c));
  b->SetEnabled(false);
  c->gameObject().SetActive(false);
  EXPECT_THAT(RenderModel::Renderers(), ::testing::UnorderedElementsAre(a));
  c->gameObject().SetActive(true);
  Destroy(&a->gameObject());
  Frames(1);
  // Renderer b is missing because its own component is still disabled; c returned with its object,
  // and a left at the end of the frame.
  EXPECT_THAT(RenderModel::Renderers(), ::testing::UnorderedElementsAre(c));
  // A renderer under an inactive parent is not listed; activating the parent lists it.
  auto* parent = GameObject::Create("parent");
  parent->SetActive(false);
  auto* child = GameObject::Create("child", &parent->transform());
  // This renderer has neither mesh nor material, yet activation lists it: drawability is judged
  // only when draw items are collected.
  auto* r = child->AddComponent<MeshRenderer>();
  EXPECT_THAT(RenderModel::Renderers(), ::testing::UnorderedElementsAre(c));
  parent->SetActive(true);
  EXPECT_THAT(RenderModel::Renderers(), ::testing::UnorderedElementsAre(c, r));
}

TEST_F(MaterialTest, DrawItemsSkipWhatCannotBeDrawnAndHonourTheCullingMask) {
  MaterialPtr m = MakeMaterial();
  MeshRenderer* drawn = MakeRenderer("drawn", m);
  drawn->gameObject().transform().SetPosition({1, 2, 3});
  MakeRenderer("no material", nullptr);
  MakeRenderer("no mesh", m, false);
  MeshRenderer* ui = MakeRenderer("ui layer", m);
  ui->gameObject().SetLayer(kUILayer);
  // A sprite renderer needs no MeshFilter to give a draw item, unlike the mesh renderer without
  // one above.
  auto* sprite = GameObject::Create("sprite")->AddComponent<SpriteRenderer>(
      [&](SpriteRenderer& s) { s.SetSharedMaterial(m); });

  auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
  std::vector<DrawItem> items;
  RenderModel::CollectDrawItems(*cam, items);
  std::vector<const Renderer*> got;
  for (auto& i : items) got.push_back(i.renderer);
  EXPECT_THAT(got, ::testing::UnorderedElementsAre(drawn, ui, sprite));

  // Layer n is bit n of the mask, so clearing this one bit hides the UI layer and keeps the rest.
  cam->cullingMask = ~(1 << kUILayer);
  RenderModel::CollectDrawItems(*cam, items);
  // The vector still held three items from the first call; a size of two shows that collecting
  // replaces the contents instead of appending.
  ASSERT_EQ(items.size(), 2u);
  for (auto& i : items) {
    if (i.renderer != drawn) continue;
    EXPECT_EQ(i.mesh, drawn->mesh());
    EXPECT_EQ((*i.materials)[0], m);
    // GLM matrices are indexed by column first: column 3 is the translation and row 1 its y, the 2
    // of position {1, 2, 3}.
    EXPECT_FLOAT_EQ(i.localToWorld[3][1], 2.f);
  }
}
