#pragma once
// The names of the keys the game knows, as the platform reports them: letters upper
// case ("A"), digits ("1", keypad digits too), "Left", "Right", "Up", "Down", "Space",
// "Return", "Escape", "Backspace", "Tab", "Delete", "Home", "End", "PageUp", "PageDown",
// "F1" to "F12", and "Start" (a gamepad's Start button; the other buttons a gamepad uses
// come as the keys they stand for, see platform/sdl/sdl_input_gamepad.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

const std::vector<std::string>& KeyNames();

// The known name spelt in any case ("right", "RIGHT") as the platform spells it
// ("Right"), or nothing for a name that is not known.
std::optional<std::string> FindKeyName(std::string_view anyCase);

// The known spelling of a name, or the name as it is when it is not known (the
// platform may report keys this list leaves out, such as "Left Shift").
std::string CanonicalKeyName(std::string_view name);

}  // namespace engine
