// A clip's sound goes through the audio manager: it is recorded on the effects bus,
// follows the mute switches and the bus, and ends with the clip.
#include <gtest/gtest.h>

#include "engine/audio/audio_manager.h"
#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/video/audio_manager_video_sink.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/headless_audio.h"

namespace {

using engine::AudioManagerVideoSink;
using engine::VideoPlayer;

// Drives a VideoPlayer through a fixed-step world and follows its sound at three points: the play
// events in the recorder, the live voices in the headless backend, and the voice count in the
// audio manager. The fixture registers the manager, the video backend and the sink as services
// before it creates the player. Two tests play a real clip through that whole path; the last one
// calls PlayStream directly to cover formats that are refused.
constexpr float DT = 1.0f / 60.0f;
constexpr const char* CLIP = "video/tallo_05.webm";

class VideoSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder is shared by the whole process, so plays left by an earlier test would upset
    // the counts taken here.
    engine::EventRecorder::Clear();
    auto recording = std::make_unique<platform::HeadlessAudio>();
    // Taken before the move below: the manager owns the backend afterwards, and this pointer is
    // good only while the manager lives.
    backend = recording.get();
    audio = std::make_unique<engine::AudioManager>(std::move(recording));
    services.Provide(*audio);
    services.MakeRunCurrent();
    world.SetServices(services);
    audio->Attach(world);
    services.Provide(video);
    services.Provide(sink);
    VideoPlayer::SetLockstep(true);
    player = world.CreateObject("Video")->AddComponent<VideoPlayer>();
    player->PlayOnAwake = false;
    player->SetClip(CLIP);
  }
  void TearDown() override {
    // The player goes first, while the manager, sink and video backend still exist. Sink and video
    // are declared after the world, so they are destroyed before it and an object left in the
    // world would outlive them.
    world.DestroyImmediate(&player->GetGameObject());
    VideoPlayer::SetLockstep(false);
    audio.reset();
  }
  void Run(double seconds) {
    // Rounded because DT as a float is slightly more than 1/60: 1.0 / DT gives about 59.999997,
    // which a plain cast would cut to 59 steps instead of 60.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / DT)); i < n; ++i) world.Step(DT);
  }
  std::vector<nlohmann::json> Sounds(const std::string& event) const {
    std::vector<nlohmann::json> found;
    for (const auto& e : engine::EventRecorder::Section("sounds")) {
      if (e.value("event", "") == event && e.value("group", "") == AudioManagerVideoSink::GROUP)
        found.push_back(e);
    }
    return found;
  }
  // The stream's voice in the backend (0 when none is live).
  engine::VoiceId LiveStream() const {
    for (const auto& [id, voice] : backend->Live()) {
      // A stream's voice is told from a clip's by having a stream set and no clip name; the first
      // match is returned.
      if (voice.start.stream && voice.start.clip.empty()) return id;
    }
    return 0;
  }

  engine::ScopedLogCapture log;
  engine::Services services;
  engine::World world;
  platform::HeadlessAudio* backend = nullptr;
  std::unique_ptr<engine::AudioManager> audio;
  platform::FfmpegVideoBackend video;
  AudioManagerVideoSink sink;
  VideoPlayer* player = nullptr;
};

TEST_F(VideoSoundTest, PlaysOnTheEffectsBusFollowsMuteAndEndsWithTheClip) {
  player->Play();
  Run(1.0);
  ASSERT_TRUE(player->IsPlaying());
  const auto plays = Sounds("play");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0]["clip"], CLIP);
  EXPECT_EQ(plays[0]["bus"], "sfx");
  EXPECT_EQ(plays[0]["volume"], 1.0);
  EXPECT_TRUE(plays[0].contains("time"));
  const engine::VoiceId voice = LiveStream();
  ASSERT_NE(voice, 0u);
  // About the second played so far is queued (how far ahead depends on the decoder).
  EXPECT_GE(backend->QueuedFrames(voice), static_cast<size_t>(0.9 * 48000));
  // With 48000 frames to the second, the accepted range is 43200 to 72000.
  EXPECT_LE(backend->QueuedFrames(voice), static_cast<size_t>(1.5 * 48000));

  audio->MuteAll();
  EXPECT_EQ(backend->Live().at(voice).gain, 0.0f);
  EXPECT_EQ(sink.Volume(), 0.0f);
  // Half a second more of playing shows that sound queued after the mute does not bring the gain
  // back.
  Run(0.5);
  EXPECT_EQ(backend->Live().at(voice).gain, 0.0f);
  audio->UnmuteAll();
  EXPECT_EQ(backend->Live().at(voice).gain, 1.0f);
  EXPECT_EQ(sink.Volume(), 1.0f);
  // Music switches leave effects alone.
  audio->MuteAllPlaylists();
  EXPECT_EQ(backend->Live().at(voice).gain, 1.0f);

  bool ended = false;
  player->Event_LoopPointReached.Add([&](VideoPlayer*) { ended = true; });
  // Gives up after 360 steps, six seconds, so a clip that never reports its end fails the next
  // check instead of looping forever.
  for (int i = 0; i < 6 * 60 && !ended; ++i) world.Step(DT);
  ASSERT_TRUE(ended);
  EXPECT_EQ(LiveStream(), 0u);
  EXPECT_EQ(audio->VoiceCount(), 0u);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(VideoSoundTest, StoppingTheBusSilencesTheClipWhichPlaysOnQuietly) {
  player->Play();
  Run(0.5);
  ASSERT_NE(LiveStream(), 0u);
  audio->StopBus("sfx");
  EXPECT_EQ(LiveStream(), 0u);
  Run(1.0);  // the player still queues: nothing comes of it
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_EQ(LiveStream(), 0u);
  // A seek starts the sound again from the new place.
  player->SetFrame(30);
  // The new voice is looked for only after one step, which gives the player a frame to act on the
  // seek.
  world.Step(DT);
  EXPECT_NE(LiveStream(), 0u);
  // One play from Play() and one from the seek; the second spent on the stopped bus added none.
  EXPECT_EQ(Sounds("play").size(), 2u);
  player->Stop();
  EXPECT_EQ(LiveStream(), 0u);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(VideoSoundTest, AStreamOfAFormatThatCannotPlayIsOneLineAndNoVoice) {
  // Each pair has one value out of range: no rate, no channels, too many channels, too high a
  // rate. Four refusals must give exactly four log lines.
  for (auto [rate, channels] : {std::pair{0, 2}, {48000, 0}, {48000, 7}, {1000000, 2}}) {
    engine::StreamPlay play;
    play.clip = "bad";
    play.rate = rate;
    play.channels = channels;
    EXPECT_EQ(audio->PlayStream(play), 0u);
  }
  EXPECT_EQ(log->Count("[AudioManager] PlayStream: the stream's format cannot be played"), 4u);
  EXPECT_EQ(audio->VoiceCount(), 0u);
  const int16_t samples[4] = {1, 2, 3, 4};
  audio->QueueStream(12345, samples);  // no such voice: ignored
}

}  // namespace
