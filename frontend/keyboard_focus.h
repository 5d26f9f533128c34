#pragma once
// Keyboard use of a screen: Tab or the arrow keys move a visible focus ring between the
// controls that can be used (only the gate's while a gate is open), Return or Space
// presses the focused one (a switch flips), Escape runs the screen's close calls unless
// a gate is open (the gate closes itself). While an alert is open the keys are its own.
// The ring shows once a key has been used.

#include <vector>

#include "engine/input/pointer_handler.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui/ui_action.h"

namespace engine {
class RectTransform;
class Selectable;
}  // namespace engine

class KeyboardFocus : public engine::Component, public engine::KeyHandler {
 public:
  static constexpr float RING_PADDING = 12.0f;

  void OnKeyDown(const std::string& key) override;
  engine::Selectable* Focused() const { return focused.Get(); }
  // The controls the focus moves between, in hierarchy order.
  std::vector<engine::Selectable*> Candidates() const;

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  void Move(int step);
  void PressFocused();

  engine::Ref<engine::RectTransform> focusRing;
  std::vector<engine::UiCall> onEscape;
  engine::Ref<engine::Selectable> focused;
  bool used = false;
};
