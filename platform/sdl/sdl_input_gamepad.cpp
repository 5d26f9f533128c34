#include "platform/sdl/sdl_input_gamepad.h"

#include <algorithm>

#include "engine/log.h"

namespace platform {

namespace {

// Stick directions are sources after the buttons: axis * 2, then 0 for the negative end
// and 1 for the positive one.
constexpr int STICK_SOURCE = 1000;

engine::InputEvent KeyEvent(bool down, const std::string& key, double time) {
  engine::InputEvent e;
  e.type = down ? engine::InputEventType::KeyDown : engine::InputEventType::KeyUp;
  e.key = key;
  e.time = time;
  return e;
}

std::string PadName(SDL_GameController* controller) {
  const char* name = SDL_GameControllerName(controller);
  return name && *name ? name : "a gamepad";
}

}  // namespace

GamepadTranslator::~GamepadTranslator() {
  for (auto& [id, pad] : pads) SDL_GameControllerClose(pad.controller);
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
      Open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(event.cdevice.which, event.cdevice.timestamp / 1000.0, out);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads.find(event.cbutton.which);
      const std::string key = KeyForButton(event.cbutton.button);
      if (it != pads.end() && !key.empty()) {
        Hold(it->second, event.cbutton.button, key, event.type == SDL_CONTROLLERBUTTONDOWN,
             event.cbutton.timestamp / 1000.0, out);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      Axis(event.caxis.which, event.caxis.axis, event.caxis.value, event.caxis.timestamp / 1000.0,
           out);
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}

void GamepadTranslator::Open(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    engine::Log::Warning("[Gamepad] Open: cannot open gamepad " + std::to_string(deviceIndex) +
                         "; it is ignored. Detail=" + SDL_GetError());
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads.contains(id)) {
    SDL_GameControllerClose(controller);  // reported twice: the first one stays
    return;
  }
  pads[id].controller = controller;
  engine::Log::Info("[Gamepad] connected: " + PadName(controller));
}

void GamepadTranslator::Close(SDL_JoystickID id, double time,
                              std::vector<engine::InputEvent>& out) {
  auto it = pads.find(id);
  if (it == pads.end()) return;
  Pad& pad = it->second;
  const std::map<int, std::string> held = pad.held;
  for (const auto& [source, key] : held) Hold(pad, source, key, false, time, out);
  engine::Log::Info("[Gamepad] disconnected: " + PadName(pad.controller));
  SDL_GameControllerClose(pad.controller);
  pads.erase(it);
}

void GamepadTranslator::Axis(SDL_JoystickID id, int axis, int value, double time,
                             std::vector<engine::InputEvent>& out) {
  auto it = pads.find(id);
  if (it == pads.end()) return;
  const char* negative = nullptr;
  const char* positive = nullptr;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    negative = "Left";
    positive = "Right";
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    negative = "Up";  // SDL's y axis points down
    positive = "Down";
  } else {
    return;
  }
  const float share = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  Pad& pad = it->second;
  for (int end = 0; end < 2; ++end) {
    const int source = STICK_SOURCE + axis * 2 + end;
    const float reach = end == 0 ? -share : share;
    const bool held = pad.held.contains(source);
    const bool pushed = reach >= (held ? STICK_RELEASE : STICK_PRESS);
    if (pushed != held) Hold(pad, source, end == 0 ? negative : positive, pushed, time, out);
  }
}

void GamepadTranslator::Hold(Pad& pad, int source, const std::string& key, bool down, double time,
                             std::vector<engine::InputEvent>& out) {
  if (down) {
    if (!pad.held.emplace(source, key).second) return;
    if (holders[key]++ == 0) out.push_back(KeyEvent(true, key, time));
    return;
  }
  if (pad.held.erase(source) == 0) return;
  if (--holders[key] == 0) {
    holders.erase(key);
    out.push_back(KeyEvent(false, key, time));
  }
}

}  // namespace platform
