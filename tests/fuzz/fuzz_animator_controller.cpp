// An animator controller file with its inline and referenced clips.
#include "engine/anim/animator_controller.h"
#include "tests/fuzz/fuzz_support.h"

// Parses each input as a controller and, if that succeeds, looks up every state and parameter by
// its own hash and asks each state for its clip length, dropping the results since only a crash
// counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  auto controller =
      engine::AnimatorController::ParseText(fuzz::Text(data, size), "anim/fuzz_controller.json");
  if (!controller) return 0;
  for (const engine::AnimatorStateData& state : controller->states) {
    controller->FindState(state.fullPathHash);
    state.ClipLength();
  }
  for (const engine::AnimatorControllerParameter& parameter : controller->parameters) {
    controller->FindParameter(parameter.nameHash);
  }
  return 0;
}
