/*
 * Locks a control on its first interaction and unlocks it with a delayed call. The isInteractive
 * flag turns away events during the lock, and Toggle passes the same value to the button and the
 * event trigger, whichever of them is present.
 */
#include "common/single_click.h"

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/ui_action.h"

namespace Quillon {

namespace {
const engine::RegisterComponent<SingleClick> REGISTER{"SingleClick", "Quillon.SingleClick"};
const engine::RegisterUiAction<SingleClick> ON_INTERACTION{"SingleClick", "OnInteraction",
                                                           &SingleClick::OnInteraction};
}  // namespace

void SingleClick::Fields(engine::FieldIO& io) { io("delayEnable", delayEnable); }

void SingleClick::State(engine::FieldIO& io) { io("isInteractive", isInteractive); }

void SingleClick::OnCreate() {
  isInteractive = true;
  button = GetGameObject().GetComponent<engine::Button>();
  eventTrigger = GetGameObject().GetComponent<engine::EventTrigger>();
}

void SingleClick::OnInteraction() {
  // Without this return, an event during the lock would schedule a second unlock.
  if (!isInteractive) return;
  Toggle(false);
  Invoke(delayEnable, [this] { EnableInteraction(); });
}

void SingleClick::Toggle(bool value) {
  isInteractive = value;
  if (auto* b = button.Get()) b->SetInteractable(value);
  if (auto* t = eventTrigger.Get()) t->SetEnabled(value);
}

// The pending unlock captures this object, so it is cancelled before the object goes.
void SingleClick::OnDestroy() { CancelInvokes(); }

}  // namespace Quillon
