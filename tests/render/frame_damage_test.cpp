// The parts of the screen a frame changes: nothing for an equal frame, everything when the
// view moves, and only where changed draws were and are otherwise.
#include "engine/render/frame_damage.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using engine::PixelBox;
using engine::RenderFrame;

// Damage to the whole screen therefore reads 0, 0, 400, 300.
constexpr glm::ivec2 SIZE{400, 300};

// The frames have no camera and their quads differ in nothing but the rectangle, so any damage
// found comes from the rectangles.
RenderFrame OverlayFrame(const std::vector<engine::Rect>& rects) {
  RenderFrame frame;
  frame.size = SIZE;
  for (const auto& r : rects) {
    engine::OverlayQuad& q = frame.AddQuad({});
    q.rect = r;
  }
  return frame;
}

// FrameDamage compares two frames through their boxes, so the boxes of both have to be computed
// first.
std::vector<PixelBox> Damage(const RenderFrame& before, const RenderFrame& after) {
  engine::FrameBoxes a, b;
  engine::ComputeFrameBoxes(before, {}, a);
  engine::ComputeFrameBoxes(after, {}, b);
  std::vector<PixelBox> out;
  engine::FrameDamage(before, a, after, b, out);
  return out;
}

// Takes two corners, while the rectangles above take a corner and a size: {10, 10, 20, 20} covers
// 10 to 30.
std::vector<PixelBox> One(float x0, float y0, float x1, float y1) {
  return {PixelBox{x0, y0, x1, y1}};
}

// A plain sum, in which an overlap would count twice.
float Area(const std::vector<PixelBox>& boxes) {
  float area = 0.0f;
  for (const auto& b : boxes) area += b.Area();
  return area;
}

TEST(FrameDamage, EqualFramesChangeNothingAndAMovedViewChangesEverything) {
  RenderFrame frame = OverlayFrame({{10, 10, 20, 20}});
  EXPECT_TRUE(Damage(frame, frame).empty());

  RenderFrame moved = frame;
  moved.hasCamera = true;
  moved.camera.position.x = 1.0f;
  EXPECT_EQ(Damage(frame, moved), One(0, 0, 400, 300));
  RenderFrame resized = frame;
  resized.size = {200, 100};
  // After a resize the damage is the whole of the new size, not of the old one.
  EXPECT_EQ(Damage(frame, resized), One(0, 0, 200, 100));
}

TEST(FrameDamage, AMovedPanelDamagesWhereItWasAndIsGrownByAPixel) {
  RenderFrame before = OverlayFrame({{10, 10, 20, 20}, {300, 200, 50, 50}});
  RenderFrame after = OverlayFrame({{15.5f, 10, 20, 20}, {300, 200, 50, 50}});
  // In x the panel covered 10 to 30 and now covers 15.5 to 35.5, together 10 to 35.5. A pixel more
  // on each side gives 9 to 36.5, which ends on the whole pixel 37. In y, 10 to 30 becomes 9 to
  // 31. The second panel is unchanged and adds nothing.
  EXPECT_EQ(Damage(before, after), One(9, 9, 37, 31));
}

TEST(FrameDamage, ChangesFarApartStaySeparateUpToTheLimit) {
  RenderFrame before = OverlayFrame({{0, 0, 10, 10}, {380, 280, 10, 10}});
  RenderFrame after = OverlayFrame({{0, 0, 10, 12}, {380, 280, 12, 10}});
  const auto two = Damage(before, after);
  EXPECT_EQ(two.size(), 2u);
  // Two small boxes come to a little over 300 pixels, while one box around both would span nearly
  // all of the 120000.
  EXPECT_LT(Area(two), 600.0f);

  std::vector<engine::Rect> many, moved;
  // Ten small panels on a diagonal each move 2 pixels to the right, ten changes that must be
  // reported in no more than MAX_DAMAGE_BOXES boxes.
  for (int i = 0; i < 10; ++i) {
    many.push_back({static_cast<float>(i * 40), static_cast<float>(i * 25), 8, 8});
    moved.push_back({static_cast<float>(i * 40 + 2), static_cast<float>(i * 25), 8, 8});
  }
  const auto joined = Damage(OverlayFrame(many), OverlayFrame(moved));
  ASSERT_LE(joined.size(), engine::MAX_DAMAGE_BOXES);
  for (const auto& r : moved) {
    const PixelBox box{r.x, r.y, r.x + r.width, r.y + r.height};
    bool covered = false;
    // The intersection equals the panel's box just when the panel lies wholly inside that one
    // damage box. A panel split between two boxes would not count.
    for (const auto& d : joined) covered |= d.Intersect(box) == box;
    EXPECT_TRUE(covered) << r.x << "," << r.y;
  }
  // No two boxes may overlap, so no pixel belongs to two of them.
  for (size_t i = 0; i < joined.size(); ++i) {
    for (size_t j = i + 1; j < joined.size(); ++j) EXPECT_FALSE(joined[i].Overlaps(joined[j]));
  }
}

TEST(FrameDamage, AddedRemovedAndClippedItemsAndDrawsBehindTheCamera) {
  RenderFrame one = OverlayFrame({{10, 10, 20, 20}});
  RenderFrame two = OverlayFrame({{10, 10, 20, 20}, {100, 100, 10, 10}});
  EXPECT_EQ(Damage(one, two), One(99, 99, 111, 111));
  EXPECT_EQ(Damage(two, one), One(99, 99, 111, 111));

  RenderFrame clipped = one;
  clipped.overlay[0].clip = engine::Rect{0, 0, 15, 15};
  // The clip cuts the panel to 10 to 15, but what it showed before, up to 30, has to be drawn
  // again as well.
  EXPECT_EQ(Damage(one, clipped), One(9, 9, 31, 31));

  // A sprite partly behind the camera cannot be placed: the whole screen.
  RenderFrame world;
  world.size = SIZE;
  world.hasCamera = true;
  // The aspect of 4 to 3 is that of the 400 by 300 frame.
  world.camera.projection = glm::perspective(glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 100.0f);
  RenderFrame behind = world;
  engine::SpriteDraw sprite;
  sprite.world = glm::translate(glm::mat4(1.0f), {0, 0, 0.2f});
  behind.transparent.push_back({sprite, 0, 0.0f});
  EXPECT_EQ(Damage(world, behind), One(0, 0, 400, 300));
}

}  // namespace
