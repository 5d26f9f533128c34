#pragma once
// The common part of everything the UI draws (images, raw images, texts): a colour, a
// tint that controls such as buttons put over it, and whether it catches the pointer.
// A graphic draws in its object's rectangle (see RectTransform) with
//   colour x tint, alpha also x the alpha of the canvas groups above it;
// fully transparent graphics add nothing to the frame but still catch the pointer.
//
// Scene fields: "color", "raycastTarget".

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/render/render_frame.h"

namespace engine {

// Where a UI object lies on the screen, in pixels.
struct UiPlacement {
  Rect rect;                // not rotated
  float rotation = 0.0f;    // degrees, counter-clockwise about the pivot
  glm::vec2 pivot{0.5f};    // fraction of rect
  float pixelScale = 1.0f;  // screen pixels per local unit (vertically)

  static UiPlacement Of(const GameObject& object);
};

class Graphic : public Component {
 public:
  bool RaycastTarget = true;

  const Color& GetColor() const { return color; }
  void SetColor(const Color& value) { color = value; }
  float GetAlpha() const { return color.a; }
  // Replaces the alpha and keeps red, green and blue.
  void SetAlpha(float alpha) { color.a = alpha; }

  const Color& Tint() const { return tint; }
  void SetTint(const Color& value) { tint = value; }

  // Adds what it draws; `drawColor` already holds the tint and the groups' alpha.
  virtual void AddToFrame(RenderFrame& frame, const UiPlacement& placement,
                          const Color& drawColor) const = 0;

  void Fields(FieldIO& io) override;

 protected:
  Color color = Color::White();

 private:
  Color tint = Color::White();
};

// The product of two colours, channel by channel.
Color Multiply(const Color& a, const Color& b);

}  // namespace engine
