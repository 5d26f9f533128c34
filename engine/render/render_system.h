#pragma once
// Collects what the world's main camera sees into a RenderFrame: every enabled mesh and
// sprite renderer in an active object whose bounds meet the camera's view. Opaque meshes
// come in world order; blended meshes and sprites are ordered by sorting order and then
// far to near (ties keep world order). The overlay is left empty for the UI to fill.
//
// Frame loop:
//   engine::BuildRenderFrame(world, backend.DrawableSize(), frame);
//   ui.AddToFrame(frame);     // overlay items, in draw order
//   backend.Render(frame);

#include <glm/vec2.hpp>

#include "engine/render/render_frame.h"

namespace engine {

class World;

// Reuses the frame's lists. Also records the drawable size as the Screen size, so that
// cameras and screen points agree with what is drawn.
void BuildRenderFrame(const World& world, glm::ivec2 drawableSize, RenderFrame& frame);
RenderFrame BuildRenderFrame(const World& world, glm::ivec2 drawableSize);

// Puts the blended draws in draw order: ascending sorting order, then far to near, ties
// in the order they were added. For code that adds blended draws after BuildRenderFrame.
void SortBlendedDraws(RenderFrame& frame);

}  // namespace engine
