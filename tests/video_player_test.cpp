// The video player on FFmpeg: a real reward clip prepares, shows its pictures by the
// game clock, reaches its end once, stops and rewinds; broken files give one error and
// no hang; every notification arrives on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/video/video_audio_sink.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/recording_video_audio_sink.h"

namespace {

using engine::VideoPlayer;

// Plays a real clip, damaged files and two scripted decoders through one VideoPlayer and checks
// its clock, pictures, sound and notifications. The fixture creates the player and counts its
// events, noting those that arrive on another thread. A test then names a source, calls Prepare or
// Play and steps the world, which is what moves the player on. Lockstep is on by default to make
// the results repeatable; the tests about real time switch it off and sleep between steps. A test
// with its own backend provides it before the player opens a decoder.
constexpr float DT = 1.0f / 60.0f;
// The tests depend on this clip's 854 x 480 pictures, 30 per second, its length of about 5 s, and
// blue sky over green grass at the start. A replacement needs the same or new expectations.
constexpr const char* CLIP = "video/tallo_03.webm";

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EventRecorder::Clear();
    services.Provide(backend);
    services.Provide(sink);
    world.SetServices(services);
    VideoPlayer::SetLockstep(true);
    player = world.CreateObject("Video")->AddComponent<VideoPlayer>();
    player->PlayOnAwake = false;
    player->Event_PrepareCompleted.Add([this](VideoPlayer*) { Note(prepared); });
    player->Event_LoopPointReached.Add([this](VideoPlayer*) { Note(ended); });
    player->Event_ErrorReceived.Add([this](VideoPlayer*, std::string) { Note(errors); });
  }
  void TearDown() override {
    // The callbacks capture the fixture, whose counters are declared after the world and so go
    // before it. Destroying the player here ends its work while everything it uses still exists.
    world.DestroyImmediate(&player->GetGameObject());
    VideoPlayer::SetLockstep(false);
  }

  // `mainThread` is taken when the fixture is constructed, on the thread that also runs the test
  // and steps the world.
  void Note(int& counter) {
    ++counter;
    if (std::this_thread::get_id() != mainThread) ++offMainThread;
  }
  void Run(double seconds) {
    // Rounded, since 1.0 / DT is 59.999997 with a float DT; truncated, it would run 59 frames and
    // the exact clock checks would fail.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / DT)); i < n; ++i) world.Step(DT);
  }
  // Steps until the predicate holds or `seconds` of game time pass.
  template <class F>
  bool RunUntil(F done, double seconds) {
    // The condition is tested before each step, so one that already holds costs no frame, and
    // again after the last step.
    for (int i = 0, n = static_cast<int>(seconds / DT); i < n && !done(); ++i) world.Step(DT);
    return done();
  }
  size_t VideoSoundStarts() const {
    size_t n = 0;
    for (const auto& e : engine::EventRecorder::Section("sounds")) {
      n += e.value("group", "") == platform::RecordingVideoAudioSink::GROUP;
    }
    return n;
  }

  engine::ScopedLogCapture log;
  platform::FfmpegVideoBackend backend;
  platform::RecordingVideoAudioSink sink;
  engine::Services services;
  engine::World world;
  VideoPlayer* player = nullptr;
  std::thread::id mainThread = std::this_thread::get_id();
  int prepared = 0, ended = 0, errors = 0, offMainThread = 0;
};

