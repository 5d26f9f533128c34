// The reward video panel: it opens with a springy pop, plays the Tallo's clip, closes
// at the clip's end or on a quit control and raises exactly one event once closed;
// clips that cannot be had close it at once; the clip's load is released with the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/event_recorder.h"
#include "engine/fields.h"
#include "engine/loader/asset_loader.h"
#include "engine/log.h"
#include "engine/scene_io.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/video/video_audio_sink.h"
#include "engine/video/video_player.h"
#include "engine/world.h"
#include "media/video_player_manager.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "platform/headless/recording_video_audio_sink.h"

namespace {

using Fennick::VideoPlayerManager;

// Builds a small scene with the video panel from JSON, steps it by hand at 60 frames a second and
// checks what the panel shows, plays and reports. Each test calls Load first, since that creates
// the scene and fills the pointers the tests use; then it calls Show with a number, steps the
// world and presses a quit button or waits for the clip's end. Loads are delivered at the start of
// a frame and tweens move after the update, so nothing progresses between steps. The times of the
// two closing events are collected in `finished` and `closed`, while sounds and loads are read
// back from the event recorder.
constexpr float DT = 1.0f / 60.0f;

class VideoPlayerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EventRecorder::Clear();
    services.Provide(loader);
    world.SetServices(services);
    services.Provide(backend);
    services.Provide(sink);
    // A static switch shared by the whole process, so TearDown has to turn it off again. While it
    // is on, frames wait for the decoder, and results do not depend on the speed of the machine.
    engine::VideoPlayer::SetLockstep(true);
    services.Provide(tweens);
    loader.SetWaitForLoads(true);
    // A load started by Show is delivered at the start of a later step, never inside Show. The
    // tests that quit or destroy the panel right after Show rely on this gap.
    world.AddFrameStartHook([this] { loader.Deliver(); });
    // Tweens run after the components' update, so a scale read after world.Step is the value of
    // that same frame.
    world.AddAfterUpdateHook(
        [this] { tweens.Step(world.GetClock().deltaTime, world.GetClock().unscaledDeltaTime); });
  }
  void TearDown() override {
    world.UnloadAllScenes();
    engine::VideoPlayer::SetLockstep(false);
  }

  // The panel's scene; `clips` are the asset paths of videosEN.
  void Load(const std::vector<std::string>& clips) {
    // The backdrop serves both as the dimming image (`model`) and as the second quit button
    // (`btnQuitOverlay`). The player has playOnAwake off, so that a clip starts through the
    // manager alone. The paths in the manager's fields must match the object names below them, as
    // must the Find calls after the load.
    const nlohmann::json scene = {{"objects",
                                   {{{"name", "Manager"},
                                     {"components",
                                      {{{"type", "VideoPlayerManager"},
                                        {"videoUIHolder", "Video UI"},
                                        {"panel", "Video UI/Panel"},
                                        {"model", "Video UI/Backdrop"},
                                        {"btnQuit", "Video UI/Panel/Quit"},
                                        {"btnQuitOverlay", "Video UI/Backdrop"},
                                        {"videoPlayer", "Video UI/Panel/Screen"},
                                        {"videosEN", clips}}}}},
                                    {{"name", "Video UI"},
                                     {"components", {{{"type", "Canvas"}}}},
                                     {"children",
                                      {{{"name", "Backdrop"},
                                        {"components",
                                         {{{"type", "RectTransform"}},
                                          {{"type", "Image"}, {"color", "#102040"}},
                                          {{"type", "Button"}}}}},
                                       {{"name", "Panel"},
                                        {"components", {{{"type", "RectTransform"}}}},
                                        {"children",
                                         {{{"name", "Screen"},
                                           {"components",
                                            {{{"type", "RectTransform"}},
                                             {{"type", "RawImage"}},
                                             {{"type", "VideoPlayer"}, {"playOnAwake", false}},
                                             {{"type", "VideoScreen"}}}}},
                                          {{"name", "Quit"},
                                           {"components",
                                            {{{"type", "RectTransform"}},
                                             {{"type", "Image"}},
                                             {{"type", "Button"}}}}}}}}}}}}}};
    engine::SceneIO::LoadSceneJson(world, scene, "video panel");
    manager = world.Find("Manager")->GetComponent<VideoPlayerManager>();
    holder = world.Find("Video UI");
    panel = world.Find("Video UI/Panel");
    player = world.Find("Video UI/Panel/Screen")->GetComponent<engine::VideoPlayer>();
    quit = world.Find("Video UI/Panel/Quit")->GetComponent<engine::Button>();
    overlay = world.Find("Video UI/Backdrop")->GetComponent<engine::Button>();
    backdrop = world.Find("Video UI/Backdrop")->GetComponent<engine::Graphic>();
    manager->Event_VideoFinished.Add([this] { finished.push_back(world.GetClock().time); });
    manager->Event_VideoClosed.Add([this] {
      closed.push_back(world.GetClock().time);
      // The holder must already be hidden when the event is raised, so a listener may open the
      // panel again from its callback. Checked here, this holds for each test that closes the
      // panel early.
      EXPECT_FALSE(holder->ActiveSelf());
    });
  }
  void Run(double seconds) {
    // Rounded because DT as a float is slightly more than 1/60: 0.5 / DT gives 29.9999984, which
    // truncation would turn into 29 frames instead of 30.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / DT)); i < n; ++i) world.Step(DT);
  }
  // Counts the recorded sounds of the video sink's group; an entry without a group reads as "" and
  // is not counted.
  size_t VideoSoundStarts() const {
    size_t n = 0;
    for (const auto& e : engine::EventRecorder::Section("sounds")) {
      n += e.value("group", "") == platform::RecordingVideoAudioSink::GROUP;
    }
    return n;
  }
  // The results of the loads of `asset` in the order they were delivered.
  std::vector<std::string> Loads(const std::string& asset) const {
    std::vector<std::string> results;
    for (const auto& e : engine::EventRecorder::Section("loads")) {
      if (e.value("asset", "") == asset) results.push_back(e.value("result", ""));
    }
    return results;
  }
  // Reads the load's status through the manager's own State, by letting it write its fields into
  // an empty JSON object. If no "load" field is written the result is "", which matches neither
  // "None" nor "Succeeded", so a check fails instead of passing by accident.
  std::string LoadStatus() const {
    nlohmann::json state = nlohmann::json::object();
    engine::FieldIO writer(engine::FieldIO::Mode::Write, state, nullptr);
    manager->State(writer);
    return state.value("load", "");
  }

  // Members are destroyed from the last to the first: the world goes before the services, tweens,
  // sink, backend and loader it uses, and the log capture goes last.
  engine::ScopedLogCapture log;
  engine::AssetLoader loader;
  platform::FfmpegVideoBackend backend;
  platform::RecordingVideoAudioSink sink;
  engine::TweenEngine tweens;
  engine::Services services;
  engine::World world;
  VideoPlayerManager* manager = nullptr;
  engine::GameObject* holder = nullptr;
  engine::GameObject* panel = nullptr;
  engine::VideoPlayer* player = nullptr;
  engine::Button* quit = nullptr;
  engine::Button* overlay = nullptr;
  engine::Graphic* backdrop = nullptr;
  std::vector<double> finished, closed;
};

