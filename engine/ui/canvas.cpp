/*
 * Fits a UI hierarchy to the screen. Layout derives a scale from the screen size, puts the
 * canvas's transform at the screen centre with that scale, and then walks down the children,
 * handing each one its parent's rectangle. ScaleFor and RectFor change nothing, so other code can
 * ask for the canvas size before any layout has run.
 */
#include "engine/ui/canvas.h"

#include <array>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
const RegisterComponent<Canvas> REGISTER{"Canvas"};

void LayoutChildren(Transform& transform, const Rect& rect) {
  for (Transform* child : transform.Children()) {
    GameObject& go = child->GetGameObject();
    auto* rt = go.GetComponent<RectTransform>();
    // An object without a RectTransform still passes a rectangle on, so its children are laid out
    // too.
    const Rect childRect = rt ? rt->Layout(rect) : RectTransform::LocalRectOf(go);
    LayoutChildren(*child, childRect);
  }
}
}  // namespace

// The position in the array is the only link to a mode, so the names must keep the order of the
// enumerators.
std::span<const std::string_view> EnumNames(CanvasScaleMode) {
  static constexpr std::array<std::string_view, 2> NAMES = {"ConstantPixelSize",
                                                            "ScaleWithScreenSize"};
  return NAMES;
}

float Canvas::ScaleFor(glm::ivec2 screenSize) const {
  if (ScaleMode == CanvasScaleMode::ConstantPixelSize) {
    return ScaleFactor > 0.0f ? ScaleFactor : 1.0f;
  }
  // A size of zero or less has no usable logarithm; returning 1 also keeps the division in RectFor
  // valid.
  if (screenSize.x <= 0 || screenSize.y <= 0 || ReferenceResolution.x <= 0.0f ||
      ReferenceResolution.y <= 0.0f) {
    return 1.0f;
  }
  const float byWidth = std::log2(static_cast<float>(screenSize.x) / ReferenceResolution.x);
  const float byHeight = std::log2(static_cast<float>(screenSize.y) / ReferenceResolution.y);
  const float match = std::clamp(MatchWidthOrHeight, 0.0f, 1.0f);
  // With a reference of 1280 x 720 and a match of 0.5, a 2560 x 720 screen gives logs 1 and 0, so
  // the scale is 2 to the power 0.5, about 1.41.
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

Rect Canvas::RectFor(glm::ivec2 screenSize) const {
  const glm::vec2 size = glm::vec2(screenSize) / ScaleFor(screenSize);
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

bool Canvas::IsRoot() const {
  for (Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
    if (t->GetGameObject().GetComponent<Canvas>()) return false;
  }
  return true;
}

void Canvas::Layout(glm::ivec2 screenSize) {
  Transform& t = GetTransform();
  const float scale = ScaleFor(screenSize);
  const glm::vec3 centre(glm::vec2(screenSize) * 0.5f, 0.0f);
  // Only touch the transform when something changed, so that its version (which
  // caches watch) stays put from frame to frame.
  if (t.Position() != centre) t.SetPosition(centre);
  if (t.Rotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) t.SetRotation({1.0f, 0.0f, 0.0f, 0.0f});
  glm::vec3 parentScale(1.0f);
  if (Transform* parent = t.Parent()) parentScale = parent->LossyScale();
  // Divides the parent's scale out: under a parent scaled by 2, a wanted 1.5 becomes a local 0.75.
  // The small floor avoids dividing by zero.
  const glm::vec3 localScale = glm::vec3(scale) / glm::max(glm::abs(parentScale), glm::vec3(1e-6f));
  if (t.LocalScale() != localScale) t.SetLocalScale(localScale);

  const Rect rect = RectFor(screenSize);
  if (auto* rt = GetGameObject().GetComponent<RectTransform>()) {
    // The canvas's own rectangle is the screen, whatever its fields say.
    rt->AnchorMin = rt->AnchorMax = rt->Pivot = glm::vec2(0.5f);
    rt->SizeDelta = {rect.width, rect.height};
    rt->localRect = rect;
  }
  LayoutChildren(t, rect);
}

void Canvas::Fields(FieldIO& io) {
  io("sortingOrder", SortingOrder);
  io("scaleMode", ScaleMode);
  io("scaleFactor", ScaleFactor);
  io("referenceResolution", ReferenceResolution);
  io("matchWidthOrHeight", MatchWidthOrHeight);
}

}  // namespace engine
