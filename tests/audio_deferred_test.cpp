// The audio backend that opens its device on a thread (or, without threads, right after
// the first frame): what it is asked while the device opens reaches the device once it is
// there, a failed open leaves the game silent, and a quit during the open neither hangs
// nor crashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "audio_test_support.h"
#include "engine/log.h"
#include "platform/headless/headless_audio.h"
#include "platform/sdl/deferred_audio.h"
#include "platform/sdl/sdl_audio.h"

namespace {

using platform::DeferredAudio;
using platform::HeadlessAudio;

// An opener held until the test lets it go; the device it opens is a recording backend.
struct HeldOpener {
  std::promise<void> release;
  // Built from the promise above it, so the two members have to stay in this order: members are
  // initialised in the order they are declared.
  std::shared_future<void> released = release.get_future().share();
  HeadlessAudio* device = nullptr;  // set on the opening thread, read after the hand-over

  // The lambda keeps a pointer to this object, so a test declares its HeldOpener before the
  // DeferredAudio; locals are destroyed in reverse order, and the opener then outlives the thread
  // that uses it.
  DeferredAudio::Opener Opener() {
    return [this](std::string&) -> std::unique_ptr<engine::AudioBackend> {
      released.wait();
      auto audio = std::make_unique<HeadlessAudio>();
      // Taken before ownership goes to the caller, so the test can look into the device that
      // DeferredAudio then owns.
      device = audio.get();
      return audio;
    };
  }
};

TEST(DeferredAudio, WhatIsAskedWhileTheDeviceOpensIsHandedOverInOrder) {
  HeldOpener held;
  // The clock stands still in this test, so no queued sample counts as already heard at the
  // hand-over.
  double now = 5.0;
  DeferredAudio audio(held.Opener(), [&] { return now; });
  std::vector<std::string> problems;

  audio.Preload("audio/a.ogg");
  // The device's record compared below is a set, so it holds this clip once however often it was
  // asked for.
  audio.Preload("audio/a.ogg");
  audio.Preload("audio/b.ogg");
  audio.Start(1, {"audio/a.ogg", 0.5f, 1.0f, false, false});
  audio.Start(2, {"audio/b.ogg", 1.0f, 1.0f, true, false});
  audio.Start(3, {"audio/music.ogg", 0.8f, 1.0f, true, true});
  audio.SetGain(1, 0.25f);
  // Voice 2 is started and stopped before there is a device, so the device must never hear of it:
  // it is missing from both Starts() and Live() below.
  audio.Stop(2);
  audio.StartPcm(4, 1000, 2, 0.7f);
  const std::vector<int16_t> frames(7, 100);  // three whole stereo frames and a half
  audio.QueuePcm(4, frames);
  audio.SetGain(4, 0.6f);
  // An update while the opener is still held must return without waiting for it, and leaves the
  // requests where they are.
  audio.Update(problems);
  EXPECT_EQ(audio.Name(), "opening");
  EXPECT_EQ(audio.Opened(), nullptr);
  EXPECT_TRUE(audio.IsPlaying(1));
  EXPECT_FALSE(audio.IsPlaying(2)) << "a stopped voice still counts";
  EXPECT_TRUE(audio.IsPlaying(3));
  EXPECT_TRUE(audio.IsPlaying(4));

  // The release has to come before the wait: WaitUntilOpen waits for an opener that is itself
  // waiting for this promise.
  held.release.set_value();
  audio.WaitUntilOpen();
  ASSERT_EQ(audio.Opened(), held.device);
  const HeadlessAudio& device = *held.device;
  EXPECT_EQ(audio.Name(), "headless");
  EXPECT_EQ(device.Preloaded(), (std::set<std::string>{"audio/a.ogg", "audio/b.ogg"}));
  // Voices 1 and 3. Voice 2 was stopped in time, and the PCM voice 4 is not counted among the clip
  // starts.
  ASSERT_EQ(device.Starts().size(), 2u);
  EXPECT_EQ(device.Starts()[0].clip, "audio/a.ogg");
  EXPECT_EQ(device.Starts()[1].clip, "audio/music.ogg");
  EXPECT_TRUE(device.Starts()[1].stream);
  ASSERT_EQ(device.Live().count(1), 1u);
  // The gain set while waiting replaces the 0.5 the voice was started with.
  EXPECT_FLOAT_EQ(device.Live().at(1).gain, 0.25f);
  EXPECT_EQ(device.Live().count(2), 0u);
  ASSERT_EQ(device.Live().count(4), 1u);
  EXPECT_FLOAT_EQ(device.Live().at(4).gain, 0.6f);
  // Seven samples in two channels make 7 / 2 = 3 whole frames; the odd sample is dropped.
  EXPECT_EQ(device.QueuedFrames(4), 3u);

  // From now on every call goes straight through.
  audio.Start(5, {"audio/b.ogg", 1.0f, 1.0f, false, false});
  audio.Stop(1);
  EXPECT_TRUE(audio.IsPlaying(5));
  EXPECT_FALSE(audio.IsPlaying(1));
  EXPECT_EQ(device.Starts().size(), 3u);
  audio.Update(problems);
  EXPECT_TRUE(problems.empty());
}

TEST(DeferredAudio, AStreamsSamplesThatWouldAlreadyHaveBeenHeardAreLeftOut) {
  struct Case {
    double queuedSeconds;
    double openedAfter;
    // The delay is counted from the start of the stream, not from the start of what was kept. With
    // 5 s queued and 1.5 s gone, 5000 - 1500 = 3500 frames are left; cutting the kept 4000 by 1500
    // would leave 2500.
    size_t framesHandedOver;
  };
  // 1000 frames a second; at most MAX_KEPT_SECONDS are kept while the device opens.
  const Case cases[] = {
      {1.0, 0.0, 1000}, {1.0, 0.25, 750}, {1.0, 2.0, 0}, {5.0, 0.0, 4000}, {5.0, 1.5, 3500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.queuedSeconds << " s queued, opened after " << c.openedAfter << " s");
    HeldOpener held;
    double now = 100.0;
    DeferredAudio audio(held.Opener(), [&] { return now; });
    audio.StartPcm(9, 1000, 1, 1.0f);
    const std::vector<int16_t> second(1000, 7);
    // Each pass queues a whole second, so queuedSeconds has to be a whole number: 1.5 would queue
    // 2000 frames.
    for (double s = 0.0; s < c.queuedSeconds; s += 1.0) audio.QueuePcm(9, second);
    // The clock moves before the release, so the hand-over sees the full delay whenever the
    // opening thread gets to it.
    now += c.openedAfter;
    held.release.set_value();
    audio.WaitUntilOpen();
    ASSERT_NE(held.device, nullptr);
    // Holds for the case with no frames left too: a stream that has run dry is still a live voice.
    EXPECT_TRUE(audio.IsPlaying(9));
    EXPECT_EQ(held.device->QueuedFrames(9), c.framesHandedOver);
  }
}

TEST(DeferredAudio, WithoutADeviceTheGamePlaysSilentlyWithOneInfoLine) {
  engine::ScopedLogCapture log;
  DeferredAudio audio([](std::string& error) -> std::unique_ptr<engine::AudioBackend> {
    // An opener reports failure by returning null; the reason it leaves here ends up after
    // "Detail=" in the log line.
    error = "no device here";
    return nullptr;
  });
  audio.Start(1, {"audio/a.ogg", 1.0f, 1.0f, false, false});
  audio.WaitUntilOpen();
  std::vector<std::string> problems;
  audio.Update(problems);
  // A second update shows that the line is logged once and not every frame.
  audio.Update(problems);
  EXPECT_EQ(audio.Name(), "headless");
  EXPECT_TRUE(audio.IsPlaying(1)) << "the voice asked for before is lost";
  EXPECT_EQ(log->Count("[Audio] No audio device could be opened; the game plays silently. "
                       "Detail=no device here"),
            1u);
  EXPECT_EQ(log->Lines().size(), 1u);
  EXPECT_EQ(log->Lines()[0].level, engine::LogLevel::Info);
  EXPECT_TRUE(problems.empty());
}

TEST(DeferredAudio, WithoutThreadsTheDeviceOpensAtTheSecondUpdateOnTheCallingThread) {
  std::thread::id openedOn;
  HeadlessAudio* device = nullptr;
  int opens = 0;
  DeferredAudio audio(
      [&](std::string&) -> std::unique_ptr<engine::AudioBackend> {
        ++opens;
        openedOn = std::this_thread::get_id();
        auto made = std::make_unique<HeadlessAudio>();
        device = made.get();
        return made;
      },
      DeferredAudio::SteadySeconds, DeferredAudio::Opening::AfterFirstFrame);
  std::vector<std::string> problems;
  audio.Start(1, {"audio/a.ogg", 1.0f, 1.0f, false, false});
  audio.Update(problems);  // the first frame's
  EXPECT_EQ(opens, 0);
  EXPECT_EQ(audio.Name(), "opening");
  EXPECT_TRUE(audio.IsPlaying(1));
  audio.Start(2, {"audio/b.ogg", 1.0f, 1.0f, false, false});
  // This one call opens the device and hands over both voices, so the checks below need no
  // WaitUntilOpen.
  audio.Update(problems);
  ASSERT_EQ(opens, 1);
  EXPECT_EQ(openedOn, std::this_thread::get_id());
  ASSERT_EQ(audio.Opened(), device);
  ASSERT_EQ(device->Starts().size(), 2u);
  EXPECT_EQ(device->Starts()[0].clip, "audio/a.ogg");
  EXPECT_EQ(device->Starts()[1].clip, "audio/b.ogg");
  audio.Update(problems);
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(problems.empty());
}

TEST(DeferredAudio, AQuitWhileTheDeviceOpensWaitsForItAndClosesIt) {
  // A backend that notes its closing.
  struct Device : HeadlessAudio {
    explicit Device(std::atomic<int>& counter) : closed(counter) {}
    ~Device() override { ++closed; }
    // A reference to the test's counter, because the device is already gone when the count is
    // read.
    std::atomic<int>& closed;
  };
  std::atomic<int> closed{0};
  std::atomic<bool> opening{false};
  {
    DeferredAudio audio([&](std::string&) -> std::unique_ptr<engine::AudioBackend> {
      // Raised before the sleep, so the test leaves the block, and destroys the DeferredAudio,
      // while the open is still under way.
      opening = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return std::make_unique<Device>(closed);
    });
    audio.Start(1, {"audio/a.ogg", 1.0f, 1.0f, false, false});
    while (!opening) std::this_thread::yield();
  }
  EXPECT_EQ(closed, 1);
  // Quitting after the open ended, before anything was handed over, closes it too.
  {
    DeferredAudio audio([&](std::string&) -> std::unique_ptr<engine::AudioBackend> {
      return std::make_unique<Device>(closed);
    });
    // Usually long enough for the opener to end. With no update or wait in between, the finished
    // device has not been handed over; should the opener be slower, the count below is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(closed, 2);
}

TEST(DeferredAudio, SdlsDummyDriverOpensBesideTheGameAndTakesTheWaitingVoice) {
  audio_test::AudioAssets assets;
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the pointer from getenv; after that, old only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::ScopedLogCapture log;
  {
    DeferredAudio audio([](std::string& error) -> std::unique_ptr<engine::AudioBackend> {
      return platform::SdlAudio::Open(error);
    });
    audio.Preload("audio/sfx/tone_long.ogg");
    audio.Start(1, {"audio/sfx/tone_long.ogg", 1.0f, 1.0f, true, false});
    EXPECT_TRUE(audio.IsPlaying(1));
    audio.WaitUntilOpen();
    EXPECT_EQ(audio.Name(), "sdl");
    auto* sdl = static_cast<platform::SdlAudio*>(audio.Opened());
    sdl->WaitForLoads();
    std::vector<std::string> problems;
    audio.Update(problems);
    EXPECT_TRUE(audio.IsPlaying(1));
    EXPECT_TRUE(problems.empty());
    audio.Stop(1);
    EXPECT_FALSE(audio.IsPlaying(1));
  }
  // Restored after the block has closed the device. A variable that was not set before is removed,
  // not left empty.
  if (old) {
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    ::unsetenv("SDL_AUDIODRIVER");
  }
  // Checked after the block, so errors logged while the device closes count too.
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 0u);
}

}  // namespace
