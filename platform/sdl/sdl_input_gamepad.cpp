/*
 * Turns SDL gamepad and joystick events into key events. Translate sends device events to the open
 * and close methods and looks up the pad for input events, so input counts only once its pad has
 * been opened. Button, Axis and Hat reduce what they get to a numbered source with a key name and
 * pass it to Hold. Hold records the source in the pad's own held map and counts it in holders,
 * which all pads share, so a key goes down with its first source and up with its last.
 */
#include "platform/sdl/sdl_input_gamepad.h"

#include <algorithm>

#include "engine/log.h"

namespace platform {

namespace {

// Sources after the buttons: a stick's directions (horizontal 0 and 1, vertical 2 and 3,
// the negative end first), then the hat's.
constexpr int STICK_SOURCE = 1000;
// The hat adds its SDL direction bit, giving 2001, 2002, 2004 and 2008. The wide gaps keep button,
// stick and hat sources apart as keys of one held map.
constexpr int HAT_SOURCE = 2000;

engine::InputEvent KeyEvent(bool down, const std::string& key, double time) {
  engine::InputEvent e;
  e.type = down ? engine::InputEventType::KeyDown : engine::InputEventType::KeyUp;
  e.key = key;
  e.time = time;
  return e;
}

// SDL may return null for a device without a name, and a std::string must not be built from null.
std::string PadName(const char* name) {
  return name && *name ? name : "a gamepad";
}

// SDL stamps events in milliseconds; dividing by a double keeps the fraction, so 1250 becomes
// 1.25.
double Seconds(uint32_t timestamp) {
  return timestamp / 1000.0;
}

// A plain joystick's buttons: the first is A, the second B.
int PlainButton(int button) {
  if (button == 0) return SDL_CONTROLLER_BUTTON_A;
  if (button == 1) return SDL_CONTROLLER_BUTTON_B;
  // KeyForButton has no key for this value, so Button drops the press.
  return SDL_CONTROLLER_BUTTON_INVALID;
}

}  // namespace

GamepadTranslator::~GamepadTranslator() {
  for (auto& [id, pad] : pads) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    if (pad.joystick) SDL_JoystickClose(pad.joystick);
  }
}

std::string GamepadTranslator::KeyForButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "Right";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "Down";
    case SDL_CONTROLLER_BUTTON_A:
      return "Space";
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
      return "Escape";
    case SDL_CONTROLLER_BUTTON_START:
      return "Start";
    default:
      return "";
  }
}

bool GamepadTranslator::Translate(const SDL_Event& event, std::vector<engine::InputEvent>& out) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index; in the removal and input events it is the
      // instance id that keys pads.
      OpenController(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(event.cdevice.which, true, Seconds(event.cdevice.timestamp), out);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Button(event.cbutton.which, true, event.cbutton.button,
             event.type == SDL_CONTROLLERBUTTONDOWN, Seconds(event.cbutton.timestamp), out);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = Find(event.caxis.which, true)) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
            event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          Axis(*pad, event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX, event.caxis.value,
               Seconds(event.caxis.timestamp), out);
        }
      }
      return true;
    // A gamepad with a layout also reports itself as a joystick: those events count only
    // for joysticks without one.
    case SDL_JOYDEVICEADDED:
      if (!SDL_IsGameController(event.jdevice.which)) OpenJoystick(event.jdevice.which);
      return true;
    case SDL_JOYDEVICEREMOVED:
      Close(event.jdevice.which, false, Seconds(event.jdevice.timestamp), out);
      return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      Button(event.jbutton.which, false, PlainButton(event.jbutton.button),
             event.type == SDL_JOYBUTTONDOWN, Seconds(event.jbutton.timestamp), out);
      return true;
    case SDL_JOYAXISMOTION:
      if (Pad* pad = Find(event.jaxis.which, false); pad && event.jaxis.axis < 2) {
        Axis(*pad, event.jaxis.axis == 0, event.jaxis.value, Seconds(event.jaxis.timestamp), out);
      }
      return true;
    case SDL_JOYHATMOTION:
      if (Pad* pad = Find(event.jhat.which, false); pad && event.jhat.hat == 0) {
        Hat(*pad, event.jhat.value, Seconds(event.jhat.timestamp), out);
      }
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_JOYBALLMOTION:
    case SDL_JOYBATTERYUPDATED:
      return true;
    default:
      return false;
  }
}

void GamepadTranslator::OpenController(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    engine::Log::Warning("[Gamepad] Open: cannot open gamepad " + std::to_string(deviceIndex) +
                         "; it is ignored. Detail=" + SDL_GetError());
    return;
  }
  // Device indices shift as devices come and go, so the pad is stored under its instance id, which
  // stays the same while it is connected.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads.contains(id)) {
    SDL_GameControllerClose(controller);  // reported twice: the first one stays
    return;
  }
  pads[id].controller = controller;
  engine::Log::Info("[Gamepad] connected: " + PadName(SDL_GameControllerName(controller)));
}

