#pragma once
// Automation scripts: one command per line, "#" starts a comment.
//   wait SECONDS | frames N | tap PATH | tap-screen X Y | swipe DX DY | key NAME
//   dump FILE | screenshot FILE | log TEXT | quit
// Each argument is checked once, here, into its final type: frames a whole number from 0
// to MAX_SCRIPT_FRAMES, waits from 0 to MAX_SCRIPT_SECONDS, points and swipe deltas in
// pixels within MAX_SCRIPT_PIXELS of the origin, all in plain decimals (no exponents,
// nan or inf); key names as in engine/input/key_names.h, in any case.

#include <cstddef>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

inline constexpr int MAX_SCRIPT_FRAMES = 216000;  // an hour at 60 frames a second
inline constexpr double MAX_SCRIPT_SECONDS = 3600.0;
inline constexpr double MAX_SCRIPT_PIXELS = 100000.0;
// The longest script file, and so the longest line read from standard input.
inline constexpr size_t MAX_SCRIPT_LINE_BYTES = size_t{1} << 20;

struct ScriptCommand {
  std::string name;
  // The words after the command (a key's name as key_names.h spells it), or for tap,
  // dump, screenshot and log the rest of the line as one argument.
  std::vector<std::string> args;
  std::string rest;     // everything after the command word
  int frames = 0;       // frames
  double seconds = 0;   // wait
  glm::vec2 pixels{0};  // tap-screen: the point; swipe: the delta
  int line = 0;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::vector<std::string> errors;  // one line per malformed command, naming the line
};

ParsedScript ParseScript(const std::string& text, const std::string& label);

// One line: a command, an error ("LABEL:LINE: what is wrong"), or neither for a blank
// line or a comment.
struct ParsedLine {
  std::optional<ScriptCommand> command;
  std::string error;
};

ParsedLine ParseScriptLine(const std::string& line, const std::string& label, int lineNumber);

}  // namespace engine
