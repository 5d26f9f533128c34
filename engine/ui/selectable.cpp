/*
 * Tracks whether the pointer holds a control and turns that, with its interactability, into a tint
 * on the target graphic. Pointer events only change a flag; the colour follows when ApplyTint next
 * runs. Interactability is worked out on each call, not stored.
 */
#include "engine/ui/selectable.h"

#include <array>

#include "engine/fields.h"
#include "engine/ui/canvas_group.h"

namespace engine {

std::span<const std::string_view> EnumNames(SelectableTransition) {
  static constexpr std::array<std::string_view, 2> NAMES = {"None", "ColorTint"};
  return NAMES;
}

bool Selectable::IsInteractable() const {
  return Interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetGameObject());
}

void Selectable::OnCreate() {
  if (!TargetGraphic) TargetGraphic = GetGameObject().GetComponent<Graphic>();
}

// A press must not outlast the disable, or the control would come back looking held.
void Selectable::OnDisable() {
  pressed = false;
  if (Graphic* g = TargetGraphic.Get()) g->SetTint(Color::White());
}

void Selectable::ApplyTint() {
  // The graphic may have been added after the control.
  if (!TargetGraphic) TargetGraphic = GetGameObject().GetComponent<Graphic>();
  Graphic* g = TargetGraphic.Get();
  if (!g || Transition != SelectableTransition::ColorTint) return;
  // Disabled wins over pressed: a control turned off while held shows DisabledColor at once.
  if (!IsInteractable()) {
    g->SetTint(DisabledColor);
  } else {
    g->SetTint(pressed ? PressedColor : NormalColor);
  }
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (IsInteractable()) pressed = true;
}

void Selectable::OnPointerUp(const PointerEventData&) {
  // Not tied to interactability, so a press still ends on a control turned off meanwhile.
  pressed = false;
}

void Selectable::Fields(FieldIO& io) {
  io("interactable", Interactable);
  io("transition", Transition);
  io("targetGraphic", TargetGraphic);
  io("normalColor", NormalColor);
  io("pressedColor", PressedColor);
  io("disabledColor", DisabledColor);
}

void Selectable::State(FieldIO& io) {
  io("pressed", pressed);
  io("isInteractable", IsInteractable());
}

}  // namespace engine
