// Materials: shared versus own copies, asset files, and copies made by cloning objects.
#include "engine/render/material.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "tests/render/test_assets.h"

namespace {

using engine::Color;
using engine::Material;
using engine::MeshRenderer;

// Pins how renderers hold materials in slots: a slot starts with a shared material, and asking for
// it through Material() or Materials() swaps in a private copy that the renderer then owns. The
// tests tell the two apart by comparing pointers for identity and colours for content, so a copy
// must differ in the first and agree in the second. Assigning a shared material ends that
// ownership, and cloning an object relies on it to decide what to share and what to copy. The
// fixture supplies the world the renderers live in, while the tests of colours and asset files use
// Material alone.
class MaterialTest : public ::testing::Test {
 protected:
  // Gives the new object a cube mesh but assigns no material, so a test picks its own or sees what
  // an untouched renderer does.
  MeshRenderer* MakeRenderer(const std::string& name) {
    auto* r = world.CreateObject(name)->AddComponent<MeshRenderer>();
    r->SetMesh(engine::Mesh::BuiltIn("Cube"));
    return r;
  }
  // GoogleTest builds a new fixture for each test, so objects created here do not carry over to
  // the next one.
  engine::World world;
};

TEST_F(MaterialTest, OwnMaterialIsACopyMadeOnceAndTheSharedOneStaysUntouched) {
  auto shared = std::make_shared<Material>("Body");
  shared->SetColor(Material::COLOR, Color(0.2f, 0.4f, 0.6f));
  MeshRenderer* a = MakeRenderer("A");
  MeshRenderer* b = MakeRenderer("B");
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // This call has a side effect: it makes the copy and stores it in the slot, which is why
  // SharedMaterial() returns the copy below.
  auto own = a->Material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->Material(), own) << "a second call must not copy again";
  EXPECT_EQ(a->SharedMaterial(), own) << "the copy replaces the slot";
  EXPECT_EQ(own->GetColor(), shared->GetColor());

  own->SetColor(Material::COLOR, Color(1, 0, 0));
  EXPECT_EQ(shared->GetColor(), Color(0.2f, 0.4f, 0.6f));
  EXPECT_EQ(b->SharedMaterial()->GetColor(), Color(0.2f, 0.4f, 0.6f));

  // Changing the shared material reaches every renderer still using it.
  shared->SetColor(Color(0, 1, 0));
  EXPECT_EQ(b->SharedMaterial()->GetColor(), Color(0, 1, 0));
  EXPECT_EQ(a->SharedMaterial()->GetColor(), Color(1, 0, 0));

  // Assigning a shared material again makes the next Material() call copy again.
  a->SetSharedMaterial(shared);
  // Ownership has to be dropped along with the old copy. If the renderer still counted the slot as
  // its own, this would hand out the shared material, and an edit through it would recolour b as
  // well.
  EXPECT_NE(a->Material(), shared);
}

TEST_F(MaterialTest, SlotListsCanBeReadAndReplaced) {
  auto first = std::make_shared<Material>("First");
  auto second = std::make_shared<Material>("Second");
  auto sock = std::make_shared<Material>("Sock");
  MeshRenderer* r = MakeRenderer("Legs");
  r->SetSharedMaterials({first, second});

  // The edit changes a local list; the renderer sees the new second entry when the list is handed
  // back.
  auto list = r->SharedMaterials();
  list[1] = sock;
  r->SetSharedMaterials(list);
  EXPECT_EQ(r->SharedMaterials()[0], first);
  EXPECT_EQ(r->SharedMaterials()[1], sock);

  // Copies both slots in one call. The copies are named after their source with a suffix, and
  // ownership is asked for by slot index.
  auto own = r->Materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], first);
  EXPECT_NE(own[1], sock);
  EXPECT_EQ(own[1]->Name(), "Sock (Instance)");
  EXPECT_TRUE(r->OwnsMaterial(0) && r->OwnsMaterial(1));
}

TEST_F(MaterialTest, ColourPropertiesAndVersion) {
  Material m;
  EXPECT_TRUE(m.HasProperty("_Color"));
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  // A colour that was never set is not a property; setting it below creates it.
  EXPECT_FALSE(m.HasProperty("_EmissionColor"));
  EXPECT_EQ(m.GetColor("_Color"), Color::White());

  // The starting number is read rather than assumed, and later checks ask for equal or greater, so
  // the size of a step is left open. White is already the default colour, so setting it must leave
  // the version alone.
  uint64_t v = m.Version();
  m.SetColor("_Color", Color::White());
  EXPECT_EQ(m.Version(), v) << "setting the same colour is no change";
  m.SetColor("_Color", Color(0.5f, 0.5f, 0.5f));
  EXPECT_GT(m.Version(), v);
  m.SetColor("_EmissionColor", Color(1, 0, 0));
  EXPECT_TRUE(m.HasProperty("_EmissionColor"));
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1, 0, 0));

  engine::ScopedLogCapture log;
  // Reading an unknown colour does not fail: it gives black and logs the name that was asked for.
  EXPECT_EQ(m.GetColor("_Missing"), Color::Black());
  EXPECT_TRUE(log->Contains("_Missing"));
}

