/*
 * Turns key presses into focus moves and presses, and draws a ring around the focused control.
 * Each key works on a freshly collected list of usable controls, taken from the topmost open modal
 * or else from the whole screen, so nothing has to be told when controls appear or vanish. Two
 * pieces of state link the steps: the focused control and the used flag, which says whether the
 * keyboard is currently in charge. Key handling sets them, a pointer press clears the flag, and
 * the late update places the ring from both.
 */
#include "frontend/keyboard_focus.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/input/input.h"
#include "engine/ui/alert_dialog.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/world.h"
#include "frontend/modal_panel.h"
#include "frontend/parent_gate.h"
#include "frontend/video_trailer.h"

namespace {
const engine::RegisterComponent<KeyboardFocus> REGISTER{"KeyboardFocus"};

// Parents come before their children and an inactive object ends its whole branch, which gives the
// hierarchy order that Tab follows.
void Collect(const engine::GameObject& go, std::vector<engine::Selectable*>& out) {
  if (!go.ActiveInHierarchy()) return;
  for (auto* s : go.GetComponents<engine::Selectable>()) {
    if (s->IsInteractable()) out.push_back(s);
  }
  for (auto* child : go.GetTransform().Children()) Collect(child->GetGameObject(), out);
}

bool IsOpenModal(const engine::GameObject& go) {
  // A closed gate still exists until its destroy is carried out; skipping it gives the focus back
  // to the screen at once.
  if (go.IsPendingDestroy()) return false;
  return go.GetComponent<ParentGate>() || go.GetComponent<VideoTrailer>() ||
         go.GetComponent<ModalPanel>();
}

// The last open modal in drawing order (later siblings draw on top).
void FindTopModal(engine::GameObject& go, engine::GameObject*& top) {
  if (!go.ActiveInHierarchy()) return;
  // The walk overwrites earlier finds, so a modal nested in another, or a later sibling, wins.
  if (IsOpenModal(go)) top = &go;
  for (auto* child : go.GetTransform().Children()) FindTopModal(child->GetGameObject(), top);
}

// A gate that is open, or closing this frame: it answers Escape itself.
bool GateOpen(const engine::World& world) {
  // The search covers the world, not just this screen, and does not skip a gate that is pending
  // destroy. Otherwise the Escape that closed the gate could also close the screen behind it.
  for (ParentGate* gate : world.FindObjectsOfType<ParentGate>(true)) {
    if (gate->GetGameObject().ActiveInHierarchy()) return true;
  }
  return false;
}
}  // namespace

void KeyboardFocus::Fields(engine::FieldIO& io) {
  io("focusRing", focusRing);
  io("startFocus", startFocus);
  io("onEscape", onEscape);
}

void KeyboardFocus::State(engine::FieldIO& io) {
  const engine::Selectable* s = focused.Get();
  io("focused", s ? s->GetTransform().Path() : std::string());
}

void KeyboardFocus::OnCreate() {
  if (engine::RectTransform* ring = focusRing.Get()) ring->GetGameObject().SetActive(false);
}

engine::GameObject* KeyboardFocus::TopModal() const {
  engine::GameObject* top = nullptr;
  // The walk changes nothing; the cast is needed because the object found is handed out as
  // non-const.
  FindTopModal(const_cast<engine::GameObject&>(GetGameObject()), top);
  return top;
}

std::vector<engine::Selectable*> KeyboardFocus::Candidates() const {
  std::vector<engine::Selectable*> out;
  engine::GameObject* modal = TopModal();
  Collect(modal ? *modal : GetGameObject(), out);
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
    if (GateOpen(GetWorld())) return;
    if (engine::GameObject* modal = TopModal()) {
      if (auto* trailer = modal->GetComponent<VideoTrailer>()) trailer->OnClick_Close();
      if (auto* panel = modal->GetComponent<ModalPanel>()) panel->Close();
      return;
    }
    engine::UiActions::Invoke(onEscape, *this);
  }
}

// Steps through the candidates and wraps at both ends. It also marks the keyboard as in use, even
// when there is nothing to focus.
void KeyboardFocus::Move(int step) {
  const auto candidates = Candidates();
  used = true;
  if (candidates.empty()) {
    focused.Reset();
    return;
  }
  const auto it = std::find(candidates.begin(), candidates.end(), focused.Get());
  const int count = static_cast<int>(candidates.size());
  // With three candidates, going back from the first gives (0 - 1 + 3) % 3 = 2, the last. If the
  // focused control is no longer a candidate, a forward step starts at the first and a backward
  // step at the last.
  int index = it == candidates.end()
                  ? (step > 0 ? 0 : count - 1)
                  : (static_cast<int>(it - candidates.begin()) + step + count) % count;
  focused = candidates[static_cast<size_t>(index)];
}

void KeyboardFocus::PressFocused() {
  // Collected anew, so a control that was disabled, hidden or covered by a modal since it got the
  // focus is not pressed.
  const auto candidates = Candidates();
  auto isCandidate = [&candidates](const engine::Selectable* s) {
    return s && std::find(candidates.begin(), candidates.end(), s) != candidates.end();
  };
  engine::Selectable* s = focused.Get();
  if (!used) {
    engine::Selectable* start = startFocus.Get();
    // The start control gives way to another usable control that already holds the focus.
    if (isCandidate(start) && (!isCandidate(s) || s == start)) {
      // One press of a single switch plays: the start control is pressed at once.
      focused = start;
      used = true;
      s = start;
    } else {
      // The first key after the pointer only shows where the focus is.
      if (isCandidate(s)) {
        used = true;
      } else {
        Move(1);
      }
      return;
    }
  }
  if (!isCandidate(s)) {
    Move(1);
    return;
  }
  if (auto* button = dynamic_cast<engine::Button*>(s)) {
    button->Press();
  } else if (auto* slider = dynamic_cast<engine::Slider*>(s)) {
    // A slider is used as a switch: with a range of 0 to 1, a value of 0.4 goes to 1, and the next
    // press takes it to 0.
    const bool atMax = slider->Value() >= slider->MaxValue();
    slider->SetValue(atMax ? slider->MinValue() : slider->MaxValue());
  }
}

// A pointer press hides the ring until the next key.
void KeyboardFocus::OnUpdate() {
  const engine::InputSystem* input = GetServices().FindInput();
  // Only the flag is cleared. The focused control is remembered, so the next arrow key moves on
  // from there.
  if (used && input && input->PointerWentDown()) used = false;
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
  // The target is measured in screen pixels and the ring's size in canvas units. A control 200
  // pixels wide at a pixel scale of 2 gives 200 / 2 + 2 * 12 = 124. The lower bound keeps a zero
  // scale from dividing by zero.
  const float scale = std::max(engine::UiPlacement::Of(ringObject).pixelScale, 1e-3f);
  ring->SizeDelta = {target.width / scale + 2 * RING_PADDING,
                     target.height / scale + 2 * RING_PADDING};
  ring->GetTransform().SetPosition(
      {target.x + target.width * 0.5f, target.y + target.height * 0.5f, 0.0f});
  // Repeated while the ring shows, since a sibling that moved to the end later, such as a panel
  // being opened, would draw over it.
  ring->GetTransform().SetAsLastSibling();
}
