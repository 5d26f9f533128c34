#pragma once
// A screen-space canvas: the root of a UI hierarchy, drawn over the world. Canvases
// draw in ascending sorting order (ties: the order they were created), each one's
// objects in hierarchy order, parents before children; the topmost UI gets the pointer
// first.
//
// The canvas covers the whole screen. With ScaleWithScreenSize its children are laid
// out in units of the reference resolution: the scale follows the screen's width
// (MatchWidthOrHeight 0), its height (1) or a blend of the two in between (blended on a
// log scale, so that halving one side and doubling the other cancels out at 0.5). With
// ConstantPixelSize one unit is ScaleFactor pixels.
//
// Only root canvases (no canvas above them) lay out and draw; a canvas below another
// one is a plain part of its parent's hierarchy.
//
// Scene fields: "sortingOrder", "scaleMode" ("ConstantPixelSize", "ScaleWithScreenSize"),
// "scaleFactor", "referenceResolution", "matchWidthOrHeight".

#include <glm/glm.hpp>
#include <span>
#include <string_view>

#include "engine/object.h"
#include "engine/render/render_frame.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
std::span<const std::string_view> EnumNames(CanvasScaleMode);

class Canvas : public Component {
 public:
  int SortingOrder = 0;
  CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  float ScaleFactor = 1.0f;
  glm::vec2 ReferenceResolution{1280.0f, 720.0f};
  float MatchWidthOrHeight = 0.0f;

  // Screen pixels per canvas unit for a screen of that size.
  float ScaleFor(glm::ivec2 screenSize) const;
  // The canvas's rectangle in its own units, centred on its origin (the screen centre).
  Rect RectFor(glm::ivec2 screenSize) const;
  // No canvas above this one.
  bool IsRoot() const;

  // Places the canvas's transform over the screen and lays out its hierarchy.
  void Layout(glm::ivec2 screenSize);

  void Fields(FieldIO& io) override;
};

}  // namespace engine
