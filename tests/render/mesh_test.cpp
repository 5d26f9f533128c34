// Built-in and data-file meshes, and the world bounds of renderers.
#include "engine/render/mesh.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world.h"
#include "tests/render/test_assets.h"

namespace {

using engine::Bounds;
using engine::Mesh;

// Checks mesh geometry and the boxes derived from it: built-in shapes, coarser cuts for small
// drawing, JSON meshes, world bounds under nested transforms, and picture sizes read from file
// headers. Vectors that went through float arithmetic are compared here, one component at a time
// within a tolerance, while pointers, indices and parsed sizes are compared exactly. A failure is
// reported at this helper's lines and does not stop the test, so the table-driven mesh tests name
// the current row with a trace.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(MeshTest, BuiltInMeshesHaveTheDocumentedSizeAndFaceOutwards) {
  struct Case {
    const char* name;
    glm::vec3 size;
  };
  // Sizes are full extents, not half extents, so the flat shapes have a zero on one axis: z for
  // the quad, y for the plane.
  const Case cases[] = {{"Cube", {1, 1, 1}},       {"Quad", {1, 1, 0}},
                        {"Plane", {1, 0, 1}},      {"Sphere", {1, 1, 1}},
                        {"Cylinder", {1, 1, 1}},   {"Capsule", {0.5f, 1, 0.5f}},
                        {"RoundedCube", {1, 1, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = Mesh::BuiltIn(c.name);
    ASSERT_NE(mesh, nullptr);
    ExpectNear(mesh->LocalBounds().size, c.size);
    ExpectNear(mesh->LocalBounds().center, {0, 0, 0});
    ASSERT_EQ(mesh->SubMeshCount(), 1u);
    // These stop the test on a mismatch because the loop below indexes normals by vertex number
    // and reads indices three at a time.
    ASSERT_EQ(mesh->normals.size(), mesh->VertexCount());
    ASSERT_EQ(mesh->uvs.size(), mesh->VertexCount());
    const auto& tris = mesh->subMeshes[0];
    ASSERT_EQ(tris.size() % 3, 0u);
    int facingAway = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
      glm::vec3 f = engine::TriangleFacing(mesh->positions[tris[i]], mesh->positions[tris[i + 1]],
                                           mesh->positions[tris[i + 2]]);
      // A triangle without area has no direction; its dot product would be about zero and count as
      // facing away.
      if (glm::length(f) < 1e-9f) continue;  // collapsed triangles at a pole
      // The sum of the corner normals stands for the whole triangle, which suits smooth surfaces
      // where the corners differ. It needs no normalising, as the sign of the dot product is what
      // counts.
      glm::vec3 n =
          mesh->normals[tris[i]] + mesh->normals[tris[i + 1]] + mesh->normals[tris[i + 2]];
      if (glm::dot(f, n) <= 0.0f) ++facingAway;
    }
    // Counting first gives one failure with the number of bad triangles instead of one for each
    // triangle.
    EXPECT_EQ(facingAway, 0);
  }
  EXPECT_EQ(Mesh::BuiltIn("Teapot"), nullptr);
}

// A mesh drawn small is drawn from a coarser cut of the same size: across the round
// side for limbs and eyes, the longer side for rounded cubes; other meshes stay as they are.
TEST(MeshTest, SmallRoundMeshesAreDrawnFromACoarserCutOfTheSameShape) {
  struct Case {
    const char* name;
    glm::vec2 pixels;
    bool coarse;
  };
  // The rows close in on the limits. Round shapes are coarse at 39 pixels and full at 45, and the
  // 20 x 60 capsule counts by its 20. Rounded cubes go by the longer side: 120 is coarse, 170 is
  // full. A plain cube stays as it is even at 5.
  const Case cases[] = {
      {"Sphere", {30, 30}, true},         {"Sphere", {45, 45}, false},
      {"Capsule", {20, 60}, true},        {"Capsule", {60, 45}, false},
      {"Cylinder", {39, 39}, true},       {"RoundedCube", {120, 100}, true},
      {"RoundedCube", {100, 170}, false}, {"Cube", {5, 5}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.pixels.x) + "x" +
                 std::to_string(c.pixels.y));
    auto mesh = Mesh::BuiltIn(c.name);
    auto cut = Mesh::CutFor(mesh, c.pixels);
    ASSERT_NE(cut, nullptr);
    if (!c.coarse) {
      // When no cut applies, the very same mesh comes back, not a copy.
      EXPECT_EQ(cut, mesh);
      continue;
    }
    EXPECT_LT(cut->subMeshes[0].size(), mesh->subMeshes[0].size());
    EXPECT_EQ(cut->Name(), mesh->Name());
    // Fewer triangles must not shrink the shape, or an object would change size when the cut is
    // swapped in.
    ExpectNear(cut->LocalBounds().size, mesh->LocalBounds().size);
    EXPECT_EQ(cut->normals.size(), cut->VertexCount());
  }
  EXPECT_EQ(Mesh::CutFor(nullptr, {10, 10}), nullptr);
}

