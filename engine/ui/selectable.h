#pragma once
// The common part of UI controls that react to the pointer (buttons, sliders): whether
// they are interactable, and the tints they put over their target graphic (by default
// the graphic on their own object) for the normal, pressed and disabled states.
// A control is interactable when its Interactable flag is set, it is enabled in an
// active object and no canvas group above it turns interaction off. A control that is
// not interactable still catches the pointer (nothing beneath it reacts) but ignores it.
//
// Scene fields: "interactable", "transition" ("None", "ColorTint"), "targetGraphic",
// "normalColor", "pressedColor", "disabledColor".

#include <span>
#include <string_view>

#include "engine/color.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class SelectableTransition { None, ColorTint };
std::span<const std::string_view> EnumNames(SelectableTransition);

class Selectable : public Component, public PointerHandler {
 public:
  bool Interactable = true;
  SelectableTransition Transition = SelectableTransition::ColorTint;
  Ref<Graphic> TargetGraphic;
  Color NormalColor = Color::White();
  Color PressedColor = Color::Bytes(200, 200, 200);
  Color DisabledColor = Color::Bytes(200, 200, 200, 128);

  bool IsInteractable() const;
  void SetInteractable(bool value) { Interactable = value; }
  // Held down by the pointer right now.
  bool IsPressed() const { return pressed; }

  // Puts the tint of the current state on the target graphic (the UI does this before
  // every frame is drawn).
  void ApplyTint();

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  bool pressed = false;
};

}  // namespace engine