// Show counts from 1, so Show(4) plays the last entry, and 0 and 5 lie just outside the list.
const std::vector<std::string> FOUR = {"video/tallo_01.webm", "video/tallo_02.webm",
                                       "video/tallo_03.webm", "video/tallo_04.webm"};

TEST_F(VideoPlayerManagerTest, ClipPlaysToItsEndThenThePanelClosesAndSaysSoOnce) {
  Load(FOUR);
  EXPECT_FALSE(holder->ActiveSelf());
  // Loading alone puts the panel in its closed state: scale zero and a transparent backdrop. The
  // blue channel shows that only the alpha was changed and the scene's colour was kept.
  EXPECT_EQ(panel->GetTransform().LocalScale(), glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(backdrop->GetColor().a, 0.0f);
  EXPECT_FLOAT_EQ(backdrop->GetColor().b, 0x40 / 255.0f);

  manager->Show(4);
  EXPECT_TRUE(holder->ActiveSelf());
  float widest = 0.0f;
  // 45 frames are 0.75 s, which leaves 0.15 s for the load and the first picture before the pop.
  for (int i = 0; i < 45; ++i) {  // the 0.6 s pop, once the first picture is there
    world.Step(DT);
    widest = std::max(widest, panel->GetTransform().LocalScale().x);
  }
  EXPECT_GT(widest, 1.01f);  // it swings past full size
  EXPECT_NEAR(panel->GetTransform().LocalScale().x, 1.0f, 1e-4);
  EXPECT_NEAR(backdrop->GetColor().a, VideoPlayerManager::BACKDROP_ALPHA, 1e-4);
  EXPECT_EQ(player->Clip(), "video/tallo_04.webm");
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_EQ(VideoSoundStarts(), 1u);

  // Stays -1 until the clip ends, so the loop below can tell the frames of the closing from those
  // of playback.
  double endedAt = -1;
  player->Event_LoopPointReached.Add(
      [&](engine::VideoPlayer*) { endedAt = world.GetClock().time; });
  float previous = 1.0f;
  bool shrinksSteadily = true;
  // The limit of 420 frames, 7 s of game time, keeps a clip that never ends from hanging the test.
  for (int i = 0; i < 7 * 60 && finished.empty(); ++i) {
    world.Step(DT);
    const float s = panel->GetTransform().LocalScale().x;
    // Once the clip has ended, the scale may stay equal or fall but not rise; the margin absorbs
    // float rounding. `previous` is updated during playback too, so the first closing frame is
    // compared with the open size.
    if (endedAt >= 0 && s > previous + 1e-6f) shrinksSteadily = false;
    previous = s;
  }
  ASSERT_EQ(finished.size(), 1u);
  // The event comes when the closing animation is over, not when the clip ends. The tolerance is a
  // little under two frames.
  EXPECT_NEAR(finished[0] - endedAt, 0.3, 0.03);
  EXPECT_TRUE(shrinksSteadily);
  EXPECT_FALSE(holder->ActiveSelf());
  EXPECT_TRUE(player->Clip().empty());
  // Two more seconds would reveal a repeated event. A clip that ran to its end raises
  // Event_VideoFinished and not Event_VideoClosed.
  Run(2.0);
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

// From the first frame the panel has any size, it shows the clip's first picture (the
// blue sky over the green grass), never the black of an empty screen; again on a
// second video, after the first one's picture was cleared to black. Played as in a
// window: the decoder takes the time it takes while frames go on.
TEST_F(VideoPlayerManagerTest, ThePanelNeverShowsBlack) {
  engine::VideoPlayer::SetLockstep(false);
  Load(FOUR);
  auto* image = world.Find("Video UI/Panel/Screen")->GetComponent<engine::RawImage>();
  for (int number : {1, 3}) {
    SCOPED_TRACE(number);
    manager->Show(number);
    int shownFrames = 0;
    for (int i = 0; i < 60; ++i) {
      world.Step(DT);
      // Without lockstep the decoder needs real time, which steps alone would hardly give it.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      // At scale zero nothing can be seen, so the picture may still be missing or black in these
      // frames.
      if (panel->GetTransform().LocalScale().x <= 0.0f) continue;
      const auto& picture = image->GetRenderTexture();
      ASSERT_TRUE(picture);
      ASSERT_EQ(picture->Width(), 854) << "frame " << i;
      const engine::Color sky = picture->GetPixel(20, 10);
      const engine::Color grass = picture->GetPixel(20, 470);
      if (shownFrames++ == 0) {  // the clip's first picture, before any confetti
        EXPECT_GT(sky.b, 0.85f) << "frame " << i;
        EXPECT_GT(grass.g, grass.b + 0.15f) << "frame " << i;
      }
      // These pixels are tested in each visible frame, so the limit is loose: confetti of some
      // other colour may cover them, but black may not. Column 853 is the last one of the 854.
      for (const engine::Color& c : {sky, grass, picture->GetPixel(853, 240)}) {
        EXPECT_GT(std::max({c.r, c.g, c.b}), 0.2f) << "black at frame " << i;
      }
    }
    // At least 41 of the 60 frames must show the panel, so it may wait for its first picture for
    // 19 frames at most. Otherwise a panel that never opened would pass.
    EXPECT_GT(shownFrames, 40);
    quit->Press();
    // Half a second lets the closing finish before the next Show.
    Run(0.5);
  }
  EXPECT_EQ(closed.size(), 2u);
}

TEST_F(VideoPlayerManagerTest, EitherQuitControlClosesOnceAndClearsThePicture) {
  Load(FOUR);
  manager->Show(2);
  Run(1.0);
  ASSERT_TRUE(player->IsPlaying());
  // A copy of the pointer, so the same texture can still be examined after the panel has closed.
  const engine::RenderTexturePtr picture = player->TargetTexture();
  ASSERT_TRUE(picture);
  quit->Press();
  // Playback stops with the press itself, before the panel has begun to shrink.
  EXPECT_FALSE(player->IsPlaying());
  Run(0.1);
  overlay->Press();  // during the close: nothing more happens
  quit->Press();
  Run(0.5);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(picture->GetPixel(100, 100), engine::Color::Black());
  EXPECT_TRUE(player->Clip().empty());

  // Shown again, the overlay closes it too; the clip of the new Tallo plays.
  manager->Show(3);
  Run(0.5);
  EXPECT_EQ(player->Clip(), "video/tallo_03.webm");
  overlay->Press();
  Run(0.5);
  EXPECT_EQ(closed.size(), 2u);
  EXPECT_TRUE(finished.empty());
}

TEST_F(VideoPlayerManagerTest, QuitWhileLoadingCancelsTheLoadAndPlaysNothingAfterwards) {
  Load(FOUR);
  manager->Show(1);
  // No step has run since Show, so the loader has delivered nothing yet.
  quit->Press();  // before the load has completed
  EXPECT_EQ(LoadStatus(), "None");
  Run(1.0);
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_TRUE(player->Clip().empty());
  EXPECT_EQ(VideoSoundStarts(), 0u);
  // Exactly one result is recorded, so the cancelled load was not delivered as loaded later on.
  EXPECT_EQ(Loads("video/tallo_01.webm"), std::vector<std::string>{"cancelled"});
}

TEST_F(VideoPlayerManagerTest, AQuitDuringThePopShrinksThePanelFromWhereItWas) {
  Load(FOUR);
  manager->Show(2);
  Run(0.15);
  const float reached = panel->GetTransform().LocalScale().x;
  // Both bounds make sure the quit really falls inside the pop; outside it the rest of the test
  // would prove nothing.
  ASSERT_GT(reached, 0.2f);
  ASSERT_LT(reached, 1.0f);
  overlay->Press();
  float previous = reached;
  bool grew = false;
  for (int i = 0; i < 30; ++i) {
    world.Step(DT);
    const float s = panel->GetTransform().LocalScale().x;
    // Catches a pop that goes on beside the closing, and a closing that starts again from full
    // size: either would lift the scale above the value reached.
    grew = grew || s > previous + 1e-6f;
    previous = s;
  }
  EXPECT_FALSE(grew);
  EXPECT_EQ(panel->GetTransform().LocalScale(), glm::vec3(0.0f));
  EXPECT_LT(backdrop->GetColor().a, 0.01f);
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_TRUE(finished.empty());
  Run(1.0);
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_EQ(VideoSoundStarts(), 1u);  // it had started playing before the quit
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(VideoPlayerManagerTest, EachClipsHandleIsReleasedWhenThePanelHasClosed) {
  Load(FOUR);
  manager->Show(1);
  Run(0.5);
  EXPECT_EQ(LoadStatus(), "Succeeded");
  quit->Press();
  Run(0.5);
  // The status returns to "None" only through the closing, so a handle kept after the panel is
  // gone would show here.
  EXPECT_EQ(LoadStatus(), "None");
  manager->Show(4);
  Run(0.5);
  EXPECT_EQ(LoadStatus(), "Succeeded");
  EXPECT_EQ(player->Clip(), "video/tallo_04.webm");
  EXPECT_EQ(Loads("video/tallo_01.webm"), std::vector<std::string>{"loaded"});
  EXPECT_EQ(Loads("video/tallo_04.webm"), std::vector<std::string>{"loaded"});

  // Destroyed while a load runs: the load is cancelled and nothing is called back.
  quit->Press();
  Run(0.5);
  manager->Show(3);
  // The manager is gone from here on, so the checks below ask the recorder and the loader, not
  // LoadStatus.
  world.DestroyImmediate(&manager->GetGameObject());
  Run(0.5);
  EXPECT_EQ(Loads("video/tallo_03.webm"), std::vector<std::string>{"cancelled"});
  EXPECT_EQ(loader.Pending(), 0u);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

struct FailureCase {
  const char* name;
  std::vector<std::string> clips;
  int talloNumber;
  // A part of the log line that must appear exactly once; it also tells which stage refused the
  // clip.
  const char* line;
};
// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class VideoPlayerManagerFailureTest : public VideoPlayerManagerTest,
                                      public ::testing::WithParamInterface<FailureCase> {};

TEST_P(VideoPlayerManagerFailureTest, ClosesAtOnceWithOneLineFromThePanel) {
  Load(GetParam().clips);
  manager->Show(GetParam().talloNumber);
  Run(1.5);
  // A failure counts as closed, not as finished, so the two events still separate a watched clip
  // from one that was not.
  EXPECT_EQ(closed.size(), 1u);
  EXPECT_TRUE(finished.empty());
  EXPECT_FALSE(holder->ActiveSelf());
  EXPECT_EQ(LoadStatus(), "None");
  // (A missing clip is also reported when the scene loads.)
  EXPECT_EQ(log->Count(GetParam().line), 1u);
  EXPECT_EQ(VideoSoundStarts(), 0u);
}

// The index cases fail before a load starts, missing_clip fails in the load, and not_a_video gets
// through the load and is refused when the player prepares it.
INSTANTIATE_TEST_SUITE_P(
    Clips, VideoPlayerManagerFailureTest,
    ::testing::Values(
        FailureCase{"index_past_the_end", FOUR, 5, "[VeziruVideoPlayer] video index is incorrect."},
        FailureCase{"index_zero", FOUR, 0, "[VeziruVideoPlayer] video index is incorrect."},
        FailureCase{"missing_clip", {"video/none.webm"}, 1, "loading the video clip failed"},
        FailureCase{"not_a_video", {"scenes/row.json"}, 1, "[VideoPlayer] Prepare"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
