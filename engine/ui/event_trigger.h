#pragma once
// Pointer events of an object as events: PointerDown, PointerUp and PointerClick are
// raised when the object (or a child that passes the pointer up, see
// engine/input/pointer_handler.h) hears them, then the scene's calls for that entry run
// ("pointerDown", "pointerUp", "pointerClick", see ui_action.h). A disabled trigger
// hears nothing.
//
// Scene fields: "pointerDown", "pointerUp", "pointerClick".

#include <vector>

#include "engine/event.h"
#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ui/ui_action.h"

namespace engine {

class EventTrigger : public Component, public PointerHandler {
 public:
  Event<const PointerEventData&> PointerDown;
  Event<const PointerEventData&> PointerUp;
  Event<const PointerEventData&> PointerClick;

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnPointerClick(const PointerEventData& data) override;

  void Fields(FieldIO& io) override;

 private:
  void Fire(Event<const PointerEventData&>& event, const std::vector<UiCall>& calls,
            const PointerEventData& data);

  std::vector<UiCall> pointerDownCalls;
  std::vector<UiCall> pointerUpCalls;
  std::vector<UiCall> pointerClickCalls;
};

}  // namespace engine
