/*
 * Turns a click or a direct Press into code listeners first and scene calls second, and does
 * neither while the button is not interactable.
 */
#include "engine/ui/button.h"

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace engine {

namespace {
const RegisterComponent<Button> REGISTER{"Button"};
}  // namespace

void Button::Press() {
  if (!IsInteractable()) return;
  // Taken before raising, because onClickCalls is a member and dies with the button.
  const AliveToken self = GetAliveToken();
  OnClick.Raise();
  // A listener may have destroyed the button.
  if (IsAlive(self)) UiActions::Invoke(onClickCalls, *this);
}

void Button::OnPointerClick(const PointerEventData&) {
  Press();
}

void Button::Fields(FieldIO& io) {
  Selectable::Fields(io);
  io("onClick", onClickCalls);
}

}  // namespace engine
