// Every clip under assets/video/ decodes to its end with the size, rate and length the
// game expects, with sound; the clips the scenes name are all there, within the budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/recording_video_audio_sink.h"

namespace {

using engine::VideoPlayer;

std::vector<std::string> ClipFiles() {
  std::vector<std::string> names;
  const auto dir = engine::Resources::FullPath("video");
  // Iterating a missing directory would throw while the parameterised tests are being registered,
  // so an absent folder gives an empty list.
  if (!std::filesystem::is_directory(dir)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

// Pads to the width used in the clip names: 7 gives "07" and 12 gives "12".
std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

TEST(VideoAssetsTest, EveryNamedClipIsThereWithinTheBudget) {
  const std::vector<std::string> files = ClipFiles();
  std::vector<std::string> expected;
  for (int n = 1; n <= 20; ++n) expected.push_back("tallo_" + TwoDigits(n) + ".webm");
  expected.push_back("trailer.webm");
  for (const auto& name : expected) {
    EXPECT_TRUE(std::find(files.begin(), files.end(), name) != files.end()) << name;
  }
  uintmax_t total = 0;
  // Files beyond the expected 21 are accepted, but they count towards the 8 MiB limit too.
  for (const auto& name : files)
    total += std::filesystem::file_size(engine::Resources::FullPath("video/" + name));
  EXPECT_LE(total, 8u * 1024 * 1024);
}

class VideoClipTest : public ::testing::TestWithParam<std::string> {};

TEST_P(VideoClipTest, DecodesToItsEndWithTheExpectedSizeAndLength) {
  engine::ScopedLogCapture log;
  platform::FfmpegVideoBackend backend;
  platform::RecordingVideoAudioSink sink;
  engine::Services services;
  services.Provide(backend);
  services.Provide(sink);
  VideoPlayer::SetLockstep(true);
  {
    // The inner block destroys the world and its player before the services, sink and backend they
    // use.
    engine::World world;
    world.SetServices(services);
    auto* player = world.CreateObject("Video")->AddComponent<VideoPlayer>();
    // Keeps playback from starting before the handlers and the clip are set.
    player->PlayOnAwake = false;
    int ended = 0, errors = 0;
    player->Event_LoopPointReached.Add([&](VideoPlayer*) { ++ended; });
    player->Event_ErrorReceived.Add([&](VideoPlayer*, std::string) { ++errors; });
    player->SetClip("video/" + GetParam());
    player->Play();
    // Large steps: every picture is still decoded, most are skipped unseen.
    for (int i = 0; i < 400 && ended == 0 && errors == 0; ++i) world.Step(0.1f);
    EXPECT_EQ(errors, 0);
    // Stops here if the clip did not end, as the checks on its final time would mean little.
    ASSERT_EQ(ended, 1);
    EXPECT_EQ(player->Width(), 854);
    EXPECT_EQ(player->Height(), 480);
    EXPECT_DOUBLE_EQ(player->FrameRate(), 30.0);
    EXPECT_TRUE(player->HasAudio());
    const bool trailer = GetParam() == "trailer.webm";
    EXPECT_GE(player->Length(), trailer ? 15.0 : 4.0);
    EXPECT_LE(player->Length(), trailer ? 30.0 : 6.0);
    // The pictures really run to the stated length.
    EXPECT_NEAR(player->Time(), player->Length(), 0.15);
    // Catches errors that were logged without raising the error event.
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
  }
  VideoPlayer::SetLockstep(false);
}

INSTANTIATE_TEST_SUITE_P(Clips, VideoClipTest, ::testing::ValuesIn(ClipFiles()),
                         [](const auto& instance) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "tallo_01.webm" becomes "tallo_01_webm". Names must stay
                           // distinct after the replacement.
                           std::string name = instance.param;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

}  // namespace
