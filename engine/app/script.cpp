#include "engine/app/script.h"

#include <charconv>
#include <map>
#include <sstream>

namespace engine {

namespace {

struct Shape {
  int minArgs;
  int maxArgs;  // -1: the rest of the line is one argument
  int numeric;  // how many leading arguments must be numbers
};

const std::map<std::string, Shape>& Commands() {
  static const std::map<std::string, Shape> commands = {
      {"wait", {1, 1, 1}},       {"frames", {1, 1, 1}}, {"tap", {1, -1, 0}},
      {"tap-screen", {2, 2, 2}}, {"swipe", {2, 2, 2}},  {"key", {1, 1, 0}},
      {"dump", {1, -1, 0}},      {"screenshot", {1, -1, 0}}, {"log", {0, -1, 0}},
      {"quit", {0, 0, 0}},
  };
  return commands;
}

bool IsNumber(const std::string& text) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

ParsedScript ParseScript(const std::string& text, const std::string& label) {
  ParsedScript result;
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    ScriptCommand command;
    command.line = lineNumber;
    const size_t space = line.find_first_of(" \t");
    command.name = line.substr(0, space);
    command.rest = space == std::string::npos ? "" : Trim(line.substr(space));
    auto where = label + ":" + std::to_string(lineNumber);
    auto it = Commands().find(command.name);
    if (it == Commands().end()) {
      result.errors.push_back("[Script] " + where + ": unknown command '" + command.name + "'");
      continue;
    }
    const Shape& shape = it->second;
    if (shape.maxArgs == -1) {
      if (!command.rest.empty()) command.args.push_back(command.rest);
    } else {
      std::istringstream words(command.rest);
      std::string word;
      while (words >> word) command.args.push_back(word);
    }
    const int count = static_cast<int>(command.args.size());
    if (count < shape.minArgs || (shape.maxArgs >= 0 && count > shape.maxArgs)) {
      result.errors.push_back("[Script] " + where + ": '" + command.name +
                              "' has the wrong number of arguments");
      continue;
    }
    bool numbersOk = true;
    for (int i = 0; i < shape.numeric && i < count; ++i) numbersOk &= IsNumber(command.args[i]);
    if (!numbersOk) {
      result.errors.push_back("[Script] " + where + ": '" + command.name + "' needs numbers");
      continue;
    }
    result.commands.push_back(std::move(command));
  }
  return result;
}

}  // namespace engine
