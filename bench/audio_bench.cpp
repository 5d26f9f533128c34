// Sound: a frame with twenty faces lip-syncing, a burst of plays in one frame, loading
// every clip of a groups file (headers only, and preloaded by the SDL_mixer backend), and
// the first play of a preloaded clip (decoded when played), and how long the audio thread
// and the main thread keep each other waiting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/lipsync_player.h"
#include "engine/log.h"
#include "engine/world.h"
#include "platform/sdl/sdl_audio.h"
#include "tests/audio_test_support.h"

namespace {

constexpr float DT = 1.0f / 60;

// One frame of twenty faces speaking: the manager's update, each player reading its
// voice's play position and swapping the mouth sprite.
void BM_LipsyncTwentyPlayersFrame(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  audio_test::AudioAssets assets;
  engine::World world;
  assets.manager->Attach(world);
  std::vector<engine::LipsyncPlayer*> players;
  for (int n = 1; n <= 20; ++n) {
    engine::GameObject* face = engine::SceneIO::Instantiate(world, "prefabs/tallo/face_1x1.json");
    players.push_back(face->GetComponent<engine::LipsyncPlayer>());
  }
  const std::string clip = "audio/voice/en/tallo_01_hello.lipsync.json";
  world.Step(DT);
  for (auto _ : state) {
    for (engine::LipsyncPlayer* player : players) {
      if (!player->IsPlaying()) player->Play(clip);
    }
    world.Step(DT);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_LipsyncTwentyPlayersFrame)->Unit(benchmark::kMicrosecond);

// A hundred plays of capped groups started in one frame, and the frame's update.
void BM_HundredPlaysInOneFrame(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  audio_test::AudioAssets assets;
  const char* groups[] = {"sfx_tap", "vo_tallo_05_hello", "vo_count_03", "sfx_turns"};
  double now = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) assets.manager->Play(groups[i % 4]);
    now += DT;
    assets.manager->Update(now);
    state.PauseTiming();
    engine::EventRecorder::Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_HundredPlaysInOneFrame)->Unit(benchmark::kMicrosecond);

size_t PreloadEverything(engine::AudioManager& manager) {
  size_t clips = 0;
  for (const auto& [name, group] : manager.Data().groups) {
    for (const auto& [language, list] : group.clips) {
      for (const std::string& clip : list) {
        manager.PreloadClip(clip);
        ++clips;
      }
    }
  }
  return clips;
}

// Reading the groups file and the header of every clip it names, in every language.
void BM_LoadEveryClipOfGroupsFileHeaders(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  audio_test::AudioAssets assets;
  size_t clips = 0;
  for (auto _ : state) {
    engine::AudioManager manager(std::make_unique<platform::HeadlessAudio>());
    manager.LoadGroups();
    clips = PreloadEverything(manager);
  }
  state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_LoadEveryClipOfGroupsFileHeaders)->Unit(benchmark::kMillisecond);

// The same, preloaded by the SDL_mixer backend's loader thread (the compressed files read
// into memory; disk audio driver, no sound card).
void BM_PreloadEveryClipOfGroupsFile(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  audio_test::AudioAssets assets;
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  size_t clips = 0;
  for (auto _ : state) {
    std::string error;
    auto sdl = platform::SdlAudio::Open(error);
    if (!sdl) {
      state.SkipWithError(error.c_str());
      break;
    }
    platform::SdlAudio* raw = sdl.get();
    engine::AudioManager manager(std::move(sdl));
    manager.LoadGroups();
    clips = PreloadEverything(manager);
    raw->WaitForLoads();
  }
  state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_PreloadEveryClipOfGroupsFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the play of a preloaded one-second clip to its voice on a mixer channel: the clip
// is decoded then (a new clip each time, so none is decoded already).
void BM_FirstPlayOfAPreloadedClip(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  audio_test::AudioAssets assets;
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  std::string error;
  auto sdl = platform::SdlAudio::Open(error);
  if (!sdl) {
    state.SkipWithError(error.c_str());
    return;
  }
  constexpr int CLIPS = 200;
  std::filesystem::create_directories(assets.root / "audio" / "first_play");
  auto clip = [](int k) { return "audio/first_play/clip_" + std::to_string(k) + ".ogg"; };
  for (int k = 0; k < CLIPS; ++k) {
    std::filesystem::create_symlink(audio_test::FixtureClip("tone_long.ogg"),
                                    assets.root / clip(k));
    sdl->Preload(clip(k));
  }
  sdl->WaitForLoads();
  std::vector<std::string> problems;
  sdl->Update(problems);
  engine::VoiceId id = 0;
  for (auto _ : state) {
    ++id;
    sdl->Start(id, {clip(static_cast<int>(id % CLIPS)), 1.0f, 1.0f, false, false});
    sdl->WaitForLoads();
    sdl->Update(problems);
    state.PauseTiming();
    sdl->Stop(id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPlayOfAPreloadedClip)->Unit(benchmark::kMillisecond)->Iterations(150);

}  // namespace

// The real audio thread (disk driver, paced like a device) mixing two streamed music
// tracks and a stream of clips while the main thread runs frames of gain changes,
// is-playing checks, starts, stops and updates. Reported: the longest audio callback and
// the longest single main-thread call into the backend (its wait on the audio thread
// included), in microseconds, over about two seconds.
void BM_AudioThreadAndMainThreadWaits(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  audio_test::AudioAssets assets;
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  const std::filesystem::path music = std::filesystem::path(TALLOS_SOURCE_DIR) / "assets";
  std::filesystem::create_directories(assets.root / "audio" / "music_bench");
  for (const char* track : {"game_loop.ogg", "title_loop.ogg"}) {
    std::filesystem::create_symlink(music / "audio" / "music" / track,
                                    assets.root / "audio" / "music_bench" / track);
  }
  std::string error;
  auto sdl = platform::SdlAudio::Open(error);
  if (!sdl) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string clip = "audio/voice/en/tallo_01_hello.ogg";
  sdl->Preload(clip);
  sdl->WaitForLoads();
  std::vector<std::string> problems;
  sdl->Update(problems);
  using Clock = std::chrono::steady_clock;
  double longestMain = 0.0;
  double longestCallback = 0.0;
  auto timed = [&](auto&& call) {
    const auto start = Clock::now();
    call();
    longestMain =
        std::max(longestMain, std::chrono::duration<double>(Clock::now() - start).count());
  };
  for (auto _ : state) {
    sdl->Start(1, {"audio/music_bench/game_loop.ogg", 0.5f, 1.0f, false, true});
    sdl->Start(2, {"audio/music_bench/title_loop.ogg", 0.5f, 1.0f, false, true});
    sdl->WaitForLoads();
    sdl->Update(problems);
    sdl->TakeLongestCallback();
    engine::VoiceId next = 10;
    for (int frame = 0; frame < 120; ++frame) {
      const float level = 0.3f + 0.2f * static_cast<float>(frame % 10) / 10.0f;
      timed([&] { sdl->SetGain(1, level); });
      timed([&] { sdl->SetGain(2, 0.8f - level); });
      timed([&] { benchmark::DoNotOptimize(sdl->IsPlaying(1)); });
      timed([&] { benchmark::DoNotOptimize(sdl->IsPlaying(2)); });
      if (frame % 6 == 0) {
        timed([&] { sdl->Start(next, {clip, 0.7f, 1.0f, false, false}); });
        if (next > 13) timed([&] { sdl->Stop(next - 3); });
        ++next;
      }
      timed([&] { sdl->Update(problems); });
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    longestCallback = std::max(longestCallback, sdl->TakeLongestCallback());
    for (engine::VoiceId id = 1; id < next; ++id) sdl->Stop(id);
  }
  state.counters["longest_callback_us"] = longestCallback * 1e6;
  state.counters["longest_main_wait_us"] = longestMain * 1e6;
}
BENCHMARK(BM_AudioThreadAndMainThreadWaits)->Unit(benchmark::kMillisecond)->Iterations(3);