TEST_F(VideoPlayerTest, RealClipShowsItsPicturesByTheClockAndEndsOnce) {
  player->SetClip(CLIP);
  player->Prepare();
  ASSERT_TRUE(RunUntil([&] { return player->IsPrepared(); }, 1.0));
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(player->Width(), 854);
  EXPECT_EQ(player->Height(), 480);
  EXPECT_DOUBLE_EQ(player->FrameRate(), 30.0);
  EXPECT_FALSE(player->IsPlaying());
  ASSERT_TRUE(player->TargetTexture());

  player->Play();
  EXPECT_TRUE(player->IsPlaying());
  // This step shows picture 0 and leaves the clock at 0, which is why 60 further steps give 1.0 s
  // and not 1.0 + DT.
  world.Step(DT);
  EXPECT_EQ(player->Frame(), 0);
  // Rows run from the top: sky above, grass below (the confetti flies later).
  const engine::Color sky = player->TargetTexture()->GetPixel(20, 10);
  const engine::Color grass = player->TargetTexture()->GetPixel(20, 470);
  EXPECT_GT(sky.b, 0.85f);
  EXPECT_GT(sky.b, sky.r);
  EXPECT_GT(grass.g, grass.b + 0.15f);

  const uint64_t version = player->TargetTexture()->Version();
  Run(1.0);  // 60 more frames: the clock is at 1 s
  EXPECT_NEAR(player->Time(), 1.0, 1e-6);
  EXPECT_EQ(player->Frame(), 30);
  // Two steps pass for each picture at 30 per second, so the texture must change 30 times in 60
  // steps: a higher count would mean pictures uploaded twice, a lower one pictures skipped.
  EXPECT_EQ(player->TargetTexture()->Version(), version + 30);
  EXPECT_EQ(player->DroppedFrames(), 0u);
  EXPECT_EQ(VideoSoundStarts(), 1u);
  // Sound is queued a little ahead of the pictures, never behind them.
  EXPECT_GE(sink.QueuedFrames(1), static_cast<size_t>(1.0 * 48000));

  ASSERT_TRUE(RunUntil([&] { return ended > 0; }, 6.0));
  EXPECT_NEAR(player->Time(), 5.0, 0.05);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(sink.ActiveChannels(), 0u);
  Run(1.0);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(offMainThread, 0);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(VideoPlayerTest, StopRewindsAndFramesCanBeSet) {
  player->SetClip(CLIP);
  player->Play();  // prepares first
  // Playing is reported from the call on, although the clip is still being prepared.
  EXPECT_TRUE(player->IsPlaying());
  Run(2.0);
  // Two seconds hold 60 pictures; the lower bound leaves room for the time spent preparing.
  EXPECT_GT(player->Frame(), 50);

  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->Time(), 0.0);
  EXPECT_EQ(sink.ActiveChannels(), 0u);
  Run(0.5);
  EXPECT_EQ(player->Time(), 0.0);

  player->Play();
  world.Step(DT);
  EXPECT_EQ(player->Frame(), 0);
  player->SetFrame(90);
  world.Step(DT);
  EXPECT_EQ(player->Frame(), 90);
  // Picture 90 starts at 90 / 30 = 3.0 s, and the step after the seek already advances the running
  // clock by DT.
  EXPECT_NEAR(player->Time(), 3.0 + DT, 1e-6);
  // Seeking backwards must work too, though the decoder is already past this picture.
  player->SetFrame(0);
  world.Step(DT);
  EXPECT_EQ(player->Frame(), 0);
  // A clip played to its end starts over on the next Play.
  ASSERT_TRUE(RunUntil([&] { return ended > 0; }, 6.0));
  player->Play();
  world.Step(DT);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_EQ(player->Frame(), 0);
  EXPECT_EQ(VideoSoundStarts(), 5u);  // play, play, two seeks while playing, replay
  EXPECT_EQ(errors, 0);
}

