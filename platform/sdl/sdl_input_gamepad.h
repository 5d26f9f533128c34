#pragma once
// Gamepads (SDL's game controllers) as the keys the game already answers: the d-pad and
// the left stick are the arrow keys, A (south) is Space, B (east) and Back are Escape,
// Start is "Start" (the title plays on it). Nothing else is mapped, and no button stands
// for a digit, so a gamepad can open the grown-ups gate only by its on-screen keypad.
// A joystick SDL knows no gamepad layout for (many switch adapters) plays the same way:
// its first button is A, its second B, its first hat the d-pad, its first two axes the
// stick.
// Pads are opened when SDL reports them (at start and whenever one is plugged in) and
// closed when they go; a key held by a pad that goes is let go.

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "engine/input_events.h"

namespace platform {

class GamepadTranslator {
 public:
  // The stick counts as pushed past this share of its travel, and as back once under
  // the lower one, so a stick resting near the threshold does not chatter.
  static constexpr float STICK_PRESS = 0.5f;
  static constexpr float STICK_RELEASE = 0.3f;

  GamepadTranslator() = default;
  ~GamepadTranslator();
  GamepadTranslator(const GamepadTranslator&) = delete;
  GamepadTranslator& operator=(const GamepadTranslator&) = delete;

  // Appends the key events for one SDL gamepad or joystick event; true when the event
  // was one of those (even one that adds nothing).
  bool Translate(const SDL_Event& event, std::vector<engine::InputEvent>& out);

  // The key a gamepad button stands for, or "" for a button the game does not use.
  static std::string KeyForButton(int button);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;  // a gamepad with a layout
    SDL_Joystick* joystick = nullptr;          // else a plain joystick
    std::map<int, std::string> held;           // the keys held down, by button or stick direction
  };

  void OpenController(int deviceIndex);
  void OpenJoystick(int deviceIndex);
  void Close(SDL_JoystickID id, bool controller, double time, std::vector<engine::InputEvent>& out);
  // The pad of that id, when it was opened as a controller (or as a plain joystick).
  Pad* Find(SDL_JoystickID id, bool controller);
  void Button(SDL_JoystickID id, bool controller, int button, bool down, double time,
              std::vector<engine::InputEvent>& out);
  void Axis(Pad& pad, bool horizontal, int value, double time,
            std::vector<engine::InputEvent>& out);
  void Hat(Pad& pad, int value, double time, std::vector<engine::InputEvent>& out);
  // One source (a button, or a stick's direction) of a pad goes down or up.
  void Hold(Pad& pad, int source, const std::string& key, bool down, double time,
            std::vector<engine::InputEvent>& out);

  std::map<SDL_JoystickID, Pad> pads;
  std::map<std::string, int> holders;  // how many pads hold each key down
};

}  // namespace platform