TEST_F(MaterialTest, LoadsAssetFilesAndSharesThem) {
  render_test::TempAssets assets;
  assets.Write("materials/red.json",
               R"({"color": "#FF0000", "texture": "sprites/dots.svg", "transparent": true,
                   "colors": {"_EdgeColor": [0, 0, 1]}})");
  auto red = Material::Load("materials/red.json");
  // The main colour is written as hex text, so "#FF0000" becomes (1, 0, 0), while the named colour
  // further down is a list of numbers. "unlit" is absent from the file and reads as false.
  EXPECT_EQ(red->GetColor(), Color(1, 0, 0));
  EXPECT_EQ(red->MainTexture(), "sprites/dots.svg");
  EXPECT_TRUE(red->Transparent());
  EXPECT_FALSE(red->Unlit());
  EXPECT_EQ(red->GetColor("_EdgeColor"), Color(0, 0, 1));
  // The same path gives the same object, not an equal one, so a change made through one holder
  // reaches the others.
  EXPECT_EQ(Material::Load("materials/red.json"), red);
  EXPECT_TRUE(red->IsPristineAsset());
}

TEST_F(MaterialTest, BrokenAssetFilesLogOneLineAndGiveUsableMaterials) {
  render_test::TempAssets assets;
  assets.Write("materials/broken.json", "{ not json");
  assets.Write("materials/badcolor.json", R"({"color": "reddish", "unlit": "yes"})");
  engine::ScopedLogCapture log;

  auto broken = Material::Load("materials/broken.json");
  EXPECT_EQ(broken->GetColor(), Color::White());
  // Counting by path keeps the three files apart within one capture.
  EXPECT_EQ(log->Count("materials/broken.json"), 1u);

  auto missing = Material::Load("materials/none.json");
  EXPECT_EQ(missing->GetColor(), Color::White());
  EXPECT_EQ(log->Count("materials/none.json"), 1u);

  auto bad = Material::Load("materials/badcolor.json");
  EXPECT_EQ(bad->GetColor(), Color::White());
  EXPECT_FALSE(bad->Unlit());
  // Two lines, one for each bad value: "reddish" is no colour and "yes" is text where a boolean
  // belongs. Both fall back to the defaults, white and lit.
  EXPECT_EQ(log->Count("materials/badcolor.json"), 2u);
}

TEST_F(MaterialTest, CloningAnObjectKeepsSharedAssetsSharedAndCopiesOwnMaterials) {
  render_test::TempAssets assets;
  assets.Write("materials/blue.json", R"({"color": "#0000FF"})");
  auto blue = Material::Load("materials/blue.json");
  MeshRenderer* source = MakeRenderer("Cube");
  source->SetSharedMaterials({blue, blue});
  // Materials() turns both slots into own copies and the second becomes yellow. The next line puts
  // the asset back into the first slot and leaves the second alone, so the source ends with one
  // shared and one owned slot.
  source->Materials()[1]->SetColor(Color(1, 1, 0));
  source->SetSharedMaterial(blue);
  source->CastShadows = engine::ShadowCasting::Off;
  source->SortingOrder = 7;

  engine::GameObject* copy = engine::SceneIO::Clone(world, source->GetGameObject());
  ASSERT_NE(copy, nullptr);
  auto* cloned = copy->GetComponent<MeshRenderer>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->Mesh(), source->Mesh());
  ASSERT_EQ(cloned->SharedMaterials().size(), 2u);
  EXPECT_EQ(cloned->SharedMaterials()[0], blue);
  // The owned slot must be a new object with the same yellow. If the pointer were carried over,
  // recolouring the clone would recolour its source.
  EXPECT_NE(cloned->SharedMaterials()[1], source->SharedMaterials()[1]);
  EXPECT_EQ(cloned->SharedMaterials()[1]->GetColor(), Color(1, 1, 0));
  EXPECT_TRUE(cloned->OwnsMaterial(1));
  EXPECT_FALSE(cloned->OwnsMaterial(0));
  EXPECT_EQ(cloned->CastShadows, engine::ShadowCasting::Off);
  EXPECT_EQ(cloned->SortingOrder, 7);
}

TEST_F(MaterialTest, OwnMaterialOfARendererWithoutOneIsACopyOfTheDefault) {
  MeshRenderer* r = MakeRenderer("Bare");
  // No material was assigned, so the copy is taken from the default. Handing out the default
  // itself would let the red below leak into other users of it.
  auto own = r->Material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, Material::Default());
  own->SetColor(Color(1, 0, 0));
  EXPECT_EQ(Material::Default()->GetColor(), Color::White());
}

TEST_F(MaterialTest, SpriteRenderersStartWithTheSharedSpriteMaterial) {
  auto* sprite = world.CreateObject("Sprite")->AddComponent<engine::SpriteRenderer>();
  EXPECT_EQ(sprite->SharedMaterial(), Material::DefaultSprite());
  EXPECT_TRUE(sprite->SharedMaterial()->Transparent());
  // The same copy on first use protects the sprite default, which other sprite renderers start
  // with too.
  sprite->Material()->SetColor(Color(1, 0, 0));
  EXPECT_EQ(Material::DefaultSprite()->GetColor(), Color::White());
}

}  // namespace
