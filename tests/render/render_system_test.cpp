// What a frame draws: collecting renderers, culling, sorting, and skipping unchanged frames.
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_layout.h"
#include "engine/world.h"
#include "platform/headless/headless_renderer.h"

namespace {

using engine::Material;
using engine::MeshRenderer;
using engine::RenderFrame;
using engine::SpriteRenderer;

// Builds small worlds in code and checks the frame made from them. The fixture supplies a world
// with one camera, and its helpers add cubes and sprites; a test then calls Build() and reads the
// opaque and transparent lists, the camera and the light. Tests that need no world call the
// blended sort, the line breaker, the UTF-8 decoder or the headless renderer directly.
class RenderSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::GameObject* cam = world.CreateObject("Main Camera");
    // The camera looks along +z from here, so an object at z = 0 is 10 units away and one at z =
    // -20 is behind it.
    cam->GetTransform().SetPosition({0, 0, -10});
    camera = cam->AddComponent<engine::Camera>();
  }

  // Sets no material, so the cube is drawn with Material::Default().
  MeshRenderer* Cube(const std::string& name, glm::vec3 position) {
    engine::GameObject* go = world.CreateObject(name);
    go->GetTransform().SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMesh(engine::Mesh::BuiltIn("Cube"));
    return r;
  }

  // Fills in the picture by hand, so no image file is read. The name doubles as the texture path,
  // by which a test can tell the draws apart, and 100 x 100 pixels make a sprite of one unit
  // square.
  SpriteRenderer* Sprite(const std::string& name, glm::vec3 position, int order) {
    engine::GameObject* go = world.CreateObject(name);
    go->GetTransform().SetPosition(position);
    auto* s = go->AddComponent<SpriteRenderer>();
    engine::Sprite picture;
    picture.path = name;
    picture.pixelSize = {100, 100};
    picture.valid = true;
    s->SetSprite(std::make_shared<engine::Sprite>(picture));
    s->SortingOrder = order;
    return s;
  }

  RenderFrame Build() { return engine::BuildRenderFrame(world, {1280, 720}); }

  engine::World world;
  engine::Camera* camera = nullptr;
};

// Only "Seen" and "Edge" may reach the opaque list; each of the other cubes is left out for a
// reason of its own.
TEST_F(RenderSystemTest, CollectsEnabledRenderersInActiveObjectsThatTheCameraSees) {
  MeshRenderer* seen = Cube("Seen", {0, 0, 0});
  Cube("Disabled", {1, 0, 0})->SetEnabled(false);
  Cube("Inactive", {2, 0, 0})->GetGameObject().SetActive(false);
  Cube("Behind", {0, 0, -20});
  Cube("Far aside", {100, 0, 0});
  Cube("ShadowOnly", {0, 1, 0})->CastShadows = engine::ShadowCasting::ShadowsOnly;
  // A cube that only pokes into the view by a corner is still drawn.
  MeshRenderer* edge = Cube("Edge", {0, 0, 0});
  // Half the view's width at z = 0, from a 60 degree vertical field: 10 * 0.577 * 1.778 is about
  // 10.26. The cube's centre goes to about 10.71, outside the view, while its near side at 10.21
  // is still inside. Culling by centre would lose it.
  float halfWidth = 10.0f * std::tan(glm::radians(30.0f)) * 1280.0f / 720.0f;
  edge->GetTransform().SetPosition({halfWidth + 0.45f, 0, 0});

  RenderFrame frame = Build();
  ASSERT_TRUE(frame.hasCamera);
  ASSERT_EQ(frame.opaque.size(), 2u);
  EXPECT_EQ(frame.opaque[0].world, seen->GetTransform().LocalToWorld());
  EXPECT_EQ(frame.opaque[0].material, Material::Default());
  EXPECT_EQ(frame.camera.view, camera->WorldToCameraMatrix());
  EXPECT_EQ(frame.camera.clearColor, camera->BackgroundColor);
  // Nothing here sets the screen size, so building the frame must publish the size it was given.
  EXPECT_EQ(engine::Screen::Size(), glm::ivec2(1280, 720));
}

TEST_F(RenderSystemTest, SubMeshesDrawWithTheirSlotsAndBlendedMaterialsGoLast) {
  // Works on a copy, because the built-in mesh is shared and an extra sub-mesh would show up in
  // every other user of it.
  auto mesh = std::make_shared<engine::Mesh>(*engine::Mesh::BuiltIn("Cube"));
  mesh->subMeshes.push_back(mesh->subMeshes[0]);
  MeshRenderer* r = Cube("Two slots", {0, 0, 0});
  r->SetMesh(mesh);
  RenderFrame noSlots = Build();
  EXPECT_EQ(noSlots.opaque.size(), 2u) << "without materials every sub-mesh draws in white";

  auto glass = std::make_shared<Material>("Glass");
  glass->SetTransparent(true);
  // Slot i belongs to sub-mesh i: sub-mesh 0 stays opaque, and sub-mesh 1 moves to the transparent
  // list because of its glass.
  r->SetSharedMaterials({std::make_shared<Material>("Body"), glass});
  RenderFrame frame = Build();
  ASSERT_EQ(frame.opaque.size(), 1u);
  EXPECT_EQ(frame.opaque[0].subMesh, 0);
  ASSERT_EQ(frame.transparent.size(), 1u);
  // The transparent list mixes meshes and sprites, so the entry must be shown to hold a mesh
  // before it is read.
  ASSERT_NE(frame.transparent[0].Mesh(), nullptr);
  EXPECT_EQ(frame.transparent[0].Mesh()->subMesh, 1);

  // An empty slot list falls back to the default material, but a list that is merely too short
  // leaves the remaining sub-meshes out.
  r->SetSharedMaterials({std::make_shared<Material>("Only slot 0")});
  EXPECT_EQ(Build().opaque.size(), 1u) << "a sub-mesh without a slot is not drawn";
}

