// The settings file's text, as the settings read it at start-up.
#include "engine/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  std::string problem;
  engine::Settings::ParseValues(fuzz::Text(data, size), "fuzz/settings.json", problem);
  return 0;
}
