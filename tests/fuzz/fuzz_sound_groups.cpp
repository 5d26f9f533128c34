// The sound group file, read by the audio manager, then every group's clips chosen.
#include "engine/audio/audio_manager.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  engine::AudioManager audio;
  audio.LoadGroupsText(fuzz::Text(data, size), "audio/fuzz_groups.json");
  engine::SoundData sounds = audio.Data();
  for (auto& [name, group] : sounds.groups) {
    for (const char* language : {"en", "ko", ""}) {
      group.ClipsFor(language);
      group.Choose(language);
      group.Choose(language);
    }
  }
  return 0;
}
