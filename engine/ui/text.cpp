/*
 * Hands a text to the frame as an overlay item, with its size turned into pixels and its alignment
 * split into two axes. The shared copy that goes into the item is rebuilt only when the string
 * differs, so an unchanged text is not copied anew for each frame.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <array>

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace engine {

namespace {
const RegisterComponent<Text> REGISTER{"Text"};
}  // namespace

std::span<const std::string_view> EnumNames(TextAnchor) {
  static constexpr std::array<std::string_view, 9> NAMES = {
      "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
      "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
  return NAMES;
}

void Text::AddToFrame(RenderFrame& frame, const UiPlacement& placement,
                      const Color& drawColor) const {
  if (text.empty()) return;
  // A number from a scene file may lie outside the names.
  const size_t anchor = std::min<size_t>(static_cast<size_t>(Alignment), 8);
  // The anchors run row by row, three to a row, and the split below depends on that order:
  // MiddleRight is 5, so 5 % 3 = 2 is Right and 5 / 3 = 1 is Middle.
  static constexpr std::array<TextAlign, 3> HORIZONTAL = {TextAlign::Left, TextAlign::Center,
                                                          TextAlign::Right};
  static constexpr std::array<TextVerticalAlign, 3> VERTICAL = {
      TextVerticalAlign::Top, TextVerticalAlign::Middle, TextVerticalAlign::Bottom};
  OverlayText item;
  if (shown.str() != text) shown = SharedText(text);
  item.text = shown;
  item.font = Font;
  // A FontSize of 32 at a pixel scale of 1.5 gives 48.
  item.size = FontSize * placement.pixelScale;
  item.color = drawColor;
  item.rect = placement.rect;
  item.align = HORIZONTAL[anchor % 3];
  item.verticalAlign = VERTICAL[anchor / 3];
  item.wrap = Wrap;
  frame.AddText(item);
}

void Text::Fields(FieldIO& io) {
  Graphic::Fields(io);
  io("text", text);
  io("font", Font);
  io("fontSize", FontSize);
  io("alignment", Alignment);
  io("wrap", Wrap);
}

}  // namespace engine
