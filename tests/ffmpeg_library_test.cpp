// FFmpeg is opened on the first clip: present, it plays; missing (or the wrong library),
// the game logs one line, every clip fails on its own and nothing waits.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/video/video_audio_sink.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_library.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/recording_video_audio_sink.h"

namespace {

// One frame at 60 per second, so the loop of 60 steps below covers at most one second of game
// time.
constexpr float DT = 1.0f / 60.0f;

TEST(FfmpegLibraryTest, OpensTheInstalledLibrariesOrNamesWhatIsMissing) {
  platform::FfmpegLibrary installed;
  EXPECT_TRUE(installed.IsLoaded()) << installed.Problem();
  EXPECT_NE(installed.avformat_open_input, nullptr);

  platform::FfmpegLibrary absent({"libavutil-not-here.so.0"});
  EXPECT_FALSE(absent.IsLoaded());
  EXPECT_NE(absent.Problem().find("libavutil-not-here.so.0"), std::string::npos);

  // A library that opens but is not FFmpeg.
  platform::FfmpegLibrary wrong({"libm.so.6"});
  EXPECT_FALSE(wrong.IsLoaded());
  // The maths library opens without trouble, so the failure comes from looking up a function, and
  // the message names that function instead of a file.
  EXPECT_EQ(wrong.Problem(), "no function av_log_set_level");
}

TEST(FfmpegLibraryTest, WithoutTheLibraryEachClipFailsAndTheBackendSaysWhyOnce) {
  engine::ScopedLogCapture log;
  platform::FfmpegVideoBackend backend({"libavformat-not-here.so.0"});
  platform::RecordingVideoAudioSink sink;
  engine::Services services;
  services.Provide(backend);
  services.Provide(sink);
  // The setting is static and shared by all players, so it is put back below, or later tests in
  // this process would inherit it.
  engine::VideoPlayer::SetLockstep(true);
  {
    // The inner scope destroys the world and its players before lockstep is switched off and the
    // log is counted.
    engine::World world;
    world.SetServices(services);
    int errors = 0;
    std::vector<engine::VideoPlayer*> players;
    // Two clips tell the two kinds of message apart: the backend's line must appear once, the
    // player's once per clip.
    for (int i = 0; i < 2; ++i) {
      auto* player = world.CreateObject("Video")->AddComponent<engine::VideoPlayer>();
      // Leaves the explicit Play below, after the handler and clip are set, as what starts the
      // clip.
      player->PlayOnAwake = false;
      player->Event_ErrorReceived.Add([&](engine::VideoPlayer*, std::string) { ++errors; });
      player->SetClip("video/tallo_03.webm");
      player->Play();
      players.push_back(player);
    }
    // Stops as soon as both errors arrive; the bound turns a player that waits forever into a
    // failed count.
    for (int i = 0; i < 60 && errors < 2; ++i) world.Step(DT);
    EXPECT_EQ(errors, 2);
    for (auto* player : players) EXPECT_FALSE(player->IsPlaying());
  }
  engine::VideoPlayer::SetLockstep(false);
  EXPECT_EQ(log->Count("[FfmpegVideoBackend] Load: the video library is missing"), 1u);
  EXPECT_EQ(log->Count("libavformat-not-here.so.0"), 1u);
  EXPECT_EQ(log->Count("[VideoPlayer]"), 2u);
}

}  // namespace
