// A lip-sync timeline, read beside the real voice clips, then sampled over its length.
#include "engine/audio/audio_manager.h"
#include "engine/audio/lipsync_clip.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  engine::AudioManager audio;
  auto clip =
      engine::LipsyncClip::FromText(fuzz::Text(data, size), "audio/voice/en/fuzz.json", audio);
  if (!clip) return 0;
  for (double t : {-1.0, 0.0, clip->duration * 0.5, clip->duration, clip->duration + 1.0}) {
    clip->ShapeAt(t);
  }
  return 0;
}
