/*
 * Works out which pixels must be redrawn between two frames. ComputeFrameBoxes gives every draw of
 * a frame one box, by projecting the corners of meshes and sprites and by turning the corners of
 * overlay quads. FrameDamage then compares two frames draw by draw and collects the old and new
 * boxes of those that differ, and JoinBoxes merges that list. Draws and boxes are matched by
 * index, so each FrameBoxes must have been computed from the frame it is passed with, in the same
 * order.
 */
#include "engine/render/frame_damage.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float GROW = 1.0f;  // pixels around a changed box

PixelBox Screen(glm::ivec2 size) {
  return {0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
}

// The pixel box of points given in a draw's own space; the whole screen when a point is
// at or behind the camera, where the projection no longer keeps it in place.
template <size_t N>
PixelBox ProjectedBox(const glm::mat4& toClip, const glm::vec3 (&points)[N], glm::ivec2 size) {
  // Starts inside out, so the first point sets all four sides.
  PixelBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const glm::vec3& p : points) {
    glm::vec4 c = toClip * glm::vec4(p, 1.0f);
    // Written as a negated test so that a NaN w also takes the whole screen.
    if (!(c.w > 1e-4f)) return Screen(size);
    // Clip space to pixels: dividing by w gives -1..1, which is moved to 0..1 and scaled. At a
    // width of 800, an x of 0 after the division lands on pixel 400.
    glm::vec2 pixel = (glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(size);
    box.x0 = std::min(box.x0, pixel.x);
    box.y0 = std::min(box.y0, pixel.y);
    box.x1 = std::max(box.x1, pixel.x);
    box.y1 = std::max(box.y1, pixel.y);
  }
  // One infinite or NaN side makes the sum non-finite, so a single test covers all four.
  if (!std::isfinite(box.x0 + box.y0 + box.x1 + box.y1)) return Screen(size);
  return box;
}

PixelBox MeshBox(const MeshDraw& draw, const glm::mat4& viewProjection, glm::ivec2 size) {
  // An empty box still takes its place in the list, which keeps later boxes lined up with their
  // draws.
  if (!draw.mesh) return {};
  const Bounds& b = draw.mesh->LocalBounds();
  glm::vec3 lo = b.center - b.size * 0.5f;
  glm::vec3 hi = b.center + b.size * 0.5f;
  const glm::vec3 corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z},
                                {hi.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                                {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
  return ProjectedBox(viewProjection * draw.world, corners, size);
}

PixelBox SpriteBox(const SpriteDraw& s, const glm::mat4& viewProjection, glm::ivec2 size) {
  // The pivot is a fraction of the size and sits at the sprite's origin: size (2, 1) with pivot
  // (0.5, 0.5) spans (-1, -0.5) to (1, 0.5).
  glm::vec2 lo = -s.pivot * s.size;
  glm::vec2 hi = lo + s.size;
  const glm::vec3 corners[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
  return ProjectedBox(viewProjection * s.world, corners, size);
}

PixelBox QuadBox(const OverlayQuad& q) {
  const Rect& r = q.rect;
  glm::vec2 pivot(r.x + q.pivot.x * r.width, r.y + q.pivot.y * r.height);
  float a = glm::radians(q.rotation);
  // glm fills matrices column by column, so this turns counter-clockwise for positive angles. A
  // 100 by 20 rect at the origin, turned 90 degrees about its middle (50, 10), gets the box x
  // 40..60, y -40..60.
  glm::mat2 rotate(std::cos(a), std::sin(a), -std::sin(a), std::cos(a));
  const glm::vec2 corners[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  PixelBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const glm::vec2& c : corners) {
    glm::vec2 p = pivot + rotate * (c - pivot);
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  }
  return box;
}

// Adds a changed box, grown and kept on the screen.
void AddBox(PixelBox box, const PixelBox& screen, std::vector<PixelBox>& out) {
  // Must come before growing: an empty box at (0, 0) would otherwise become a small real one. A
  // side from 10.2 to 20.7 grows to 9..22.
  if (box.Empty()) return;
  box = {std::floor(box.x0) - GROW, std::floor(box.y0) - GROW, std::ceil(box.x1) + GROW,
         std::ceil(box.y1) + GROW};
  box = box.Intersect(screen);
  if (!box.Empty()) out.push_back(box);
}

template <class T>
void AddChanges(const std::vector<T>& before, const std::vector<PixelBox>& beforeBoxes,
                const std::vector<T>& after, const std::vector<PixelBox>& afterBoxes,
                const PixelBox& screen, std::vector<PixelBox>& out) {
  // Runs over the longer list, so draws that were added or removed count as changed. Matching is
  // by position: a draw inserted at the front shifts the others, and each is then compared with
  // its former neighbour.
  const size_t n = std::max(before.size(), after.size());
  for (size_t i = 0; i < n; ++i) {
    const bool inBefore = i < before.size() && i < beforeBoxes.size();
    const bool inAfter = i < after.size() && i < afterBoxes.size();
    if (inBefore && inAfter && before[i] == after[i]) continue;
    if (inBefore) AddBox(beforeBoxes[i], screen, out);
    if (inAfter) AddBox(afterBoxes[i], screen, out);
  }
}

// Joins overlapping boxes, then the pair whose union adds the least area, until at most
// MAX_DAMAGE_BOXES remain.
void JoinBoxes(std::vector<PixelBox>& boxes) {
  // Restarts after each join, because the larger box may overlap ones already passed. Each join
  // removes a box, so the loop ends.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < boxes.size() && !joined; ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        if (!boxes[i].Overlaps(boxes[j])) continue;
        boxes[i] = boxes[i].Union(boxes[j]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        break;
      }
    }
  }
  while (boxes.size() > MAX_DAMAGE_BOXES) {
    size_t bestI = 0, bestJ = 1;
    float bestGrowth = INFINITY;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        // Area the union covers beyond the two boxes. Two 10 by 10 boxes with a gap of 10 between
        // them in x have a union of 300, so the growth is 100.
        float growth = boxes[i].Union(boxes[j]).Area() - boxes[i].Area() - boxes[j].Area();
        if (growth < bestGrowth) {
          bestGrowth = growth;
          bestI = i;
          bestJ = j;
        }
      }
    }
    boxes[bestI] = boxes[bestI].Union(boxes[bestJ]);
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestJ));
    JoinBoxes(boxes);  // the joined box may now overlap others
  }
}

}  // namespace

