#pragma once
// Automation scripts: one command per line, "#" starts a comment.
//   wait SECONDS | frames N | tap PATH | tap-screen X Y | swipe DX DY | key NAME
//   dump FILE | screenshot FILE | log TEXT | quit

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScriptCommand {
  std::string name;
  std::vector<std::string> args;
  std::string rest;  // everything after the command word (for log and paths with spaces)
  int line = 0;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::vector<std::string> errors;  // one line per malformed command, naming the line
};

ParsedScript ParseScript(const std::string& text, const std::string& label);

}  // namespace engine