// Seen from z = -10 the depths are 8 for near-0, 15 for far-0 and back-again, 7 for near-1, 14 for
// far-1 and 5 for low. Sorting order is compared first, so low is drawn first although it is
// nearest, and depth decides only within one order.
TEST_F(RenderSystemTest, BlendedDrawsSortBySortingOrderThenFarToNear) {
  Sprite("near-0", {0, 0, -2}, 0);
  Sprite("far-0", {0, 0, 5}, 0);
  Sprite("near-1", {0, 0, -3}, 1);
  Sprite("far-1", {0, 0, 4}, 1);
  Sprite("back-again", {0, 0, 5}, 0);  // ties keep world order
  Sprite("low", {0, 0, -5}, -3);

  RenderFrame frame = Build();
  std::vector<std::string> order;
  for (const auto* s : frame.Sprites()) order.push_back(s->texture.path);
  EXPECT_EQ(order,
            (std::vector<std::string>{"low", "far-0", "back-again", "near-0", "far-1", "near-1"}));
}

// NaN compares false with everything, so a comparison on raw depths breaks the consistent ordering
// std::sort and std::stable_sort require. The sort is expected to treat such a depth as 0.
TEST(BlendedDrawSortTest, ANotANumberDepthKeepsTheOrderSound) {
  // Enough draws for the sort's full path; every third one has no usable depth.
  RenderFrame frame;
  for (int i = 0; i < 60; ++i) {
    engine::SpriteDraw draw;
    // The red channel carries the index of insertion, which lets the loop below check the order of
    // ties.
    draw.color.r = static_cast<float>(i);
    const float depth = i % 3 == 0 ? std::nanf("") : static_cast<float>(i % 7);
    frame.transparent.push_back({draw, i % 2, depth});
  }
  engine::SortBlendedDraws(frame);
  ASSERT_EQ(frame.transparent.size(), 60u);
  for (size_t i = 1; i < frame.transparent.size(); ++i) {
    // Checking neighbours is enough, as an order that holds for each adjacent pair holds for the
    // whole list.
    const auto& a = frame.transparent[i - 1];
    const auto& b = frame.transparent[i];
    ASSERT_LE(a.sortingOrder, b.sortingOrder);
    if (a.sortingOrder != b.sortingOrder) continue;
    // Applies the same NaN-as-0 rule as the sort. Draws 3 and 9 (NaN) therefore tie with draw 7,
    // whose depth really is 0, and the three must come out as 3, 7, 9.
    const float da = std::isnan(a.depth) ? 0.0f : a.depth;
    const float db = std::isnan(b.depth) ? 0.0f : b.depth;
    ASSERT_GE(da, db);
    if (da == db) {
      EXPECT_LT(a.Sprite()->color.r, b.Sprite()->color.r);  // ties keep order
    }
  }
}

