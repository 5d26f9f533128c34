#pragma once
// Runs the real game headless on a script, in a folder of its own, for the reliability
// tests: what it printed, how it ended and its dump.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/scratch_dir.h"

namespace reliability {

namespace fs = std::filesystem;

struct GameRun {
  int exitCode = -1;
  bool crashed = false;  // ended by a signal (or the shell's report of one)
  bool hung = false;     // still running after two minutes
  std::string output;    // standard output and error together
  nlohmann::json dump;

  // The dump's log lines of that level ("error", "warning", "info").
  std::vector<std::string> Lines(const std::string& level) const {
    std::vector<std::string> lines;
    if (!dump.is_object() || !dump.contains("log")) return lines;
    for (const auto& line : dump["log"]) {
      if (line.value("level", std::string()) == level) lines.push_back(line.value("text", ""));
    }
    return lines;
  }
};

inline test_support::ScratchDir FreshDir(const std::string& name) {
  return test_support::ScratchDir("tallos_reliability_", name);
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `assets` empty: the source tree's assets. `dataDir` empty: dir/data.
inline GameRun RunGame(const fs::path& dir, const std::string& script, const std::string& arguments,
                       const fs::path& assets = {}, const fs::path& dataDir = {}) {
  { std::ofstream(dir / "script.txt") << script; }
  const fs::path dump = dir / "dump.json";
  fs::remove(dump);
  std::string command;
  if (!assets.empty()) command += "TALLOS_ASSETS='" + assets.string() + "' ";
  // A run that hangs is ended (exit 124) instead of holding the test up.
  command += std::string("exec timeout -k 5 120 ") + TALLOS_EXE +
             " --headless --seed 7 --data-dir '" +
             (dataDir.empty() ? dir / "data" : dataDir).string() + "' --script '" +
             (dir / "script.txt").string() + "' --dump '" + dump.string() + "' " + arguments +
             " > '" + (dir / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  GameRun run;
  run.crashed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) >= 128);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.hung = run.exitCode == 124;
  run.output = ReadAll(dir / "out.txt");
  std::ifstream in(dump);
  if (in) run.dump = nlohmann::json::parse(in, nullptr, false);
  return run;
}

}  // namespace reliability
