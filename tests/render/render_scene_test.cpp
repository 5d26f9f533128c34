// The render components as scene files set them up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene_io.h"
#include "engine/world.h"
#include "tests/render/test_assets.h"

namespace {

using engine::Color;

// Each test writes its asset files to a temporary folder, loads a scene from JSON text into an
// empty world, then finds objects by name and inspects their components. The first test gives
// every component its fields and expects no errors. The second names assets that do not exist and
// expects counted, logged errors while the rest of the scene still loads.
TEST(RenderSceneTest, SceneFilesSetEveryRenderComponentField) {
  render_test::TempAssets assets;
  // The scene names this file by its relative path, so it has to exist before the load; its green
  // comes back as Color(0, 1, 0) in slot 0.
  assets.Write("materials/body.json", R"({"color": "#00FF00"})");
  assets.Write("art/dot.svg", R"(<svg width="50" height="25"></svg>)");
  const char* scene = R"({"objects": [
    {"name": "Cam", "components": [{"type": "Camera", "orthographic": true,
      "orthographicSize": 3, "fieldOfView": 40, "nearClipPlane": 0.1, "farClipPlane": 50,
      "backgroundColor": "#102030", "clearFlags": "DepthOnly", "depth": 2}]},
    {"name": "Sun", "components": [{"type": "Light", "color": "#FFEEDD", "intensity": 0.5,
      "ambient": [0.5, 0.5, 0.5]}]},
    {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "Sphere",
      "materials": ["materials/body.json", "Default"], "castShadows": "Off",
      "receiveShadows": false, "lightProbes": "Off", "reflectionProbes": "Off"}]},
    {"name": "Dot", "components": [{"type": "SpriteRenderer", "sprite": "art/dot.svg",
      "color": [1, 0, 0, 0.5], "flipX": true, "sortingOrder": 4}]}
  ]})";
  engine::World world;
  engine::ScopedLogCapture log;
  engine::LoadResult result =
      engine::SceneIO::LoadSceneJson(world, nlohmann::json::parse(scene), "test scene");
  EXPECT_EQ(result.errors, 0);

  auto* camera = world.Find("Cam")->GetComponent<engine::Camera>();
  // Stops the test here, since every check below reads through the pointer.
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->Orthographic);
  EXPECT_FLOAT_EQ(camera->OrthographicSize, 3);
  EXPECT_FLOAT_EQ(camera->FieldOfView, 40);
  EXPECT_FLOAT_EQ(camera->NearClipPlane, 0.1f);
  EXPECT_FLOAT_EQ(camera->FarClipPlane, 50);
  // Each pair of hex digits is one channel: "#102030" gives the bytes 16, 32 and 48.
  EXPECT_EQ(camera->BackgroundColor, Color::Bytes(0x10, 0x20, 0x30));
  EXPECT_EQ(camera->ClearFlags, engine::ClearMode::DepthOnly);
  EXPECT_FLOAT_EQ(camera->Depth, 2);

  auto* light = world.Find("Sun")->GetComponent<engine::Light>();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->LightColor, Color::Bytes(0xFF, 0xEE, 0xDD));
  EXPECT_FLOAT_EQ(light->Intensity, 0.5f);

  auto* body = world.Find("Body")->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(body, nullptr);
  // Compares the mesh handle, not its shape, so the scene must get the shared built-in and not a
  // copy.
  EXPECT_EQ(body->Mesh(), engine::Mesh::BuiltIn("Sphere"));
  // Asserted, because the next lines index both slots. The slots keep the order of the JSON array.
  ASSERT_EQ(body->SharedMaterials().size(), 2u);
  EXPECT_EQ(body->SharedMaterials()[0]->GetColor(), Color(0, 1, 0));
  EXPECT_EQ(body->SharedMaterials()[1], engine::Material::Default());
  EXPECT_EQ(body->CastShadows, engine::ShadowCasting::Off);
  EXPECT_FALSE(body->ReceiveShadows);
  EXPECT_EQ(body->LightProbes, engine::ProbeUsage::Off);
  EXPECT_EQ(body->ReflectionProbes, engine::ProbeUsage::Off);

  auto* dot = world.Find("Dot")->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(dot, nullptr);
  ASSERT_NE(dot->Sprite(), nullptr);
  // A sprite takes one world unit per 100 pixels, so the 50 x 25 picture measures 0.5 x 0.25.
  EXPECT_EQ(dot->Size(), glm::vec2(0.5f, 0.25f));
  EXPECT_EQ(dot->GetColor(), Color(1, 0, 0, 0.5f));
  EXPECT_TRUE(dot->FlipX);
  EXPECT_EQ(dot->SortingOrder, 4);
}

TEST(RenderSceneTest, MissingMeshesAndMaterialsAreReportedAndTheRestLoads) {
  render_test::TempAssets assets;
  const char* scene = R"({"objects": [
    {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "meshes/none.json",
      "materials": ["materials/none.json"]}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "Cube"}]}
  ]})";
  engine::World world;
  engine::ScopedLogCapture log;
  engine::LoadResult result =
      engine::SceneIO::LoadSceneJson(world, nlohmann::json::parse(scene), "test scene");
  // One error for the mesh and one for the material: a failed mesh does not keep the material from
  // being tried.
  EXPECT_EQ(result.errors, 2);
  EXPECT_EQ(log->Count("meshes/none.json"), 1u);
  EXPECT_EQ(log->Count("materials/none.json"), 1u);
  auto* a = world.Find("A")->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(a, nullptr);
  // The component stays on its object with an empty mesh rather than a null one, so code that
  // reads the mesh needs no special case.
  EXPECT_EQ(a->Mesh()->VertexCount(), 0u);
  // B comes after the broken object, which shows that the load carries on past errors.
  EXPECT_EQ(world.Find("B")->GetComponent<engine::MeshRenderer>()->Mesh(),
            engine::Mesh::BuiltIn("Cube"));
}

}  // namespace
