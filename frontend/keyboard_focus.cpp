/*
 * Turns key presses into a focus over the controls that are active and interactable at that
 * moment. The candidate list is rebuilt for each move or press, so a gate opening or a control
 * being disabled counts at once. Key handling changes only focused and used; the late update reads
 * both and places the ring.
 */
#include "frontend/keyboard_focus.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/ui/alert_dialog.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/world.h"
#include "frontend/parent_gate.h"

namespace {
const engine::RegisterComponent<KeyboardFocus> REGISTER{"KeyboardFocus"};

// Visits a parent before its children. An inactive object ends the walk for its whole subtree,
// while a control that is not interactable is left out but its children are still visited.
void Collect(const engine::GameObject& go, std::vector<engine::Selectable*>& out) {
  if (!go.ActiveInHierarchy()) return;
  for (auto* s : go.GetComponents<engine::Selectable>()) {
    if (s->IsInteractable()) out.push_back(s);
  }
  for (auto* child : go.GetTransform().Children()) Collect(child->GetGameObject(), out);
}

const ParentGate* OpenGate(const engine::World& world) {
  for (ParentGate* gate : world.FindObjectsOfType<ParentGate>()) {
    if (gate->GetGameObject().ActiveInHierarchy()) return gate;
  }
  return nullptr;
}
}  // namespace

void KeyboardFocus::Fields(engine::FieldIO& io) {
  io("focusRing", focusRing);
  io("onEscape", onEscape);
}

void KeyboardFocus::State(engine::FieldIO& io) {
  const engine::Selectable* s = focused.Get();
  io("focused", s ? s->GetTransform().Path() : std::string());
}

void KeyboardFocus::OnCreate() {
  if (engine::RectTransform* ring = focusRing.Get()) ring->GetGameObject().SetActive(false);
}

std::vector<engine::Selectable*> KeyboardFocus::Candidates() const {
  std::vector<engine::Selectable*> out;
  const ParentGate* gate = OpenGate(GetWorld());
  Collect(gate ? gate->GetGameObject() : GetGameObject(), out);
  return out;
}

void KeyboardFocus::OnKeyDown(const std::string& key) {
  // An open alert answers the keys itself; nothing behind it moves or is pressed.
  if (engine::AlertDialog::Top()) return;
  if (key == "Tab" || key == "Right" || key == "Down") {
    Move(1);
  } else if (key == "Left" || key == "Up") {
    Move(-1);
  } else if (key == "Return" || key == "Space") {
    PressFocused();
  } else if (key == "Escape") {
    // A gate, even one closing this frame, has the key to itself.
    if (!GetWorld().FindObjectsOfType<ParentGate>(true).empty()) return;
    engine::UiActions::Invoke(onEscape, *this);
  }
}

void KeyboardFocus::Move(int step) {
  const auto candidates = Candidates();
  used = true;
  if (candidates.empty()) {
    focused.Reset();
    return;
  }
  const auto it = std::find(candidates.begin(), candidates.end(), focused.Get());
  const int count = static_cast<int>(candidates.size());
  // A focus outside the list starts at the first control going forward and at the last going back.
  // Adding count keeps the remainder from going negative: with 4 controls, back from 0 gives (0 -
  // 1 + 4) % 4 = 3.
  int index = it == candidates.end()
                  ? (step > 0 ? 0 : count - 1)
                  : (static_cast<int>(it - candidates.begin()) + step + count) % count;
  focused = candidates[static_cast<size_t>(index)];
}

void KeyboardFocus::PressFocused() {
  engine::Selectable* s = focused.Get();
  const auto candidates = Candidates();
  // The focus may have been hidden, disabled or left behind a gate since it was set. Such a press
  // only focuses the first control, and only if no move came before.
  if (!s || std::find(candidates.begin(), candidates.end(), s) == candidates.end()) {
    if (!used) Move(1);
    return;
  }
  if (auto* button = dynamic_cast<engine::Button*>(s)) {
    button->Press();
  } else if (auto* slider = dynamic_cast<engine::Slider*>(s)) {
    // Any value below the maximum jumps to the maximum, so a 0 to 1 switch goes 0, 1, 0.
    const bool atMax = slider->Value() >= slider->MaxValue();
    slider->SetValue(atMax ? slider->MinValue() : slider->MaxValue());
  }
}

void KeyboardFocus::OnLateUpdate() {
  engine::RectTransform* ring = focusRing.Get();
  if (!ring) return;
  engine::Selectable* s = focused.Get();
  const bool show = used && s && s->IsInteractable();
  engine::GameObject& ringObject = ring->GetGameObject();
  if (ringObject.ActiveSelf() != show) ringObject.SetActive(show);
  if (!show) return;
  const engine::Rect target = engine::RectTransform::ScreenRectOf(s->GetGameObject());
  // Converts screen pixels to the ring's units: at scale 2 a control 200 pixels wide gives 200 / 2
  // + 24 = 124. The floor prevents a division by zero.
  const float scale = std::max(engine::UiPlacement::Of(ringObject).pixelScale, 1e-3f);
  ring->SizeDelta = {target.width / scale + 2 * RING_PADDING,
                     target.height / scale + 2 * RING_PADDING};
  ring->GetTransform().SetPosition(
      {target.x + target.width * 0.5f, target.y + target.height * 0.5f, 0.0f});
  ring->GetTransform().SetAsLastSibling();
}
