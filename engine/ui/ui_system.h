#pragma once
// Runs the UI of a world: lays out the canvases for the screen, draws them into the
// frame's overlay and finds the graphic under a screen point.
//
// Frame loop (after the world's own draws):
//   engine::BuildRenderFrame(world, backend.DrawableSize(), frame);
//   engine::BuildUiOverlay(world, frame);
//   backend.Render(frame);
// Input lays the UI out again before it looks under the pointer, so taps meet what
// is on the screen now.

#include <glm/glm.hpp>
#include <vector>

#include "engine/render/render_frame.h"

namespace engine {

class Canvas;
class Graphic;
class World;

// Lays out every root canvas for a screen of that size (default: the Screen's size).
void LayoutUi(const World& world, glm::ivec2 screenSize);
void LayoutUi(const World& world);

// Lays out for the frame's size, tints the controls and appends the overlay items.
void BuildUiOverlay(const World& world, RenderFrame& frame);

// The topmost graphic at the screen point that catches the pointer (raycast target,
// no canvas group above it letting the pointer through), or null. Uses the last layout.
Graphic* RaycastUi(const World& world, glm::vec2 screenPoint);

}  // namespace engine
