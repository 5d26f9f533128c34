#pragma once
// A text in the UI, laid out by the renderer inside its object's rectangle.
// FontSize is in canvas units, so it scales with the canvas and the object.
//
// Scene fields: "text", "font" ("" for the default font), "fontSize", "alignment"
// ("UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
// "LowerLeft", "LowerCenter", "LowerRight"), "wrap", and the graphic fields.

#include <span>
#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
std::span<const std::string_view> EnumNames(TextAnchor);

class Text : public Graphic {
 public:
  Text() { color = Color::Black(); }

  std::string Font;
  float FontSize = 32.0f;
  TextAnchor Alignment = TextAnchor::UpperLeft;
  // Breaks lines at the rectangle's width.
  bool Wrap = true;

  const std::string& GetText() const { return text; }
  void SetText(std::string value) { text = std::move(value); }

  void AddToFrame(RenderFrame& frame, const UiPlacement& placement,
                  const Color& drawColor) const override;
  void Fields(FieldIO& io) override;

 private:
  std::string text;
  mutable SharedText shown;  // the text as frames carry it, remade when the text changes
};

}  // namespace engine
