#include "engine/services.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

namespace {
Services*& RunServices() {
  static Services* current = nullptr;
  return current;
}
}  // namespace

Services::~Services() {
  if (RunServices() == this) RunServices() = nullptr;
}

Services& Services::OfRun() {
  // No run: every accessor of this empty one fails loudly.
  static Services none;
  return RunServices() ? *RunServices() : none;
}

void Services::MakeRunCurrent() {
  RunServices() = this;
}

void Services::Missing(std::string_view accessor, std::string_view what) {
  // Straight to standard error: the process ends here, and a test or tool may have no log
  // sink that would show the line.
  const std::string line = "[Services] " + std::string(accessor) + ": no " + std::string(what) +
                           " was provided to this run; the run was set up without it\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine
