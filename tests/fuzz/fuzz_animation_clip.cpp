// An animation clip file, read and then sampled across and beyond its length.
#include "engine/anim/animation_clip.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  auto clip = engine::AnimationClip::ParseText(fuzz::Text(data, size), "anim/fuzz.json");
  if (!clip) return 0;
  for (float t : {-1.0f, 0.0f, 0.25f, clip->length * 0.5f, clip->length, clip->length + 1.0f}) {
    const float local = clip->LocalTime(t);
    for (const engine::ClipTrack& track : clip->tracks) {
      track.SampleValue(local);
      track.SampleRotation(local);
      track.KeyAt(local);
    }
  }
  return 0;
}
