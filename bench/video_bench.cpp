// Video on FFmpeg: decoding a reward clip, the share of a core a playing clip takes, the
// main thread's time per frame while a clip plays, and the time from prepare to the first
// picture on screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "bench/bench_window.h"
#include "engine/audio/audio_manager.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/video/audio_manager_video_sink.h"
#include "engine/video/video_audio_sink.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/recording_video_audio_sink.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"

namespace {

using engine::VideoPlayer;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* CLIP = "video/tallo_10.webm";
constexpr float DT = 1.0f / 60;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The video services for a benchmark's scope.
struct VideoServices {
  explicit VideoServices(bool lockstep) {
    services.Provide(backend);
    services.Provide(sink);
    VideoPlayer::SetLockstep(lockstep);
  }
  ~VideoServices() { VideoPlayer::SetLockstep(false); }
  void Serve(engine::World& world) { world.SetServices(services); }
  engine::ScopedLogCapture quiet;
  platform::FfmpegVideoBackend backend;
  platform::RecordingVideoAudioSink sink;
  engine::Services services;
};

VideoPlayer* AddPlayer(engine::World& world) {
  auto* player = world.CreateObject("Video")->AddComponent<VideoPlayer>();
  player->PlayOnAwake = false;
  player->SetClip(CLIP);
  return player;
}

// Every picture and all the sound of one reward clip, decoded as fast as the worker
// can: the time per picture (sound included), from opening the file to its end.
void BM_VideoDecodeRewardClip(benchmark::State& state) {
  VideoServices services(true);
  platform::FfmpegVideoBackend backend;
  const std::string path = engine::Resources::FullPath(CLIP).string();
  double seconds = 0.0;
  double cpuSeconds = 0.0;
  for (auto _ : state) {
    const auto start = SteadyClock::now();
    const double cpuStart = ProcessCpuSeconds();
    auto decoder = backend.Open(path, VideoPlayer::FRAME_QUEUE);
    engine::VideoStream& stream = decoder->Stream();
    engine::VideoFrame frame;
    std::vector<int16_t> sound;
    const auto deadline = SteadyClock::now() + std::chrono::seconds(10);
    while (!stream.Drained() && SteadyClock::now() < deadline) {
      stream.TakeFrame(1e9, true, deadline, frame);
      stream.TakeAudio(1e9, sound);
      sound.clear();
    }
    decoder.reset();
    seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
    cpuSeconds += ProcessCpuSeconds() - cpuStart;
  }
  // A reward clip has 150 pictures (5 s at 30 a second).
  const double pictures = static_cast<double>(state.iterations()) * 150.0;
  state.counters["ms_per_frame"] = seconds * 1000.0 / pictures;
  state.counters["cpu_ms_per_frame"] = cpuSeconds * 1000.0 / pictures;
}

BENCHMARK(BM_VideoDecodeRewardClip)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reward clip playing in real time on a 60 Hz frame loop, as in a windowed run: the
// process's CPU time over the wall time (1.0 is one core busy), worker and main thread.
void BM_VideoPlayingCoreShare(benchmark::State& state) {
  VideoServices services(false);
  double share = 0.0;
  for (auto _ : state) {
    engine::World world;
    services.Serve(world);
    VideoPlayer* player = AddPlayer(world);
    player->Play();
    const auto start = SteadyClock::now();
    const double cpuStart = ProcessCpuSeconds();
    auto next = start;
    for (int i = 0; i < 180; ++i) {  // three seconds
      world.Step(DT);
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    share = (ProcessCpuSeconds() - cpuStart) / wall;
    benchmark::DoNotOptimize(player->Frame());
  }
  state.counters["core_share"] = share;
}
BENCHMARK(BM_VideoPlayingCoreShare)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The main thread's part of one 60 Hz frame while a clip plays: taking the picture due,
// copying it into the render texture and queueing the sound (the frames are paced in
// real time, and only World::Step is timed).
void BM_VideoMainThreadFrame(benchmark::State& state) {
  VideoServices services(false);
  engine::World world;
  services.Serve(world);
  VideoPlayer* player = AddPlayer(world);
  player->Play();
  auto next = SteadyClock::now();
  for (auto _ : state) {
    const auto start = SteadyClock::now();
    world.Step(DT);
    state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
    if (!player->IsPlaying()) player->Play();
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  state.counters["dropped"] = static_cast<double>(player->DroppedFrames());
}
BENCHMARK(BM_VideoMainThreadFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(240);

// The same frame with the clip's sound going through the audio manager as a stream on
// the effects bus: arg 0 on the recording backend, 1 on SDL_mixer (SDL's disk driver
// standing in for a sound card, mixing in its own thread as a device would).
void BM_VideoMainThreadFrameWithManagedSound(benchmark::State& state) {
  const bool sdl = state.range(0) == 1;
  std::unique_ptr<engine::AudioBackend> backend;
  if (sdl) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    std::string error;
    backend = platform::SdlAudio::Open(error);
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    if (!backend) {
      state.SkipWithError(("no SDL audio: " + error).c_str());
      return;
    }
  } else {
    backend = std::make_unique<platform::HeadlessAudio>();
  }
  engine::ScopedLogCapture quiet;
  platform::FfmpegVideoBackend video;
  engine::AudioManagerVideoSink sink;
  engine::AudioManager audio(std::move(backend));
  engine::Services services;
  services.Provide(audio);
  services.MakeRunCurrent();
  services.Provide(video);
  services.Provide(sink);
  {
    engine::World world;
    world.SetServices(services);
    audio.Attach(world);
    VideoPlayer* player = AddPlayer(world);
    player->Play();
    auto next = SteadyClock::now();
    for (auto _ : state) {
      const auto start = SteadyClock::now();
      world.Step(DT);
      state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - start).count());
      if (!player->IsPlaying()) player->Play();
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    state.counters["dropped"] = static_cast<double>(player->DroppedFrames());
  }
}
BENCHMARK(BM_VideoMainThreadFrameWithManagedSound)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(240);

// From Prepare and Play to the first picture in the render texture, on frames of a
// windowed run (the main thread does not wait for the decoder).
void BM_VideoPrepareToFirstFrame(benchmark::State& state) {
  VideoServices services(false);
  for (auto _ : state) {
    engine::World world;
    services.Serve(world);
    VideoPlayer* player = AddPlayer(world);
    player->Play();
    while (player->Frame() < 0 && player->IsPlaying()) {
      world.Step(DT);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    benchmark::DoNotOptimize(player->Frame());
  }
}
BENCHMARK(BM_VideoPrepareToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 1280x720 frame drawn by the OpenGL renderer with a video picture (854x480) over
// the whole screen: with range 0 the picture stays the same, with 1 every frame brings a
// new one to upload, as a playing clip does every other frame at 60 Hz.
void BM_GlVideoPictureFrame(benchmark::State& state) {
  bench::BenchWindow drawing;
  if (!bench::OpenBenchWindow(state, {1280, 720}, drawing)) return;
  platform::GlRenderer& renderer = *drawing.renderer;
  auto picture = std::make_shared<engine::RenderTexture>(854, 480);
  std::vector<uint8_t> pixels(854 * 480 * 4, 128);
  engine::RenderFrame frame;
  frame.size = renderer.DrawableSize();
  engine::OverlayQuad& quad = frame.AddQuad({});
  quad.rect = {0, 0, static_cast<float>(frame.size.x), static_cast<float>(frame.size.y)};
  const bool newPictures = state.range(0) == 1;
  uint8_t shade = 0;
  for (auto _ : state) {
    if (newPictures) {
      pixels[0] = ++shade;
      picture->SetPixels(854, 480, pixels.data());
    } else {
      frame.camera.clearColor.r = (++shade % 2) ? 0.2f : 0.21f;
    }
    std::get<engine::OverlayQuad>(frame.overlay[0].item).texture = engine::TextureRef::Of(picture);
    renderer.Render(frame);
  }
  state.counters["drawn"] = static_cast<double>(renderer.FramesDrawn());
}
BENCHMARK(BM_GlVideoPictureFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
