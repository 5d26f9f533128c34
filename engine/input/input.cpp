/*
 * Queues input events by frame and hands them to the components under the pointer or listening for
 * keys. Fed and injected events share one queue whose front is the next frame; the frame-start
 * hook takes that front and passes its events in order through Handle to the pointer and key
 * methods. A down stores a press under its pointer id, which moves and the up look up again, while
 * keys keep a held set plus sets for this frame's changes. Handlers may destroy objects or queue
 * more input, so presses and key sets are updated before handlers are called.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/input/key_names.h"
#include "engine/input/pointer_hit.h"
#include "engine/log.h"

#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/services.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace engine {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for a negative char.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// No screen is this large; a position beyond it can only come from a fault upstream.
constexpr float MAX_POINTER_COORDINATE = 1.0e6f;

bool IsSanePoint(glm::vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= MAX_POINTER_COORDINATE &&
         std::abs(p.y) <= MAX_POINTER_COORDINATE;
}

bool IsPointerEvent(const InputEvent& e) {
  return e.type == InputEventType::PointerDown || e.type == InputEventType::PointerUp ||
         e.type == InputEventType::PointerMove;
}

std::string PointText(glm::vec2 p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Pointer events at positions that are not finite (or beyond any screen) are dropped
// with a warning: one of them would turn everything that follows the pointer to NaN.
bool Admit(const InputEvent& e, const char* operation) {
  if (!IsPointerEvent(e) || IsSanePoint(e.position)) return true;
  Log::Warning(
      std::string("[Input] ") + operation + ": dropped a " + InputEventTypeName(e.type) +
      " whose position is not a finite point on a screen. Detail=" + PointText(e.position));
  return false;
}

// The left mouse button and touches drive the pointer; other buttons are ignored.
bool IsPrimary(const InputEvent& e) {
  return e.button == 0 || e.button == 1;
}

// A disabled handler does not count, so HandlerAtOrAbove climbs past it.
bool IsPointerHandler(const Component* c) {
  return c->IsActiveAndEnabled() && dynamic_cast<const PointerHandler*>(c) != nullptr;
}

// Calls fn on every enabled pointer handler of the object. The handlers are gathered
// first, since one of them may destroy the others (or the object).
template <class Fn>
void SendToHandlers(GameObject* object, Fn fn) {
  if (!object) return;
  std::vector<Ref<Component>> handlers;
  for (Component* c : object->GetComponents<Component>()) {
    if (IsPointerHandler(c)) handlers.emplace_back(c);
  }
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.Get();
    // Checked again because an earlier handler may have destroyed or disabled this one. The cast
    // cannot give null, as only pointer handlers were gathered.
    if (c && c->IsActiveAndEnabled()) fn(*dynamic_cast<PointerHandler*>(c));
  }
}

// Works in two passes like SendToHandlers, but over the key handlers of the whole world.
template <class Fn>
void SendToKeyHandlers(const World& world, Fn fn) {
  std::vector<Ref<Component>> handlers;
  for (KeyHandler* h : world.FindObjectsOfType<KeyHandler>()) {
    auto* c = dynamic_cast<Component*>(h);
    if (c && c->IsActiveAndEnabled()) handlers.emplace_back(c);
  }
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.Get();
    if (c && c->IsActiveAndEnabled()) fn(*dynamic_cast<KeyHandler*>(c));
  }
}

}  // namespace

InputSystem::InputSystem(World& into) : world(into), alive(std::make_shared<Alive>()) {
  world.Services().Provide(*this);
  frameHook = world.AddHook(World::HookStage::FrameStart, [this] { ProcessFrame(); });
}

// ProcessFrame holds its own shared copy of this flag, so its loop can still read it after a
// handler destroyed the system.
InputSystem::~InputSystem() {
  alive->alive = false;
}

// Grows the queue as needed: on an empty queue FrameAhead(1) creates two lists and returns the
// second. Growing a deque at its end leaves references to existing elements valid.
std::vector<InputEvent>& InputSystem::FrameAhead(size_t frames) {
  while (queue.size() <= frames) queue.emplace_back();
  return queue[frames];
}

void InputSystem::Feed(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) Feed(e);
}

void InputSystem::Feed(const InputEvent& event) {
  if (Admit(event, "Feed")) FrameAhead(0).push_back(event);
}

void InputSystem::InjectTap(glm::vec2 screenPoint) {
  if (!IsSanePoint(screenPoint)) {
    Log::Warning("[Input] InjectTap: dropped a tap at a point that is not finite. Detail=" +
                 PointText(screenPoint));
    return;
  }
  InputEvent down;
  down.type = InputEventType::PointerDown;
  down.button = 1;
  down.position = screenPoint;
  InputEvent up = down;
  up.type = InputEventType::PointerUp;
  // Separate frames let code that polls once per frame see the pointer held. Two taps queued while
  // idle give down 1, then up 1 with down 2, then up 2, because injectFrame advances by one, not
  // two.
  FrameAhead(injectFrame).push_back(down);
  FrameAhead(injectFrame + 1).push_back(up);
  ++injectFrame;
}

void InputSystem::InjectSwipe(glm::vec2 deltaPixels) {
  if (!IsSanePoint(deltaPixels)) {
    Log::Warning("[Input] InjectSwipe: dropped a swipe whose delta is not finite. Detail=" +
                 PointText(deltaPixels));
    return;
  }
  const glm::vec2 centre = glm::vec2(Screen::Size()) * 0.5f;
  InputEvent down;
  down.type = InputEventType::PointerDown;
  down.button = 1;
  // On a 1000 by 800 screen a delta of (200, 0) goes down at (400, 400), then moves to and lifts
  // at (600, 400).
  down.position = centre - deltaPixels * 0.5f;
  InputEvent move = down;
  move.type = InputEventType::PointerMove;
  move.position = centre + deltaPixels * 0.5f;
  InputEvent up = move;
  up.type = InputEventType::PointerUp;
  FrameAhead(injectFrame).push_back(down);
  auto& last = FrameAhead(injectFrame + 1);
  last.push_back(move);
  last.push_back(up);
  ++injectFrame;
}

void InputSystem::InjectKey(const std::string& name) {
  InputEvent down;
  down.type = InputEventType::KeyDown;
  down.key = name;
  InputEvent up = down;
  up.type = InputEventType::KeyUp;
  FrameAhead(injectFrame).push_back(down);
  FrameAhead(injectFrame + 1).push_back(up);
  ++injectFrame;
}

void InputSystem::ProcessFrame() {
  // Cleared before the empty-queue return, so a frame without events reports no changes.
  wentDown = wentUp = false;
  laidOut = false;
  keysDown.clear();
  keysUp.clear();
  if (queue.empty()) return;
  // Taken off the queue before dispatch, so input that a handler feeds or injects lands in a later
  // frame and the list being walked stays unchanged.
  const std::vector<InputEvent> events = std::move(queue.front());
  queue.pop_front();
  // The remaining lists moved one place forward, so the start moves too: two taps queued from idle
  // leave injectFrame at 2, then 1 after this frame, still the list with the last up.
  if (injectFrame > 0) --injectFrame;
  // A handler could end the input system itself; then the rest of the frame is dropped.
  const AliveToken token = alive;
  for (const InputEvent& e : events) {
    if (!IsAlive(token)) return;
    Handle(e);
  }
}

void InputSystem::Handle(const InputEvent& e) {
  switch (e.type) {
    case InputEventType::PointerDown:
      if (IsPrimary(e)) PointerDown(e);
      break;
    case InputEventType::PointerMove:
      PointerMove(e);
      break;
    case InputEventType::PointerUp:
      // Filtered like the down, so releasing another button does not end a primary press.
      if (IsPrimary(e)) PointerUp(e);
      break;
    case InputEventType::KeyDown:
      // Without this test, a repeat arriving after WindowHidden released the key would count as a
      // new press.
      if (!e.repeat) KeyDown(e.key);
      break;
    case InputEventType::KeyUp:
      KeyUp(e.key);
      break;
    case InputEventType::WindowHidden:
      // Whatever was held is let go while nobody can see the game.
      CancelPresses();
      // Walks a copy because KeyUp erases from keysHeld. The stored names are lower case; KeyUp
      // restores the spelling of known keys for the handlers.
      for (const std::string& key : std::vector<std::string>(keysHeld.begin(), keysHeld.end())) {
        KeyUp(key);
      }
      break;
    default:
      break;
  }
}

InputSystem::Hit InputSystem::HitTest(glm::vec2 position) {
  // ProcessFrame resets the flag, so this layout runs at most once per frame, and not at all when
  // only keys or unpressed moves arrive.
  if (!laidOut) {
    LayoutUi(world);
    laidOut = true;
  }
  const PointerHit hit = HitTestScreen(world, position);
  return {hit.target, hit.overUi, hit.worldPoint};
}

// Climbs from the target itself through its parents, so a press on a label without a handler
// reaches the button that contains it. A null target gives null.
GameObject* InputSystem::HandlerAtOrAbove(GameObject* target) {
  for (Transform* t = target ? &target->GetTransform() : nullptr; t; t = t->Parent()) {
    for (Component* c : t->GetGameObject().GetComponents<Component>()) {
      if (IsPointerHandler(c)) return &t->GetGameObject();
    }
  }
  return nullptr;
}

void InputSystem::PointerDown(const InputEvent& e) {
  pointerPosition = e.position;
  wentDown = true;
  swipes.Down(e.pointerId, e.position, world.GetClock().unscaledTime);
  const Hit hit = HitTest(e.position);
  GameObject* handler = HandlerAtOrAbove(hit.target);
  // Stored even when nothing was hit, so PointerHeld is true for a press on empty space. A second
  // down with the same id replaces the press.
  presses[e.pointerId] = {handler, e.position, e.position, hit.overUi};

  PointerEventData data;
  data.PointerId = e.pointerId;
  data.Position = data.PressPosition = e.position;
  data.Target = hit.target;
  data.OverUi = hit.overUi;
  data.WorldPoint = hit.worldPoint;
  SendToHandlers(handler, [&](PointerHandler& h) { h.OnPointerDown(data); });
}

void InputSystem::PointerMove(const InputEvent& e) {
  pointerPosition = e.position;
  auto it = presses.find(e.pointerId);
  if (it == presses.end()) return;
  Press& press = it->second;
  PointerEventData data;
  data.PointerId = e.pointerId;
  data.Position = e.position;
  data.PressPosition = press.pressPosition;
  // The step since this press's last position, not since the down: a press at x 100 moved to 110
  // and then 125 reports 10, then 15. No hit test is made here, so Target and WorldPoint keep
  // their defaults.
  data.Delta = e.position - press.lastPosition;
  data.OverUi = press.overUi;
  press.lastPosition = e.position;
  GameObject* handler = press.handler.Get();
  SendToHandlers(handler, [&](PointerHandler& h) { h.OnPointerDrag(data); });
}

void InputSystem::PointerUp(const InputEvent& e) {
  pointerPosition = e.position;
  auto it = presses.find(e.pointerId);
  // An up whose press is already gone, for example after WindowHidden, moves the pointer but
  // causes no up, click or swipe.
  if (it == presses.end()) return;
  // Copied because the erase destroys the stored press; erasing first means handlers no longer see
  // this pointer as held.
  const Press press = it->second;
  presses.erase(it);
  wentUp = true;

  const auto swipe =
      swipes.Up(e.pointerId, e.position, world.GetClock().unscaledTime, Screen::Size());
  const Hit hit = HitTest(e.position);
  PointerEventData data;
  data.PointerId = e.pointerId;
  data.Position = e.position;
  data.PressPosition = press.pressPosition;
  data.Delta = e.position - press.lastPosition;
  data.Target = hit.target;
  data.OverUi = hit.overUi;
  data.WorldPoint = hit.worldPoint;

  GameObject* handler = press.handler.Get();
  // Decided before OnPointerUp, which may change what lies under the pointer. Comparing handlers,
  // not targets, lets a press on a button's label and a release on its icon count as a click.
  const bool click = handler && !swipe && HandlerAtOrAbove(hit.target) == handler;
  const Ref<GameObject> handlerRef(handler);
  SendToHandlers(handler, [&](PointerHandler& h) { h.OnPointerUp(data); });
  // Goes through the Ref because OnPointerUp may have destroyed the object.
  if (click) SendToHandlers(handlerRef.Get(), [&](PointerHandler& h) { h.OnPointerClick(data); });
  if (swipe) Swiped.Raise(*swipe);
}

// Ends each press with an up at its last known position, without a click, a swipe or setting
// wentUp. The map is emptied before dispatch; the clear is needed because a moved-from map has no
// guaranteed contents.
void InputSystem::CancelPresses() {
  const std::map<int, Press> cancelled = std::move(presses);
  presses.clear();
  swipes.Cancel();
  for (const auto& [id, press] : cancelled) {
    PointerEventData data;
    data.PointerId = id;
    data.Position = press.lastPosition;
    data.PressPosition = press.pressPosition;
    SendToHandlers(press.handler.Get(), [&](PointerHandler& h) { h.OnPointerUp(data); });
  }
}

void InputSystem::KeyDown(const std::string& name) {
  // Handlers hear the canonical spelling while the sets store lower case: "RIGHT" is heard as
  // "Right" and stored as "right".
  const std::string key = CanonicalKeyName(name);
  const std::string lower = Lower(key);
  if (!keysHeld.insert(lower).second) return;  // already down
  keysDown.insert(lower);
  SendToKeyHandlers(world, [&](KeyHandler& h) { h.OnKeyDown(key); });
}

void InputSystem::KeyUp(const std::string& name) {
  const std::string key = CanonicalKeyName(name);
  const std::string lower = Lower(key);
  if (keysHeld.erase(lower) == 0) return;  // never went down (or already up)
  // A key pressed and released within one frame is in both keysDown and keysUp, while GetKey reads
  // false.
  keysUp.insert(lower);
  SendToKeyHandlers(world, [&](KeyHandler& h) { h.OnKeyUp(key); });
}

bool InputSystem::PointerOverUi() const {
  return RaycastUi(world, pointerPosition) != nullptr;
}

// Lowering the name is enough, since CanonicalKeyName changes nothing but letter case.
bool InputSystem::GetKey(std::string_view name) const {
  return keysHeld.contains(Lower(name));
}
bool InputSystem::GetKeyDown(std::string_view name) const {
  return keysDown.contains(Lower(name));
}
bool InputSystem::GetKeyUp(std::string_view name) const {
  return keysUp.contains(Lower(name));
}

// ---- Input (static access to the run's input system) ------------------------------

glm::vec2 Input::PointerPosition() {
  auto* s = Services::OfRun().FindInput();
  return s ? s->PointerPosition() : glm::vec2(0.0f);
}
bool Input::GetPointer() {
  return Services::OfRun().FindInput() && Services::OfRun().FindInput()->PointerHeld();
}
bool Input::GetPointerDown() {
  return Services::OfRun().FindInput() && Services::OfRun().FindInput()->PointerWentDown();
}
bool Input::GetPointerUp() {
  return Services::OfRun().FindInput() && Services::OfRun().FindInput()->PointerWentUp();
}
bool Input::IsPointerOverUi() {
  return Services::OfRun().FindInput() && Services::OfRun().FindInput()->PointerOverUi();
}
bool Input::GetKey(std::string_view name) {
  return Services::OfRun().FindInput() && Services::OfRun().FindInput()->GetKey(name);
}
bool Input::GetKeyDown(std::string_view name) {
  return Services::OfRun().FindInput() && Services::OfRun().FindInput()->GetKeyDown(name);
}
bool Input::GetKeyUp(std::string_view name) {
  return Services::OfRun().FindInput() && Services::OfRun().FindInput()->GetKeyUp(name);
}
void Input::InjectTap(glm::vec2 screenPoint) {
  if (auto* s = Services::OfRun().FindInput()) s->InjectTap(screenPoint);
}
void Input::InjectSwipe(glm::vec2 deltaPixels) {
  if (auto* s = Services::OfRun().FindInput()) s->InjectSwipe(deltaPixels);
}
void Input::InjectKey(const std::string& name) {
  if (auto* s = Services::OfRun().FindInput()) s->InjectKey(name);
}
Event<glm::vec2>& Input::Swiped() {
  // Static, so the returned reference stays valid without a system. A listener added to it does
  // not carry over to a system created later.
  static Event<glm::vec2> detached;
  auto* s = Services::OfRun().FindInput();
  return s ? s->Swiped : detached;
}

}  // namespace engine
