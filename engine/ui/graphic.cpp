/*
 * Turns an object's local rectangle into screen pixels for drawing, and holds the fields and
 * colour product that graphics share.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/fields.h"
#include "engine/ui/rect_transform.h"

namespace engine {

UiPlacement UiPlacement::Of(const GameObject& object) {
  const Transform& t = object.GetTransform();
  const Rect local = RectTransform::LocalRectOf(object);
  const glm::vec3 scale = glm::abs(t.LossyScale());
  const glm::vec2 origin(t.Position());

  UiPlacement p;
  p.rect = {origin.x + local.x * scale.x, origin.y + local.y * scale.y, local.width * scale.x,
            local.height * scale.y};
  // The local origin is the pivot: x -30 with width 120 gives 0.25. An empty side has no fraction
  // and uses the middle.
  p.pivot = {local.width != 0.0f ? -local.x / local.width : 0.5f,
             local.height != 0.0f ? -local.y / local.height : 0.5f};
  float rotation = QuatToEuler(t.Rotation()).z;
  // Turns angles above 180 into the equal negative turn, so 350 becomes -10.
  if (rotation > 180.0f) rotation -= 360.0f;
  p.rotation = rotation;
  p.pixelScale = scale.y;
  return p;
}

void Graphic::Fields(FieldIO& io) {
  io("color", color);
  io("raycastTarget", RaycastTarget);
}

Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace engine
