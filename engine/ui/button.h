#pragma once
// A button: a click (the pointer down and up again over it) while it is interactable
// raises OnClick, then runs the calls set in the scene ("onClick", see ui_action.h).
// OnClick.Clear() removes every listener added in code at once; the scene's calls stay.
//
// Scene fields: "onClick", and the selectable fields.

#include <vector>

#include "engine/event.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_action.h"

namespace engine {

class Button : public Selectable {
 public:
  Event<> OnClick;

  // What a click does, for code that presses the button itself.
  void Press();

  void OnPointerClick(const PointerEventData& data) override;
  void Fields(FieldIO& io) override;

 private:
  std::vector<UiCall> onClickCalls;
};

}  // namespace engine
