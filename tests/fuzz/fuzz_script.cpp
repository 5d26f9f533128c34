// An automation script, parsed as the runner parses a script file.
#include "engine/app/script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  engine::ParseScript(fuzz::Text(data, size), "fuzz.txt");
  return 0;
}
