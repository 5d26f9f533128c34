/*
 * Turns script text into checked commands without running them. ParseScript cuts the text into
 * lines and hands each to ParseScriptLine, which splits off the first word, looks it up in the
 * Commands table and gathers arguments as that entry's Shape asks. CheckArguments then converts
 * them into the command's typed fields. The first problem on a line ends the work on that line
 * alone, so one pass returns the good commands together with an error for each bad line.
 */
#include "engine/app/script.h"

#include <map>
#include <optional>
#include <sstream>

#include "engine/input/key_names.h"
#include "engine/text/parse_number.h"

namespace engine {

namespace {

enum class Arguments { Text, Frames, Seconds, Pixels, Key };

struct Shape {
  int minArgs;
  int maxArgs;  // -1: the rest of the line is one argument
  Arguments kind;
};

// Built on the first call and shared afterwards. CheckArguments indexes the arguments without
// looking at their number, so minArgs must cover what the kind reads: one for Frames, Seconds and
// Key, two for Pixels.
const std::map<std::string, Shape>& Commands() {
  static const std::map<std::string, Shape> commands = {
      {"wait", {1, 1, Arguments::Seconds}}, {"frames", {1, 1, Arguments::Frames}},
      {"tap", {1, -1, Arguments::Text}},    {"tap-screen", {2, 2, Arguments::Pixels}},
      {"swipe", {2, 2, Arguments::Pixels}}, {"key", {1, 1, Arguments::Key}},
      {"dump", {1, -1, Arguments::Text}},   {"screenshot", {1, -1, Arguments::Text}},
      {"log", {0, -1, Arguments::Text}},    {"quit", {0, 0, Arguments::Text}},
  };
  return commands;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The cast drops the fraction, so a limit of 3600.0 reads "3600" in a message and not
// "3600.000000".
std::string Whole(double value) {
  return std::to_string(static_cast<long long>(value));
}

// `index` counts from 0 and must exist in the arguments; the message counts from 1.
std::string BadArgument(const ScriptCommand& c, size_t index, const std::string& wanted) {
  return c.name + ": argument " + std::to_string(index + 1) + " '" + c.args[index] + "' is not " +
         wanted;
}

// Reads the arguments into the command's typed fields; the problem, if any.
std::optional<std::string> CheckArguments(ScriptCommand& c, Arguments kind) {
  switch (kind) {
    case Arguments::Text:
      return std::nullopt;
    case Arguments::Frames:
      if (auto n = ParseWholeNumber<int>(c.args[0], 0, MAX_SCRIPT_FRAMES)) {
        c.frames = *n;
        return std::nullopt;
      }
      return BadArgument(c, 0,
                         "a whole number of frames from 0 to " + std::to_string(MAX_SCRIPT_FRAMES));
    case Arguments::Seconds:
      if (auto s = ParseDecimalNumber(c.args[0], 0.0, MAX_SCRIPT_SECONDS)) {
        c.seconds = *s;
        return std::nullopt;
      }
      return BadArgument(c, 0, "a number of seconds from 0 to " + Whole(MAX_SCRIPT_SECONDS));
    case Arguments::Pixels:
      for (size_t i = 0; i < 2; ++i) {
        auto v = ParseDecimalNumber(c.args[i], -MAX_SCRIPT_PIXELS, MAX_SCRIPT_PIXELS);
        if (!v) {
          return BadArgument(c, i,
                             "a number of pixels from -" + Whole(MAX_SCRIPT_PIXELS) + " to " +
                                 Whole(MAX_SCRIPT_PIXELS));
        }
        c.pixels[static_cast<int>(i)] = static_cast<float>(*v);
      }
      return std::nullopt;
    case Arguments::Key:
      if (auto name = FindKeyName(c.args[0])) {
        // The typed spelling gives way to the one FindKeyName returns, so later code can compare
        // names exactly.
        c.args[0] = *name;
        return std::nullopt;
      }
      return BadArgument(c, 0, "a key name (tallos --help lists them)");
  }
  return std::nullopt;
}

}  // namespace

ParsedLine ParseScriptLine(const std::string& raw, const std::string& label, int lineNumber) {
  ParsedLine result;
  std::string line = Trim(raw);
  // Only a "#" that comes first after trimming makes a comment; in "log a # b" it stays part of
  // the text.
  if (line.empty() || line[0] == '#') return result;
  const std::string where = label + ":" + std::to_string(lineNumber) + ": ";
  // A NUL would cut a path or a text short of what the line says.
  if (line.find('\0') != std::string::npos) {
    result.error = where + "the line holds a NUL byte";
    return result;
  }
  ScriptCommand command;
  command.line = lineNumber;
  const size_t space = line.find_first_of(" \t");
  command.name = line.substr(0, space);
  // Without a blank, `space` is npos: the name took the whole line and the rest is empty.
  command.rest = space == std::string::npos ? "" : Trim(line.substr(space));
  auto it = Commands().find(command.name);
  if (it == Commands().end()) {
    result.error = where + "unknown command '" + command.name + "'";
    return result;
  }
  const Shape& shape = it->second;
  if (shape.maxArgs == -1) {
    // An empty rest adds no argument, so "tap" alone counts 0 and fails its minimum of 1, while
    // "log" alone passes.
    if (!command.rest.empty()) command.args.push_back(command.rest);
  } else {
    std::istringstream words(command.rest);
    std::string word;
    while (words >> word) command.args.push_back(word);
  }
  const int count = static_cast<int>(command.args.size());
  // Must come before CheckArguments, which relies on the count: "swipe 10" stops here with 1
  // argument of 2.
  if (count < shape.minArgs || (shape.maxArgs >= 0 && count > shape.maxArgs)) {
    result.error = where + "'" + command.name + "' has the wrong number of arguments";
    return result;
  }
  if (auto problem = CheckArguments(command, shape.kind)) {
    result.error = where + *problem;
    return result;
  }
  // Set only after the last check, so a result never holds both a command and an error.
  result.command = std::move(command);
  return result;
}

ParsedScript ParseScript(const std::string& text, const std::string& label) {
  ParsedScript result;
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines are counted too, which keeps the reported number equal to the line's
    // place in the text.
    ParsedLine line = ParseScriptLine(raw, label, ++lineNumber);
    if (!line.error.empty()) result.errors.push_back("[Script] " + line.error);
    if (line.command) result.commands.push_back(std::move(*line.command));
  }
  return result;
}

}  // namespace engine