struct BrokenCase {
  const char* name;
  // Writes the file (or names one) and returns what to give the player.
  std::function<std::string(const std::filesystem::path& dir)> make;
  // Whether pictures beyond the first are expected before the error; the test looks for a Frame()
  // above 0.
  bool playsSomePictures;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

class VideoPlayerBrokenTest : public VideoPlayerTest,
                              public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(VideoPlayerBrokenTest, OneErrorNoEndNoHang) {
  // Each case has its own directory, so cases running at the same time do not touch each other's
  // files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("tallos_video_" + std::string(GetParam().name));
  std::filesystem::create_directories(dir);
  const std::string url = GetParam().make(dir);
  player->SetUrl(url);
  bool sawPicture = false;
  const auto start = std::chrono::steady_clock::now();
  player->Play();
  // Eight seconds of game time are more than the whole clip lasts, so a truncated file is played
  // up to its cut.
  for (int i = 0; i < 8 * 60 && errors == 0; ++i) {
    world.Step(DT);
    sawPicture = sawPicture || player->Frame() > 0;
  }
  // One more second gives a second error, or an end reported after the error, the chance to show
  // up.
  Run(1.0);
  // Measured in real time and below the 5 seconds allowed for preparing, so the error has to come
  // from the file itself and not from the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(offMainThread, 0);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(sawPicture, GetParam().playsSomePictures);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 1u);
  EXPECT_EQ(log->Count("[VideoPlayer]"), 1u);
  // The single error line must name the source, so that a reader of the log can find the bad file.
  EXPECT_EQ(log->Count(url), 1u);
  EXPECT_EQ(sink.ActiveChannels(), 0u);
  std::filesystem::remove_all(dir);
}

std::string Write(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before the path is handed to the player.
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// Cuts the real clip by bytes, wherever that falls: with 0.5, a file of 1001 bytes keeps its first
// 500.
std::string FirstPart(const std::filesystem::path& dir, double fraction) {
  std::ifstream in(engine::Resources::FullPath(CLIP), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Write(dir / "cut.webm",
               bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * fraction)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, VideoPlayerBrokenTest,
    ::testing::Values(
        BrokenCase{"missing", [](const auto& dir) { return (dir / "none.webm").string(); }, false},
        BrokenCase{"empty", [](const auto& dir) { return Write(dir / "empty.webm", ""); }, false},
        BrokenCase{"garbage",
                   [](const auto& dir) {
                     std::string noise(64 * 1024, '\0');
                     // A fixed formula instead of random numbers gives the same bytes in each run:
                     // 0, 138, 25 and so on, repeating after 251.
                     for (size_t i = 0; i < noise.size(); ++i) noise[i] = char(i * 7919 % 251);
                     return Write(dir / "noise.webm", noise);
                   },
                   false},
        BrokenCase{"text", [](const auto& dir) { return Write(dir / "a.webm", "not a video\n"); },
                   false},
        BrokenCase{"header_only", [](const auto& dir) { return FirstPart(dir, 0.01); }, false},
        BrokenCase{"truncated", [](const auto& dir) { return FirstPart(dir, 0.5); }, true},
        BrokenCase{"remote", [](const auto&) { return std::string("http://127.0.0.1/a.webm"); },
                   false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A decoder that never gets the clip ready.
class StuckBackend : public engine::VideoBackend {
 public:
  // Nothing ever marks this decoder's stream as ready or failed, so the player's own time limit
  // has to end the wait.
  std::unique_ptr<engine::VideoDecoder> Open(const std::string&, size_t capacity) override {
    return std::make_unique<engine::VideoDecoder>(capacity);
  }
};

TEST_F(VideoPlayerTest, PrepareThatDoesNotFinishInFiveSecondsFails) {
  StuckBackend stuck;
  services.Provide(stuck);
  VideoPlayer::SetLockstep(false);
  player->SetClip(CLIP);
  player->Play();
  const auto start = std::chrono::steady_clock::now();
  // A step moves the game clock by 16.7 ms but takes little more than 10 ms here, so 5 s of game
  // time would pass in roughly 3 s. The lower bound below therefore shows that the limit counts
  // real time.
  while (errors == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(7)) {
    world.Step(DT);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(errors, 1);
  // Slightly under 5 s, because the waiting began inside Play, before `start` was taken.
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_EQ(prepared, 0);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_TRUE(log->Contains("not prepared within 5 seconds"));
}

// A decoder that plays in real time beside the game's clock, as the browser's does: the
// test hands it each picture a little after the clock has passed that picture's time.
class LaggingBackend : public engine::VideoBackend {
 public:
  std::unique_ptr<engine::VideoDecoder> Open(const std::string&, size_t capacity) override {
    auto decoder = std::make_unique<engine::VideoDecoder>(capacity);
    // Points into the decoder, which belongs to the player after the return, so it may be used
    // only while the player keeps that decoder.
    stream = &decoder->Stream();
    stream->SetReady({4, 4, 30.0, 6.0, false});
    // With the first picture in place the player can finish preparing without any help from the
    // test.
    stream->PushFrame(Picture(0.0));
    return decoder;
  }
  static engine::VideoFrame Picture(double time) {
    engine::VideoFrame picture;
    picture.Time = time;
    picture.Rgba.assign(4 * 4 * 4, 200);
    return picture;
  }
  engine::VideoStream* stream = nullptr;
};

TEST_F(VideoPlayerTest, PicturesBehindTheClockForLongerThanTheTimeoutStillPlayToTheEnd) {
  LaggingBackend lagging;
  services.Provide(lagging);
  VideoPlayer::SetLockstep(false);
  player->SetClip(CLIP);
  player->Play();
  ASSERT_TRUE(RunUntil([&] { return prepared == 1; }, 1.0));
  // Six seconds of real time, each new picture a tenth of a second behind the clock.
  const auto start = std::chrono::steady_clock::now();
  // Picture 0 was pushed when the decoder was opened, so the test goes on with picture 1.
  double next = 1.0 / 30.0;
  // Six seconds exceed the 5 second limit for preparing, so a limit that kept running during
  // playback would raise an error here.
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(6) && errors == 0) {
    world.Step(DT);
    if (errors != 0) break;  // the player has let its decoder go
    // Picture 1, due at 0.033 s, is handed over once the clock reaches 0.133 s. With no room in
    // the stream `next` stays as it is, and the same picture is tried again after the next step.
    if (player->Time() - 0.1 >= next && lagging.stream->HasRoom()) {
      lagging.stream->PushFrame(LaggingBackend::Picture(next));
      next += 1.0 / 30.0;
    }
    // About one frame of real time, so that the game clock and real time run side by side.
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  // Has to stop the test on an error, because the stream used in the next statement would be gone
  // with its decoder.
  ASSERT_EQ(errors, 0);
  lagging.stream->SetEnded();
  EXPECT_TRUE(RunUntil([&] { return ended == 1; }, 1.0));
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

TEST_F(VideoPlayerTest, WindowedRunsDoNotWaitForTheDecoder) {
  VideoPlayer::SetLockstep(false);
  player->SetClip(CLIP);
  player->Play();
  // Real time passes between frames as in a windowed run.
  for (int i = 0; i < 90; ++i) {
    world.Step(DT);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(player->IsPrepared());
  EXPECT_TRUE(player->IsPlaying());
  // How many pictures arrive depends on the speed of the machine, so the test asks only for
  // progress beyond the first.
  EXPECT_GT(player->Frame(), 0);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(offMainThread, 0);
}

}  // namespace
