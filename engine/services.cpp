#include "engine/services.h"

#include <cstdlib>
#include <string>

#include "engine/log.h"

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
  Log::Error("[Services] " + std::string(accessor) + ": no " + std::string(what) +
             " was provided to this run; the run was set up without it");
  std::abort();
}

}  // namespace engine
