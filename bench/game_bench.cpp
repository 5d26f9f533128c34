// The Game scene: loading it with its first frame (the roster builds all twenty
// Tallos), and one frame of play at rest, while twenty figures are out and while the
// reward video plays, with the frame's render list built as the game does.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "bench/scene_services.h"

#include "character/tallo_data_parser.h"
#include "engine/app/tap_targets.h"
#include "engine/video/video_audio_sink.h"
#include "engine/video/video_backend.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "gameplay/counting_item_group.h"
#include "gameplay/item.h"
#include "gameplay/item_manager.h"
#include "gameplay/manager_game.h"
#include "media/video_player_manager.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/recording_video_audio_sink.h"

namespace {

constexpr glm::ivec2 SIZE{1280, 720};
constexpr float DT = 1.0f / 60;

// A Game scene with its services and a video backend, as the runner sets them up.
struct GameWorld {
  explicit GameWorld(int talloNumber) {
    services.settings.SetInt("KEY_TALLO_NUMBER", talloNumber);
    services.audio.LoadMixers();
    services.audio.LoadGroups();
    services.services.Provide(videoBackend);
    services.services.Provide(videoSink);
    engine::VideoPlayer::SetLockstep(true);
    services.scenes.LoadSceneNow("Game");
    world.Step(DT);
  }
  ~GameWorld() {
    world.UnloadAllScenes();
    engine::VideoPlayer::SetLockstep(false);
  }
  void Frame() {
    world.Step(DT);
    services.BuildFrame(SIZE, frame);
  }

  bench::SceneServices services;
  engine::World& world = services.world;
  platform::FfmpegVideoBackend videoBackend;
  platform::RecordingVideoAudioSink videoSink;
  engine::RenderFrame frame;
};

void BM_GameLoadAndBuildRow(benchmark::State& state) {
  for (auto _ : state) {
    GameWorld game(1);
    benchmark::DoNotOptimize(game.world.AllObjects().size());
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_GameLoadAndBuildRow)->Unit(benchmark::kMillisecond);

void BM_GameFrameAtRest(benchmark::State& state) {
  GameWorld game(20);
  for (int i = 0; i < 120; ++i) game.Frame();
  const size_t before = bench::AllocationCount();
  for (auto _ : state) game.Frame();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GameFrameAtRest)->Unit(benchmark::kMicrosecond);

// Tallo 20's twenty figures out; a figure is counted every half second and the turn
// starts over when all are counted, so pops, flights, trails and glows keep running.
// Two whole turns run before the count, so the figures' trails, the sounds' voices and
// the other storage that grows on first use have their steady size.
class CountingGame {
  // Half-second ticks without a figure to count (the celebration) before the next turn.
  static constexpr int IDLE_TURNS = 8;

 public:
  CountingGame() : items(game.world.FindObjectOfType<Fennick::ItemManager>()) { Show(); }

  void Frame() {
    if (++frame % 30 == 0) {
      Fennick::CountingItemGroup* group = items->CurrentGroup();
      Fennick::Item* next = group ? group->NextCountable() : nullptr;
      if (next) {
        ++presses;
        next->Press();
        idle = 0;
      } else if (++idle >= IDLE_TURNS) {
        ++turns;
        Show();
        idle = 0;
      }
    }
    game.Frame();
  }

  int presses = 0;  // figures counted
  int turns = 0;    // turns started over

 private:
  void Show() {
    Fennick::Item* first = nullptr;
    items->ShowItems(20, nullptr, first);
  }

  GameWorld game{20};
  Fennick::ItemManager* items;
  int frame = 0;
  int idle = 0;
};

constexpr int WARM_UP_FRAMES = 2 * 21 * 30;

void BM_GameFrameWhileCounting(benchmark::State& state) {
  CountingGame counting;
  for (int i = 0; i < WARM_UP_FRAMES; ++i) counting.Frame();
  const size_t before = bench::AllocationCount();
  for (auto _ : state) counting.Frame();
  state.counters["presses"] = counting.presses;
  state.counters["turns"] = counting.turns;
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GameFrameWhileCounting)->Unit(benchmark::kMicrosecond);

// Tallo 1's reward video in its panel, decoded in lockstep with the game clock; it opens
// again whenever it has closed.
void BM_GameFrameWithRewardVideo(benchmark::State& state) {
  GameWorld game(1);
  auto* video = game.world.FindObjectOfType<Fennick::VideoPlayerManager>();
  for (auto _ : state) {
    if (!video->IsShowing()) video->Show(1);
    game.Frame();
  }
}
BENCHMARK(BM_GameFrameWithRewardVideo)->Unit(benchmark::kMicrosecond);

// The dump's tap targets of the Game scene at rest: every collider and UI graphic with
// its screen rectangle and a hit test at its centre.
void BM_GameTapTargets(benchmark::State& state) {
  GameWorld game(20);
  for (int i = 0; i < 120; ++i) game.Frame();
  for (auto _ : state) benchmark::DoNotOptimize(engine::TapTargets(game.world));
}
BENCHMARK(BM_GameTapTargets)->Unit(benchmark::kMicrosecond);

}  // namespace
