// The mixer file, read by the audio manager, then every group's level and parameter.
#include "engine/audio/audio_manager.h"
#include "engine/audio/audio_mixer.h"
#include "engine/resources.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  const std::string text = fuzz::Text(data, size);
  engine::AudioManager audio;
  if (!audio.LoadMixersText(text, "audio/fuzz_mixers.json")) return 0;
  // The names the file gave, to look each mixer up the way sources do.
  std::optional<nlohmann::json> file = engine::ParseJson(text);
  for (const auto& [name, node] : (*file)["mixers"].items()) {
    const engine::AudioMixer* found = audio.FindMixer(name);
    if (!found) continue;
    engine::AudioMixer mixer = *found;
    for (const auto& [group, level] : found->Groups()) {
      mixer.GroupGain(group);
      audio.OutputGain(name + "/" + group);
    }
    for (const auto& [parameter, value] : found->Parameters()) {
      mixer.SetFloat(parameter, -20.0f);
      mixer.GetFloat(parameter);
    }
  }
  return 0;
}
