#pragma once
// Which part of the screen a frame changes against the one drawn before it, so a
// renderer that keeps its last picture redraws only that part. Each draw of a frame gets
// the box of drawable pixels it may touch; the damage is the union of the boxes of the
// draws that differ (where they were and where they are now). Anything that moves the
// whole picture (size, camera, light, clearing) damages all of it.

#include <functional>
#include <vector>

#include "engine/render/render_frame.h"

namespace engine {

// A box of drawable pixels, origin bottom-left; empty when x1 <= x0 or y1 <= y0.
struct PixelBox {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;

  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  float Area() const { return Empty() ? 0.0f : (x1 - x0) * (y1 - y0); }
  PixelBox Union(const PixelBox& other) const;
  PixelBox Intersect(const PixelBox& other) const;
  bool Overlaps(const PixelBox& other) const { return !Intersect(other).Empty(); }

  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The boxes of one frame's draws: opaque meshes, then blended draws, then overlay items,
// in the frame's order. A draw that cannot be placed (partly behind the camera) covers
// the whole screen.
struct FrameBoxes {
  std::vector<PixelBox> opaque;
  std::vector<PixelBox> transparent;
  std::vector<PixelBox> overlay;
};

// Where a text item's glyphs land; the renderer knows its fonts.
using TextBoxFunction = std::function<PixelBox(const OverlayText&)>;

void ComputeFrameBoxes(const RenderFrame& frame, const TextBoxFunction& textBox, FrameBoxes& out);

// The boxes to redraw to turn `before` (with its boxes) into `after`: none when nothing
// changed, the whole screen when the picture as a whole changed. Each changed draw's box
// is grown by a pixel on each side (filtering reaches a little past a draw's edge) and
// kept on the screen; boxes that overlap are joined, and the closest ones are joined
// until at most MAX_DAMAGE_BOXES remain, so things changing far apart (two characters at
// either side of the screen) do not redraw everything between them.
inline constexpr size_t MAX_DAMAGE_BOXES = 4;
void FrameDamage(const RenderFrame& before, const FrameBoxes& beforeBoxes, const RenderFrame& after,
                 const FrameBoxes& afterBoxes, std::vector<PixelBox>& out);

}  // namespace engine