TEST(MeshTest, QuadFacesACameraThatLooksAlongPlusZ) {
  auto quad = Mesh::BuiltIn("Quad");
  const auto& t = quad->subMeshes[0];
  glm::vec3 f =
      engine::TriangleFacing(quad->positions[t[0]], quad->positions[t[1]], quad->positions[t[2]]);
  // A camera looking along +z sees surfaces that face back towards it, hence the negative z. The
  // first triangle stands for the quad.
  EXPECT_LT(f.z, 0.0f);
}

TEST(MeshTest, ReadsDataFilesWithSeveralSubMeshes) {
  const char* json = R"({
    "positions": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]],
    "uvs": [[0,0],[1,0],[1,1],[0,1]],
    "subMeshes": [[0,1,2],[0,2,3]]})";
  auto mesh = Mesh::Parse(json, "meshes/square.json");
  // Both triangles index one common vertex list and share the diagonal 0-2, so there are four
  // vertices rather than six.
  ASSERT_EQ(mesh->SubMeshCount(), 2u);
  EXPECT_EQ(mesh->VertexCount(), 4u);
  ExpectNear(mesh->LocalBounds().Min(), {0, 0, 0});
  ExpectNear(mesh->LocalBounds().Max(), {1, 1, 0});
  // No normals in the file: they follow the winding (towards -z here).
  ASSERT_EQ(mesh->normals.size(), 4u);
  // The facing is opposite to the right-handed cross product: for vertices 0, 1, 2 the edges
  // (1,0,0) and (1,1,0) give +z, yet the normal is -z. Reversing the index order in a data file
  // would flip it.
  ExpectNear(mesh->normals[0], {0, 0, -1});

  // Written out and read back, it is the same mesh.
  auto again = Mesh::Parse(mesh->ToJson().dump(), "copy");
  // Exact comparison works because the coordinates are 0 and 1, which survive the trip through
  // text unchanged.
  EXPECT_EQ(again->subMeshes, mesh->subMeshes);
  EXPECT_EQ(again->positions, mesh->positions);
}

TEST(MeshTest, BrokenDataFilesLogWhatIsWrongAndGiveAnEmptyMesh) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each row breaks one rule: the root is an array, index 5 has one vertex to choose from, a
  // sub-mesh has two indices, a position has two numbers, the uv count differs, or no triangle
  // list is given. The empty "normals" in the uv row is accepted, as the single logged line shows.
  const Case cases[] = {
      {"[1, 2]", "not a JSON object"},
      {R"({"positions": [[0,0,0]], "triangles": [0, 0, 5]})", "outside the 1 vertices"},
      {R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "subMeshes": [[0, 1]]})", "3 indices"},
      {R"({"positions": [[0,0]], "triangles": []})", "element 0"},
      {R"({"positions": [[0,0,0]], "normals": [], "uvs": [[0,0],[1,1]], "triangles": []})",
       "2 uvs for 1 positions"},
      {R"({"positions": [[0,0,0]]})", "no \"subMeshes\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // A new capture for each row, so the count of one line below belongs to that row alone.
    engine::ScopedLogCapture log;
    auto mesh = Mesh::Parse(c.json, "meshes/bad.json");
    // Rows with good positions also end with no vertices: one fault discards the whole mesh
    // instead of keeping a part.
    EXPECT_EQ(mesh->VertexCount(), 0u);
    EXPECT_EQ(log->Lines().size(), 1u);
    EXPECT_TRUE(log->Contains("meshes/bad.json"));
    // The line count above does not stop the test, so the failure text checks for an empty log
    // before reading its first line.
    EXPECT_TRUE(log->Contains(c.message)) << (log->Lines().empty() ? "" : log->Lines()[0].text);
  }
}

TEST(BoundsTest, EncapsulateGrowsToHoldPointsAndBoxes) {
  // The arguments are centre and size. A box of zero size is still a point that counts, so the
  // origin stays inside as the box grows.
  Bounds b({0, 0, 0}, {0, 0, 0});
  b.Encapsulate(glm::vec3(2, -1, 0));
  ExpectNear(b.Min(), {0, -1, 0});
  ExpectNear(b.Max(), {2, 0, 0});
  // This box spans -1 to 1 in x and y and 4 to 6 in z. Joined with the earlier one it gives
  // (-1,-1,0) to (2,1,6), and the centre moves to the middle, (0.5, 0, 3).
  b.Encapsulate(Bounds({0, 0, 5}, {2, 2, 2}));
  ExpectNear(b.Min(), {-1, -1, 0});
  ExpectNear(b.Max(), {2, 1, 6});
  ExpectNear(b.center, {0.5f, 0, 3});
  // A point exactly on the corner counts as inside.
  EXPECT_TRUE(b.Contains({2, 1, 6}));
  EXPECT_FALSE(b.Contains({2.1f, 1, 6}));
}

