/*
 * Passes the pointer events an object hears through Fire, which raises the code event and then
 * runs the scene's calls for that entry.
 */
#include "engine/ui/event_trigger.h"

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace engine {

namespace {
const RegisterComponent<EventTrigger> REGISTER{"EventTrigger"};
}  // namespace

void EventTrigger::Fire(Event<const PointerEventData&>& event, const std::vector<UiCall>& calls,
                        const PointerEventData& data) {
  // A listener may destroy the trigger, and calls refers to one of its members, so the list is
  // read only if the trigger is still alive.
  const AliveToken self = GetAliveToken();
  event.Raise(data);
  if (IsAlive(self)) UiActions::Invoke(calls, *this);
}

void EventTrigger::OnPointerDown(const PointerEventData& data) {
  Fire(PointerDown, pointerDownCalls, data);
}

void EventTrigger::OnPointerUp(const PointerEventData& data) {
  Fire(PointerUp, pointerUpCalls, data);
}

void EventTrigger::OnPointerClick(const PointerEventData& data) {
  Fire(PointerClick, pointerClickCalls, data);
}

void EventTrigger::Fields(FieldIO& io) {
  io("pointerDown", pointerDownCalls);
  io("pointerUp", pointerUpCalls);
  io("pointerClick", pointerClickCalls);
}

}  // namespace engine