// An empty box is left out rather than merged, since its coordinates would stretch the result.
PixelBox PixelBox::Union(const PixelBox& other) const {
  if (Empty()) return other;
  if (other.Empty()) return *this;
  return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1),
          std::max(y1, other.y1)};
}

// Boxes that are apart give an inside-out result, which Empty() reports as empty; Overlaps depends
// on that. Boxes that only touch do not overlap.
PixelBox PixelBox::Intersect(const PixelBox& other) const {
  return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
          std::min(y1, other.y1)};
}

void ComputeFrameBoxes(const RenderFrame& frame, const TextBoxFunction& textBox, FrameBoxes& out) {
  out.opaque.clear();
  out.transparent.clear();
  out.overlay.clear();
  const glm::mat4 viewProjection = frame.camera.projection * frame.camera.view;
  for (const auto& draw : frame.opaque)
    out.opaque.push_back(MeshBox(draw, viewProjection, frame.size));
  for (const auto& item : frame.transparent) {
    if (const auto* s = item.Sprite()) {
      out.transparent.push_back(SpriteBox(*s, viewProjection, frame.size));
    } else {
      out.transparent.push_back(MeshBox(*item.Mesh(), viewProjection, frame.size));
    }
  }
  for (const auto& item : frame.overlay) {
    PixelBox box;
    if (const auto* q = item.Quad()) {
      box = QuadBox(*q);
    } else if (const auto* t = item.Text(); t && textBox) {
      // Without a text function the box stays empty, so changes to that text add no damage.
      box = textBox(*t);
    }
    if (item.clip) {
      const Rect& c = *item.clip;
      box = box.Intersect({c.x, c.y, c.x + c.width, c.y + c.height});
    }
    out.overlay.push_back(box);
  }
}

void FrameDamage(const RenderFrame& before, const FrameBoxes& beforeBoxes, const RenderFrame& after,
                 const FrameBoxes& afterBoxes, std::vector<PixelBox>& out) {
  out.clear();
  const PixelBox screen = Screen(after.size);
  // A new camera or light alters the pixels of draws that are themselves equal, so comparing draw
  // by draw would miss them.
  if (before.size != after.size || before.hasCamera != after.hasCamera ||
      !(before.camera == after.camera) || !(before.light == after.light)) {
    if (!screen.Empty()) out.push_back(screen);
    return;
  }
  AddChanges(before.opaque, beforeBoxes.opaque, after.opaque, afterBoxes.opaque, screen, out);
  AddChanges(before.transparent, beforeBoxes.transparent, after.transparent, afterBoxes.transparent,
             screen, out);
  AddChanges(before.overlay, beforeBoxes.overlay, after.overlay, afterBoxes.overlay, screen, out);
  JoinBoxes(out);
}

}  // namespace engine