void GamepadTranslator::OpenJoystick(int deviceIndex) {
  SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
  if (!joystick) {
    engine::Log::Warning("[Gamepad] Open: cannot open joystick " + std::to_string(deviceIndex) +
                         "; it is ignored. Detail=" + SDL_GetError());
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  if (pads.contains(id)) {
    // SDL counts opens of the same device, so this gives back only the extra one and the stored
    // handle stays usable.
    SDL_JoystickClose(joystick);
    return;
  }
  pads[id].joystick = joystick;
  engine::Log::Info("[Gamepad] connected: " + PadName(SDL_JoystickName(joystick)) +
                    " (no gamepad layout known: its first button is A, its second B)");
}

// The kind must match as well as the id. This is what drops the joystick copies of a controller's
// events, which would otherwise press keys a second time.
GamepadTranslator::Pad* GamepadTranslator::Find(SDL_JoystickID id, bool controller) {
  auto it = pads.find(id);
  if (it == pads.end() || (it->second.controller != nullptr) != controller) return nullptr;
  return &it->second;
}

void GamepadTranslator::Close(SDL_JoystickID id, bool controller, double time,
                              std::vector<engine::InputEvent>& out) {
  Pad* pad = Find(id, controller);
  if (!pad) return;
  // Hold erases from pad->held, so the loop runs over a copy; that also keeps each key string
  // alive during the call.
  const std::map<int, std::string> held = pad->held;
  for (const auto& [source, key] : held) Hold(*pad, source, key, false, time, out);
  if (pad->controller) {
    engine::Log::Info("[Gamepad] disconnected: " +
                      PadName(SDL_GameControllerName(pad->controller)));
    SDL_GameControllerClose(pad->controller);
  } else {
    engine::Log::Info("[Gamepad] disconnected: " + PadName(SDL_JoystickName(pad->joystick)));
    SDL_JoystickClose(pad->joystick);
  }
  // Comes last, because pad points into this map.
  pads.erase(id);
}

void GamepadTranslator::Button(SDL_JoystickID id, bool controller, int button, bool down,
                               double time, std::vector<engine::InputEvent>& out) {
  Pad* pad = Find(id, controller);
  const std::string key = KeyForButton(button);
  if (pad && !key.empty()) Hold(*pad, button, key, down, time, out);
}

void GamepadTranslator::Axis(Pad& pad, bool horizontal, int value, double time,
                             std::vector<engine::InputEvent>& out) {
  // SDL's vertical axis points down.
  const char* negative = horizontal ? "Left" : "Up";
  const char* positive = horizontal ? "Right" : "Down";
  // The lowest value, -32768, would give slightly less than -1, hence the clamp.
  const float share = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  for (int end = 0; end < 2; ++end) {
    const int source = STICK_SOURCE + (horizontal ? 0 : 2) + end;
    const float reach = end == 0 ? -share : share;
    const bool held = pad.held.contains(source);
    // With the limits 0.5 and 0.3, a reach of 0.4 keeps a held direction down but does not press a
    // released one. A value of 16384 is just enough to press.
    const bool pushed = reach >= (held ? STICK_RELEASE : STICK_PRESS);
    if (pushed != held) Hold(pad, source, end == 0 ? negative : positive, pushed, time, out);
  }
}

void GamepadTranslator::Hat(Pad& pad, int value, double time,
                            std::vector<engine::InputEvent>& out) {
  const struct {
    int bit;
    const char* key;
  } directions[] = {
      {SDL_HAT_LEFT, "Left"}, {SDL_HAT_RIGHT, "Right"}, {SDL_HAT_UP, "Up"}, {SDL_HAT_DOWN, "Down"}};
  for (const auto& d : directions) {
    // Each hat event carries the full state, so all four directions are passed on and Hold ignores
    // the unchanged ones. Going from left-up to up releases Left and leaves Up down.
    Hold(pad, HAT_SOURCE + d.bit, d.key, (value & d.bit) != 0, time, out);
  }
}

// The count in holders is per source, even within one pad. With the d-pad and the stick both left,
// Left stands at 2: releasing one gives 1 and no event, releasing the other gives 0 and the KeyUp.
void GamepadTranslator::Hold(Pad& pad, int source, const std::string& key, bool down, double time,
                             std::vector<engine::InputEvent>& out) {
  if (down) {
    // A repeated down for a held source stops here, before it could be counted twice.
    if (!pad.held.emplace(source, key).second) return;
    if (holders[key]++ == 0) out.push_back(KeyEvent(true, key, time));
    return;
  }
  // An up without a matching down changes nothing, so a count cannot fall below zero.
  if (pad.held.erase(source) == 0) return;
  if (--holders[key] == 0) {
    holders.erase(key);
    out.push_back(KeyEvent(false, key, time));
  }
}

}  // namespace platform