TEST_F(RenderSystemTest, SpritesCarryColourFlipAndPivot) {
  SpriteRenderer* s = Sprite("badge", {0, 0, 0}, 0);
  s->SetColor(engine::Color(1, 0.5f, 0.5f, 0.5f));
  s->Material()->SetColor(engine::Color(0.5f, 1, 1, 1));
  s->FlipX = true;
  RenderFrame frame = Build();
  ASSERT_EQ(frame.Sprites().size(), 1u);
  const engine::SpriteDraw& d = *frame.Sprites()[0];
  // Sprite and material colours multiply channel by channel, alpha included: red is 1 * 0.5 and
  // green is 0.5 * 1.
  EXPECT_EQ(d.color, engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(d.flipX);
  EXPECT_EQ(d.size, glm::vec2(1, 1));
  EXPECT_EQ(d.pivot, glm::vec2(0.5f, 0.5f));
}

TEST_F(RenderSystemTest, LightComesFromTheLightComponentOrIsPlainWithoutOne) {
  Cube("Cube", {0, 0, 0});
  // With no light the ambient is white and the directional part is 0, so colours show unshaded.
  EXPECT_EQ(Build().light.intensity, 0.0f);
  EXPECT_EQ(Build().light.ambient, engine::Color::White());
  engine::GameObject* go = world.CreateObject("Sun");
  go->GetTransform().SetEulerAngles({90, 0, 0});  // shining straight down
  go->AddComponent<engine::Light>();
  engine::LightSetup light = Build().light;
  // Turning 90 degrees about x takes the forward axis from +z to -y. The tolerance absorbs the
  // rounding of the rotation.
  EXPECT_NEAR(light.direction.y, -1.0f, 1e-5f);
  // A light left at its defaults splits full brightness between its direct and ambient parts.
  EXPECT_FLOAT_EQ(light.intensity + light.ambient.r, 1.0f);
}

TEST_F(RenderSystemTest, WithoutACameraOnlyTheOverlayIsLeft) {
  // A disabled camera counts as no camera, so even a cube right in front of it is not collected.
  camera->SetEnabled(false);
  Cube("Cube", {0, 0, 0});
  RenderFrame frame = Build();
  EXPECT_FALSE(frame.hasCamera);
  EXPECT_TRUE(frame.opaque.empty());
}

TEST_F(RenderSystemTest, HeadlessRendererKeepsFramesAndSkipsUnchangedOnes) {
  platform::HeadlessRenderer backend({800, 600});
  MeshRenderer* cube = Cube("Cube", {0, 0, 0});
  RenderFrame frame;
  // Refills the same frame on each call. The text is added after the build, which drops the
  // previous overlay; that is why one text is left at the end and not five.
  auto renderOnce = [&] {
    engine::BuildRenderFrame(world, backend.DrawableSize(), frame);
    engine::OverlayText& hello = frame.AddText({});
    hello.text = "Hello";
    hello.rect = {10, 10, 200, 50};
    backend.Render(frame);
  };
  renderOnce();
  renderOnce();
  // The second frame equals the first, so it counts as submitted but is not drawn again.
  EXPECT_EQ(backend.FramesSubmitted(), 2u);
  EXPECT_EQ(backend.FramesDrawn(), 1u);

  cube->Material()->SetColor(engine::Color(1, 0, 0));  // a new own material
  renderOnce();
  EXPECT_EQ(backend.FramesDrawn(), 2u);
  // The material object stays the same here, so comparing materials by identity alone would miss
  // the change and leave the old colour on screen.
  cube->Material()->SetColor(engine::Color(0, 1, 0));  // same material, new colour
  renderOnce();
  EXPECT_EQ(backend.FramesDrawn(), 3u);
  cube->GetTransform().Translate({0.1f, 0, 0});
  renderOnce();
  EXPECT_EQ(backend.FramesDrawn(), 4u);
  ASSERT_EQ(backend.LastFrame().overlay.size(), 1u);
  EXPECT_EQ(backend.LastFrame().overlay[0].Text()->text, "Hello");
  EXPECT_EQ(backend.LastFrame().size, glm::ivec2(800, 600));
  EXPECT_FALSE(backend.SaveScreenshot("/tmp/never.png"));
}

TEST(TextLayoutTest, BreaksAtNewlinesAndSpacesWithinTheWidth) {
  // Every byte is 10 pixels wide.
  auto measure = [](std::string_view s) { return 10.0f * static_cast<float>(s.size()); };
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  // Width 0 turns wrapping off, while newlines still break. The space at a break is dropped. A
  // word too long for a line starts on a fresh one and is cut: "abcdefgh" at 40 gives "abcd" and
  // "efgh", and "c" moves down because "efgh c" needs 60. Empty text still yields one empty line.
  const Case cases[] = {
      {"one two three", 0, {"one two three"}},
      {"one two three", 75, {"one two", "three"}},
      {"one\ntwo three", 75, {"one", "two", "three"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"ab abcdefgh c", 40, {"ab", "abcd", "efgh", "c"}},
      {"", 40, {""}},
      {"a\n\nb", 0, {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::BreakLines(c.text, c.width, measure), c.lines) << c.text;
  }
}

TEST(TextLayoutTest, DecodesUtf8AndReplacesBrokenBytes) {
  EXPECT_EQ(engine::DecodeUtf8("a\xC3\xA9\xEC\x95\x88"), (std::u32string{U'a', U'é', U'안'}));
  // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
  // one.
  EXPECT_EQ(engine::DecodeUtf8("\xFF"
                               "b"),
            (std::u32string{0xFFFD, U'b'}));
  // A three-byte sequence cut off after two bytes becomes one replacement character, not one per
  // byte.
  EXPECT_EQ(engine::DecodeUtf8("\xE2\x82"), (std::u32string{0xFFFD}));
}

TEST(HeadlessRendererTest, MeasuresTextWithAFixedEstimate) {
  platform::HeadlessRenderer backend;
  // At size 20 a Latin letter is 10 wide and a line is 25 high.
  EXPECT_EQ(backend.MeasureText("", 20, "abcd"), glm::vec2(40, 25));
  // A Hangul syllable counts as a full 20, so the width follows decoded characters and not the six
  // bytes.
  EXPECT_EQ(backend.MeasureText("", 20, "안녕"), glm::vec2(40, 25));
  // Unwrapped the text would need 50, so it breaks at the space into two lines, each 20 wide and
  // 25 high.
  EXPECT_EQ(backend.MeasureText("", 20, "ab cd", 30), glm::vec2(20, 50));
}

}  // namespace
