// The SDL_mixer backend without a sound card: SDL's disk audio driver writes the mixed
// output to a file, which the tests read back to hear what played and when.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "audio_test_support.h"
#include "engine/log.h"
#include "engine/video/audio_manager_video_sink.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/sdl/mixer_library.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_audio_ring.h"

namespace {

using audio_test::AudioAssets;
namespace fs = std::filesystem;

// Sets an environment variable for the scope and restores it after.
class ScopedEnv {
 public:
  // The variable name is kept as a bare pointer and must outlive the object, as a string literal
  // does. The old value is copied before setenv, which may make the pointer from getenv invalid.
  ScopedEnv(const char* variable, const std::string& value) : name(variable) {
    if (const char* old = std::getenv(name)) saved = old;
    had = std::getenv(name) != nullptr;
    ::setenv(name, value.c_str(), 1);
  }
  // Objects declared after this one are destroyed first, so an audio device opened later in the
  // same scope closes while the variable is still set.
  ~ScopedEnv() {
    if (had) {
      ::setenv(name, saved.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  const char* name;
  std::string saved;
  // Tells a variable that was unset from one that was set but empty; the first has to be removed
  // again, not set to nothing.
  bool had = false;
};

// Loudest sample (0..1) of the 16-bit stereo capture between two times.
float Peak(const std::vector<int16_t>& samples, double from, double to) {
  // The time is cut to a whole frame before it is doubled for the two channels, so the window
  // starts on a left sample: 0.5 s at 48000 Hz is frame 24000, sample 48000. A negative start
  // becomes 0, and a window past the end or turned round is empty and gives 0.
  const auto begin = static_cast<size_t>(std::max(0.0, from) * platform::SdlAudio::FREQUENCY) * 2;
  const auto end =
      std::min(samples.size(), static_cast<size_t>(to * platform::SdlAudio::FREQUENCY) * 2);
  // Held as int, because the magnitude of -32768 does not fit in 16 bits.
  int peak = 0;
  for (size_t i = begin; i < end; ++i)
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return static_cast<float>(peak) / 32768.0f;
}

// A writer and a reader on their own threads, a ring much smaller than what passes
// through it, odd chunk sizes that wrap at every place: every sample arrives once, in order.
TEST(SdlAudioRing, EverySampleArrivesOnceAndInOrderAcrossThreads) {
  // A capacity that shares no factor with the chunk sizes, so the wrap falls at ever different
  // places within a chunk.
  platform::SdlAudioRing ring(97);
  constexpr int TOTAL = 200000;
  std::thread writer([&] {
    std::vector<int16_t> chunk;
    for (int next = 0; next < TOTAL;) {
      chunk.clear();
      for (int i = 0; i < 1 + next % 37 && next + i < TOTAL; ++i) {
        // The count is folded at 30000 to fit 16 bits; the full index is checked at the end
        // against the same folding.
        chunk.push_back(static_cast<int16_t>((next + i) % 30000));
      }
      // Write may take fewer samples than offered. The count moves on by what was taken, and the
      // rest is built again: if 10 of the 37 samples offered from 36 fit, the next chunk starts at
      // 46.
      next += static_cast<int>(ring.Write(chunk.data(), chunk.size()));
      if (ring.Free() == 0) std::this_thread::yield();
    }
  });
  std::vector<int16_t> got;
  int16_t out[53];
  while (got.size() < static_cast<size_t>(TOTAL)) {
    // Asks for 1 to 53 samples, never more than the buffer holds.
    const size_t n = ring.Read(out, 1 + got.size() % 53);
    got.insert(got.end(), out, out + n);
    if (n == 0) std::this_thread::yield();
  }
  // The reader has all samples by now, so the writer has nothing left to wait for and the join
  // returns.
  writer.join();
  // Something written twice would still be lying in the ring.
  EXPECT_EQ(ring.Available(), 0u);
  EXPECT_EQ(ring.Free(), ring.Capacity());
  for (int i = 0; i < TOTAL; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], i % 30000) << i;
}

TEST(SdlAudioBackend, WithoutADeviceOpeningFailsAndTheGameRunsOnSilently) {
  // No such driver, or a driver without such a device: either way SDL_mixer and the
  // libraries it brought in are let go again.
  for (const auto& [name, device] : {std::pair{"no_such_driver", ""}, {"alsa", "hw:99,99"}}) {
    ScopedEnv driver("SDL_AUDIODRIVER", name);
    ScopedEnv dev("AUDIODEV", device);
    std::string error;
    EXPECT_EQ(platform::SdlAudio::Open(error), nullptr) << name;
    // The caller needs a reason to log when it falls back.
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::MixerLibrary::IsOpen()) << name;
  }
  // The window build falls back to the recording backend with one info line; ALSA's own
  // complaints about the missing device go to the log at debug level, not the terminal.
  // (The run is long enough for the device's opening to end under ThreadSanitizer too.)
  const fs::path dir = fs::temp_directory_path() / ("tallos_noaudio_" + std::to_string(::getpid()));
  for (const char* driver :
       {"SDL_AUDIODRIVER=no_such_driver", "SDL_AUDIODRIVER=alsa AUDIODEV=hw:99,99"}) {
    // Starts from an empty directory, so that the dump of the previous driver's run cannot be
    // taken for this one's.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command =
        std::string(driver) + " " + TALLOS_EXE +
        " --seed 1 --quit-after 1.5 --size 320x240 --data-dir " + (dir / "data").string() +
        " --dump " + (dir / "dump.json").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    // The assignments in front of the command hold for the child process alone; this test's own
    // environment is unchanged.
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << driver;
    std::ifstream in(dir / "dump.json");
    // With exceptions off, a dump that is absent or cut short becomes a discarded value, which the
    // check for an object then reports.
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << driver;
    size_t lines = 0, alsaLines = 0;
    for (const auto& line : dump["log"]) {
      const std::string text = line["text"];
      if (text.starts_with("[Audio] No audio device could be opened")) {
        ++lines;
        EXPECT_EQ(line["level"], "info");
      } else if (text.starts_with("[Audio] ALSA: ")) {
        ++alsaLines;
        EXPECT_EQ(line["level"], "debug");
      }
    }
    // Without a display the game runs headless, which opens no device to begin with.
    const bool headless = dump["log"].dump().find("Running headless") != std::string::npos;
    EXPECT_EQ(lines, headless ? 0u : 1u) << driver;
    const bool alsa = std::string(driver).find("alsa") != std::string::npos;
    // Checked both ways: there must be ALSA lines when its driver was tried, and none with the
    // unknown driver or when headless.
    EXPECT_EQ(alsaLines > 0, alsa && !headless) << driver;
    std::ifstream outFile(dir / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(outFile)), {});
    // ALSA's default handler prints to stderr with this prefix, and the command sends stderr to
    // the same file as stdout.
    EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << driver << "\n" << out;
  }
  fs::remove_all(dir);
}

TEST(SdlAudioBackend, TheDiskDriverHearsClipsWhenPlayedAndSilenceWhenMutedOrAtMinus80) {
  AudioAssets assets;
  const fs::path capture = assets.root / "capture.raw";
  // SDL reads both variables when the audio device is opened, so they are set before Open.
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());
  std::string error;
  auto opened = platform::SdlAudio::Open(error);
  ASSERT_NE(opened, nullptr) << error;
  // The clock starts as soon as the device is open, so its seconds can be used as positions in the
  // capture. The tests below allow about 0.1 s for buffers and the start itself.
  const auto start = std::chrono::steady_clock::now();
  // The manager takes over the backend below. This pointer is for waiting on the loads and is
  // valid only as long as the manager lives.
  platform::SdlAudio* sdl = opened.get();
  double played = 0.0;
  double silenced = 0.0;
  {
    engine::AudioManager manager(std::move(opened));
    manager.LoadMixers();
    manager.LoadGroups();
    manager.PreloadGroup("sfx_one");
    manager.PreloadClip("audio/sfx/tone_long.ogg");
    // Both clips are loaded before the timed part, as a load during the play would move the start
    // of the sound.
    sdl->WaitForLoads();
    auto seconds = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The capture grows in real time, so this loop sleeps between updates instead of jumping the
    // clock ahead.
    auto runUntil = [&](double t) {
      while (seconds() < t) {
        manager.Update(seconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    runUntil(0.3);
    engine::ClipPlay voice;
    voice.clip = "audio/sfx/tone_long.ogg";
    voice.output = "TLVOMixer/TLVO";
    manager.Update(seconds());
    played = seconds();
    ASSERT_NE(manager.PlayClip(voice), 0u);
    runUntil(0.6);
    silenced = seconds();
    // The clip lasts 1 s from about 0.3 s and would sound until 1.3 s. The silence from 0.6 s on
    // is therefore the mixer's doing, not the clip's end.
    manager.SetMixerFloat("TLVOMixer", "TLVOVolume", -80.0f);
    runUntil(1.5);
    manager.MuteAll();
    // Started while muted, to show that the mute also holds for voices that begin after it.
    manager.Play("sfx_one");
    runUntil(2.0);
    manager.StopBus("sfx");
    manager.StopBus("voice");

    // The manager, and with it the device, closes here; then the capture is read.
  }
  // The file is complete only once the device has closed, hence the block above.
  std::ifstream raw(capture, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // Peak gives 0 for a window past the end, so without enough samples the checks for silence would
  // pass on no data.
  ASSERT_GT(samples.size(), static_cast<size_t>(1.5 * platform::SdlAudio::FREQUENCY * 2));
  EXPECT_LT(Peak(samples, 0.0, played - 0.1), 0.001f) << "sound before the play";
  // The fixture tones peak at 1/8 of full scale.
  EXPECT_GT(Peak(samples, played + 0.05, silenced - 0.05), 0.05f)
      << "the clip is not heard when played";
  // 300 is well above silence and well below the tone's peak of 4096. The index counts samples of
  // both channels, hence the halving to frames below.
  size_t onset = 0;
  while (onset < samples.size() && std::abs(static_cast<int>(samples[onset])) < 300) ++onset;
  EXPECT_NEAR(static_cast<double>(onset / 2) / platform::SdlAudio::FREQUENCY, played, 0.08)
      << "the clip starts late or early";
  EXPECT_LT(Peak(samples, silenced + 0.1, 1.9), 0.001f) << "sound at -80 dB or while muted";
}

TEST(SdlAudioBackend, APitchedVoicePlaysAResampledCopy) {
  AudioAssets assets;
  const fs::path capture = assets.root / "pitch.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());
  std::string error;
  auto sdl = platform::SdlAudio::Open(error);
  ASSERT_NE(sdl, nullptr) << error;
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<std::string> problems;
  // Twice as fast: the one-second tone lasts half a second.
  sdl->Start(1, {"audio/sfx/tone_long.ogg", 1.0f, 2.0f, false, false});
  // Negative means not seen yet; 0 could be a real time.
  double began = -1.0;
  double ended = -1.0;
  while (seconds() < 1.5 && ended < 0.0) {
    sdl->Update(problems);
    // The voice may not count as playing until its clip is ready, so the length is measured from
    // the first time it is seen playing and not from Start.
    if (began < 0.0 && sdl->IsPlaying(1)) began = seconds();
    if (sdl->IsPlaying(1)) {
      ended = -1.0;
    } else if (began >= 0.0) {
      ended = seconds();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(problems.empty());
  ASSERT_GE(ended, 0.0) << "still playing after 1.5 s";
  // The length is seen through polls about 5 ms apart, which the tolerance has to cover along with
  // the device's buffer.
  EXPECT_NEAR(ended - began, 0.5, 0.1);
}

TEST(SdlAudioBackend, DecodedClipsStayWithinTheBudgetAndAFreedClipPlaysAgain) {
  AudioAssets assets;
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", (assets.root / "budget.raw").string());
  std::string error;
  auto sdl = platform::SdlAudio::Open(error);
  ASSERT_NE(sdl, nullptr) << error;
  // One-second clips (about 190 kB decoded each), more than the budget holds.
  const size_t clipBytes = platform::SdlAudio::FREQUENCY * 4;
  // Eight clips more than fit, so some must be freed along the way whatever the budget is.
  const int count = static_cast<int>(platform::SdlAudio::DECODED_BUDGET / clipBytes) + 8;
  fs::create_directories(assets.root / "audio" / "budget");
  auto clip = [](int k) { return "audio/budget/clip_" + std::to_string(k) + ".ogg"; };
  for (int k = 0; k < count; ++k) {
    // Links to one file under different names: the cache sees separate clips without the test
    // storing many copies.
    fs::create_symlink(audio_test::FixtureClip("tone_long.ogg"), assets.root / clip(k));
    sdl->Preload(clip(k));
  }
  sdl->WaitForLoads();
  std::vector<std::string> problems;
  sdl->Update(problems);
  EXPECT_EQ(sdl->DecodedBytes(), 0u) << "preloading keeps clips compressed";
  size_t most = 0;
  for (int k = 0; k < count; ++k) {
    const engine::VoiceId id = static_cast<engine::VoiceId>(k + 1);
    sdl->Start(id, {clip(k), 1.0f, 1.0f, false, false});
    // Waiting and then updating makes the voice start in this round, so each clip is really
    // decoded before it is stopped.
    sdl->WaitForLoads();
    sdl->Update(problems);
    EXPECT_TRUE(sdl->IsPlaying(id)) << clip(k);
    sdl->Stop(id);
    // Measured after the stop, when the clip is no longer in use and may be freed.
    most = std::max(most, sdl->DecodedBytes());
  }
  // One clip above the budget is allowed, for the one just decoded.
  EXPECT_LE(most, platform::SdlAudio::DECODED_BUDGET + clipBytes);
  // The first clip was freed long ago: it is decoded again and plays to its end.
  const engine::VoiceId again = 1000;
  sdl->Start(again, {clip(0), 1.0f, 1.0f, false, false});
  sdl->WaitForLoads();
  const auto start = std::chrono::steady_clock::now();
  // The clip lasts one second; the limit of three keeps a voice that never ends from hanging the
  // test.
  while (sdl->IsPlaying(again) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    sdl->Update(problems);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(sdl->IsPlaying(again)) << "the replay never started or never ended";
  EXPECT_TRUE(problems.empty());
}

TEST(SdlAudioBackend, PlaylistsStreamThroughTheMusicHookAndMuteToSilence) {
  AudioAssets assets;
  engine::ScopedLogCapture log;
  const fs::path capture = assets.root / "music.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());
  std::string error;
  auto opened = platform::SdlAudio::Open(error);
  ASSERT_NE(opened, nullptr) << error;
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double muted = 0.0;
  {
    engine::AudioManager manager(std::move(opened));
    manager.LoadGroups();
    auto runUntil = [&](double t) {
      while (seconds() < t) {
        manager.Update(seconds());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    // Brings the manager's clock up to real time first, so that the playlist is not timed from a
    // moment already past.
    manager.Update(seconds());
    manager.PlayPlaylist("music_game");
    // a (1 s), b from 0.8 s (0.5 s), a again from 1.1 s: two tracks cross-fading.
    runUntil(1.2);
    // Track b runs until 1.3 s and a came back at 1.1 s, so both are live at 1.2 s.
    EXPECT_EQ(manager.VoiceCount(), 2u);
    muted = seconds();
    manager.MuteAllPlaylists();
    runUntil(1.8);
  }
  std::ifstream raw(capture, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // The tones peak at 1/8 of full scale; the playlist's volume is 0.5.
  EXPECT_GT(Peak(samples, 0.2, 0.7), 0.04f) << "the first track is not heard";
  EXPECT_GT(Peak(samples, 1.05, muted - 0.05), 0.04f) << "the second track is not heard";
  // The expected peak is 0.125 * 0.5 = 0.0625, between the two limits. Without the playlist's
  // volume it would be 0.125.
  EXPECT_LT(Peak(samples, 0.2, 0.7), 0.07f) << "the playlist's volume is not applied";
  EXPECT_LT(Peak(samples, muted + 0.1, 1.75), 0.001f) << "muted music is heard";
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

TEST(SdlAudioBackend, AVideosSoundIsHeardThroughTheEffectsBusAndMutedWithIt) {
  engine::ScopedLogCapture log;
  const fs::path dir =
      fs::temp_directory_path() / ("tallos_video_sound_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path capture = dir / "video.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", capture.string());
  std::string error;
  auto opened = platform::SdlAudio::Open(error);
  ASSERT_NE(opened, nullptr) << error;
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double played = 0.0;
  double muted = 0.0;
  {
    // The order of declaration matters: the world and its player are in an inner block and go
    // first, while the sink, the video backend and the manager they use still exist.
    engine::AudioManager manager(std::move(opened));
    engine::Services services;
    services.Provide(manager);
    services.MakeRunCurrent();
    platform::FfmpegVideoBackend video;
    engine::AudioManagerVideoSink sink;
    services.Provide(video);
    services.Provide(sink);
    {
      engine::World world;
      world.SetServices(services);
      manager.Attach(world);
      auto* player = world.CreateObject("Video")->AddComponent<engine::VideoPlayer>();
      // The start is left to the Play call below, so there is a known stretch of silence to check
      // before it.
      player->PlayOnAwake = false;
      player->SetClip("video/tallo_05.webm");
      double last = seconds();
      auto runUntil = [&](double t) {
        while (seconds() < t) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          const double now = seconds();
          // The world is stepped by the real time that has passed, so the video's clock keeps pace
          // with the device writing the capture.
          world.Step(static_cast<float>(now - last));
          last = now;
        }
      };
      runUntil(0.3);
      player->Play();
      runUntil(0.5);
      ASSERT_TRUE(player->IsPlaying());
      // Works back to when the clip began from its own position: at 0.5 s with 0.18 s played, it
      // began at 0.32 s. A position of 0 means it is only starting now.
      played = player->Time() > 0.0 ? seconds() - player->Time() : seconds();
      runUntil(2.0);
      muted = seconds();
      // Nothing here mutes the player itself, so the silence that follows must come through the
      // audio manager.
      manager.MuteAll();
      runUntil(2.6);
      // Stopped while the manager and the device are still open.
      player->Stop();
    }
  }
  std::ifstream raw(capture, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  ASSERT_GT(samples.size(), static_cast<size_t>(2.0 * platform::SdlAudio::FREQUENCY * 2));
  EXPECT_LT(Peak(samples, 0.0, played - 0.1), 0.001f) << "sound before the clip plays";
  // The peak over the whole stretch is taken, so quiet moments in the clip do no harm.
  EXPECT_GT(Peak(samples, played + 0.1, muted - 0.1), 0.05f) << "the clip's sound is not heard";
  EXPECT_LT(Peak(samples, muted + 0.1, 2.5), 0.001f) << "the clip is heard while muted";
  // Problems in decoding or in the sink would be logged rather than thrown, so the log is checked
  // as well.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
  fs::remove_all(dir);
}

}  // namespace
