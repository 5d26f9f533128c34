/*
 * Turns anchors, pivot and size into a local position and rectangle, and answers screen queries
 * through the object's world matrix. Layout remembers the position it wrote and the anchor
 * reference it used; a transform that later differs from that position counts as moved from
 * outside, and the move is read back as a new anchored position. Queries use the stored rectangle,
 * so a change of anchors or size shows in them only after the next layout.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace engine {

namespace {
const RegisterComponent<RectTransform> REGISTER{"RectTransform"};

// Below this a rectangle's scale on the screen counts as nothing.
constexpr float MIN_SCREEN_AREA = 1e-8f;
}  // namespace

glm::vec2 RectTransform::AnchoredPosition() const {
  // Before the first layout there is no reference point to measure a move from, so the stored
  // offset stands.
  if (!placed) return anchoredPosition;
  const glm::vec2 local(GetTransform().LocalPosition());
  // With reference (50, 20) and a last placement at (60, 20), a transform moved to (75, 20) gives
  // (25, 0).
  if (local != lastPlaced) return local - lastAnchorReference;
  return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(glm::vec2 value) {
  anchoredPosition = value;
  if (!placed) return;
  // Move at once so that the transform agrees before the next layout.
  Transform& t = GetTransform();
  // Recorded along with the move, or the next layout would take this position for an outside one.
  lastPlaced = lastAnchorReference + value;
  t.SetLocalPosition({lastPlaced, t.LocalPosition().z});
}

const Rect& RectTransform::Layout(const Rect& parent) {
  const glm::vec2 parentMin(parent.x, parent.y);
  const glm::vec2 parentSize(parent.width, parent.height);
  const glm::vec2 a0 = parentMin + AnchorMin * parentSize;
  const glm::vec2 a1 = parentMin + AnchorMax * parentSize;
  // In a parent 800 wide, anchors 0.25 and 0.75 span 400, and a SizeDelta of -20 leaves 380.
  const glm::vec2 size = (a1 - a0) + SizeDelta;
  const glm::vec2 reference = a0 + (a1 - a0) * Pivot;

  Transform& t = GetTransform();
  const glm::vec3 local = t.LocalPosition();
  // Must run before lastAnchorReference is replaced: measured from the new reference, a resize of
  // the parent would leak into the offset.
  if (placed && glm::vec2(local) != lastPlaced) {
    anchoredPosition = glm::vec2(local) - lastAnchorReference;
  }
  const glm::vec2 target = reference + anchoredPosition;
  if (glm::vec2(local) != target) t.SetLocalPosition({target, local.z});
  lastAnchorReference = reference;
  lastPlaced = target;
  placed = true;

  // A 100 x 40 rectangle with pivot (0, 0.5) starts at (0, -20).
  localRect = {-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y};
  return localRect;
}

Rect RectTransform::LocalRectOf(const GameObject& object) {
  if (auto* rect = object.GetComponent<RectTransform>()) return rect->LocalRect();
  return {-DEFAULT_SIZE * 0.5f, -DEFAULT_SIZE * 0.5f, DEFAULT_SIZE, DEFAULT_SIZE};
}

Rect RectTransform::ScreenRectOf(const GameObject& object) {
  const Rect r = LocalRectOf(object);
  const glm::mat4& m = object.GetTransform().LocalToWorld();
  // Starts inside out so that the first corner sets both bounds. A rotated rectangle gets its
  // enclosing box: a 100 x 100 square turned by 45 degrees gives about 141 x 141.
  glm::vec2 lo(INFINITY);
  glm::vec2 hi(-INFINITY);
  for (glm::vec2 corner :
       {glm::vec2(r.x, r.y), glm::vec2(r.x + r.width, r.y), glm::vec2(r.x, r.y + r.height),
        glm::vec2(r.x + r.width, r.y + r.height)}) {
    const glm::vec2 p(m * glm::vec4(corner, 0.0f, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

glm::vec2 RectTransform::ScreenCentreOf(const GameObject& object) {
  const Rect r = LocalRectOf(object);
  const glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  return glm::vec2(object.GetTransform().LocalToWorld() * glm::vec4(centre, 0.0f, 1.0f));
}

bool RectTransform::ContainsScreenPoint(const GameObject& object, glm::vec2 point) {
  const glm::mat4& m = object.GetTransform().LocalToWorld();
  // The rectangle lies in the object's local xy plane; map the point back into it
  // through the 2 x 2 part of the matrix.
  const glm::mat2 xy{glm::vec2(m[0]), glm::vec2(m[1])};
  // The determinant is the factor by which area scales; near zero the matrix has no usable
  // inverse.
  const float det = glm::determinant(xy);
  if (std::abs(det) < MIN_SCREEN_AREA) return false;
  const glm::vec2 local = glm::inverse(xy) * (point - glm::vec2(m[3]));
  return LocalRectOf(object).Contains(local);
}

void RectTransform::Fields(FieldIO& io) {
  io("anchorMin", AnchorMin);
  io("anchorMax", AnchorMax);
  io("pivot", Pivot);
  io("sizeDelta", SizeDelta);
  // Writing stores the offset with any outside move included; reading fills the field, which the
  // next layout applies.
  if (io.Writing()) {
    const glm::vec2 current = AnchoredPosition();
    io("anchoredPosition", current);
  } else {
    io("anchoredPosition", anchoredPosition);
  }
}

void RectTransform::State(FieldIO& io) {
  io("rect", glm::vec4(localRect.x, localRect.y, localRect.width, localRect.height));
  const Rect screen = ScreenRectOf(GetGameObject());
  io("screenRect", glm::vec4(screen.x, screen.y, screen.width, screen.height));
}

}  // namespace engine
