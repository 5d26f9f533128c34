// Voices that arrive while the game runs (the browser fetches each language's voices when
// that language is chosen): a clip found missing before is played once its file is there.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio_test_support.h"
#include "engine/audio/audio_manager.h"

namespace {

TEST(LateVoices, AClipMissingAtFirstPlaysOnceItsFileHasArrivedAndTheManagerForgets) {
  audio_test::AudioAssets audio;
  engine::AudioManager& manager = *audio.manager;
  const std::string clip = "audio/voice/es/late_line.ogg";

  EXPECT_EQ(manager.ClipLength(clip), 0.0);
  audio.Link(clip, "tone_short.ogg");
  // Until told, the manager keeps its first answer (no file look-up at every play).
  EXPECT_EQ(manager.ClipLength(clip), 0.0);

  manager.ForgetMissingClips();
  EXPECT_NEAR(manager.ClipLength(clip), audio_test::SHORT_SECONDS, 0.01);
  // Clips that were there stay known; forgetting twice changes nothing.
  manager.ForgetMissingClips();
  EXPECT_NEAR(manager.ClipLength(clip), audio_test::SHORT_SECONDS, 0.01);
}

}  // namespace
