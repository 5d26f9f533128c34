#pragma once
// Keyboard use of a screen: Tab or the arrow keys move a visible focus ring between the
// controls that can be used, Return or Space presses the focused one (a switch flips).
// While a modal is open (a gate, the trailer, a modal panel; the topmost when several
// are) only its own controls can be focused or pressed. Escape closes the topmost modal
// (a gate closes itself), else runs the screen's close calls. While an alert is open
// the keys are its own. The ring shows after a key and hides at the next pointer press.
// With startFocus set, the first Return or Space presses that control at once.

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
  // The object of the topmost open modal under this screen, or null.
  engine::GameObject* TopModal() const;
  bool RingShown() const { return used; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  void Move(int step);
  void PressFocused();

  engine::Ref<engine::RectTransform> focusRing;
  engine::Ref<engine::Selectable> startFocus;
  std::vector<engine::UiCall> onEscape;
  engine::Ref<engine::Selectable> focused;
  bool used = false;
};