TEST(BoundsTest, CubeRendererBoundsFollowPositionRotationAndScale) {
  engine::World world;
  engine::GameObject* parent = world.CreateObject("Parent");
  // The parent scales evenly, so turning the child later does not skew it.
  parent->GetTransform().SetLocalScale({2, 2, 2});
  parent->GetTransform().SetPosition({1, 0, 0});
  engine::GameObject* go = world.CreateObject("Cube", &parent->GetTransform());
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->SetMesh(Mesh::BuiltIn("Cube"));

  go->GetTransform().SetLocalPosition({0, 1, 0});
  go->GetTransform().SetLocalScale({1, 0.5f, 3});
  // The parent's scale applies to the child's offset too: y is 2 * 1 = 2, and x is the parent's
  // own 1. The size is 2 * (1, 0.5, 3) = (2, 1, 6).
  ExpectNear(renderer->Bounds().center, {1, 2, 0});
  ExpectNear(renderer->Bounds().size, {2, 1, 6});

  // A quarter turn about z swaps the x and y extents.
  go->GetTransform().SetLocalEulerAngles({0, 0, 90});
  ExpectNear(renderer->Bounds().size, {1, 2, 6});

  // An eighth turn about y: the box around the turned 2 x 6 footprint.
  go->GetTransform().SetLocalEulerAngles({0, 45, 0});
  float s = std::sqrt(0.5f);
  // The angles replace the quarter turn, so the height is 1 again. At 45 degrees both sides of the
  // footprint add to each extent: (2 + 6) * 0.707 is about 5.66.
  ExpectNear(renderer->Bounds().size, {(2 + 6) * s, 1, (2 + 6) * s});
  ExpectNear(renderer->Bounds().center, {1, 2, 0});
}

TEST(BoundsTest, SpriteBoundsComeFromThePictureSize) {
  render_test::TempAssets assets;
  assets.Write("sprites/badge.svg",
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"></svg>)");
  engine::World world;
  engine::GameObject* go = world.CreateObject("Badge");
  go->GetTransform().SetPosition({3, 1, 0});
  go->GetTransform().SetLocalScale({2, 2, 1});
  auto* sprite = go->AddComponent<engine::SpriteRenderer>();
  sprite->SetSprite("sprites/badge.svg");
  // A hundred pixels make one unit: 200 x 100 is 2 x 1, doubled by the scale to 4 x 2. The picture
  // is flat, so z is 0, and it is centred on the object's position.
  ExpectNear(sprite->Bounds().size, {4, 2, 0});
  ExpectNear(sprite->Bounds().center, {3, 1, 0});
}

TEST(SpriteTest, PictureSizesFromSvgAndPngHeaders) {
  struct Case {
    const char* svg;
    glm::vec2 size;
  };
  // The rows cover what can mislead the reader: "stroke-width" is not the width, "px" is dropped,
  // and percentages give way to the viewBox. With one side given, the other follows the viewBox
  // ratio: 60 * 150 / 300 = 30.
  const Case cases[] = {
      {R"(<svg width="64" height="32">)", {64, 32}},
      {R"(<svg stroke-width="3" width="64px" height="32px">)", {64, 32}},
      {R"(<svg viewBox="0 0 300 150">)", {300, 150}},
      {R"(<svg width="60" viewBox="0 0 300 150">)", {60, 30}},
      {R"(<svg width="100%" height="100%" viewBox="0 0 10 20">)", {10, 20}},
  };
  for (const auto& c : cases) {
    glm::vec2 size;
    ASSERT_TRUE(engine::ReadSvgSize(c.svg, size)) << c.svg;
    EXPECT_EQ(size, c.size) << c.svg;
  }
  glm::vec2 size;
  // With neither a size nor a viewBox there is nothing to go by, so the result is false rather
  // than a default size.
  EXPECT_FALSE(engine::ReadSvgSize("<svg>", size));
  EXPECT_FALSE(engine::ReadSvgSize("<html/>", size));

  // The length is passed because the data holds zero bytes, and a string built from the bare
  // literal would end at the first one.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x2c\0\0\0\x50", 24);
  ASSERT_TRUE(engine::ReadPngSize(png, size));
  EXPECT_EQ(size, glm::vec2(300, 80));
  // Cut to 20 bytes, the header ends before the size is complete, and the reader must refuse it
  // instead of reading past the end.
  EXPECT_FALSE(engine::ReadPngSize(png.substr(0, 20), size));
}

}  // namespace
