#pragma once
// An audio backend that opens the sound device on a thread of its own, so that the game
// starts at once (opening a device can take a tenth of a second, longer on some
// systems). Until the device is open it keeps what it is asked: the clips to preload,
// the voices started (with their latest gains; a stopped voice is forgotten) and the
// sample streams with what was queued on them. Meanwhile every kept voice counts as
// playing. On the first call after the opening has ended it hands all of that to the
// opened backend, in the order it was asked, and from then on passes every call through.
// When no device opens it becomes the recording (silent) backend, with one info line.
//
// A stream's samples that would already have been heard had the device been open at
// once are left out, so a video's sound keeps in step with its pictures.
//
// The opening thread is the only one to start or stop SDL's audio while it runs (SDL's
// subsystem counts are not safe across threads); the destructor waits for it.
//
// Without threads (the browser build) it opens the device on the calling thread at the
// second update, once the first frame is on screen: a browser's sound context takes tens
// of milliseconds to make, which the first frame need not wait for.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace platform {

// What plays when no audio device opens: the recording backend, after one info line
// saying why.
std::unique_ptr<engine::AudioBackend> SilentAudio(const std::string& why);

class DeferredAudio : public engine::AudioBackend {
 public:
  // Opens the device (on the opening thread): the backend, or null with `error` set.
  using Opener = std::function<std::unique_ptr<engine::AudioBackend>(std::string& error)>;
  // Seconds on a steady clock.
  using Clock = std::function<double()>;
  // Samples kept per stream while the device opens; older ones are dropped.
  static constexpr double MAX_KEPT_SECONDS = 4.0;

  // Where the device opens: on a thread of its own at once, or on the calling thread
  // at the second Update (the first frame's is the first).
  enum class Opening { OnThread, AfterFirstFrame };

  explicit DeferredAudio(Opener open, Clock clock = SteadySeconds,
                         Opening opening = Opening::OnThread);
  ~DeferredAudio() override;
  DeferredAudio(const DeferredAudio&) = delete;
  DeferredAudio& operator=(const DeferredAudio&) = delete;

  // The opened backend's name; "opening" until it has taken over.
  std::string_view Name() const override;
  void Preload(const std::string& clip) override;
  void Start(engine::VoiceId id, const engine::VoiceStart& start) override;
  void SetGain(engine::VoiceId id, float gain) override;
  void Stop(engine::VoiceId id) override;
  bool IsPlaying(engine::VoiceId id) const override;
  void StartPcm(engine::VoiceId id, int rate, int channels, float gain) override;
  void QueuePcm(engine::VoiceId id, std::span<const int16_t> samples) override;
  void Update(std::vector<std::string>& problems) override;

  // Blocks until the opening has ended and the backend has taken over (tests).
  void WaitUntilOpen();
  // The backend that took over; null while the device is still opening.
  engine::AudioBackend* Opened() const { return opened.get(); }

  static double SteadySeconds();

 private:
  struct KeptVoice {
    engine::VoiceId id = 0;
    engine::VoiceStart start;
  };
  struct KeptStream {
    engine::VoiceId id = 0;
    int rate = 0;
    int channels = 0;
    float gain = 1.0f;
    double startedAt = 0.0;
    size_t droppedFrames = 0;  // dropped from the front to stay within MAX_KEPT_SECONDS
    std::deque<int16_t> samples;
  };

  // Opens the device and keeps what came of it for the hand-over (the opening thread, or
  // the second Update without threads).
  void RunOpener(const Opener& open);
  // Hands over once the opening thread is done; true when a backend has taken over.
  bool Settle();
  void HandOver();
  void HandOverStream(KeptStream& stream);

  Clock clock;
  std::unique_ptr<engine::AudioBackend> opened;

  // Kept until the hand-over (main thread).
  std::vector<std::string> preloads;
  std::set<std::string> preloaded;
  std::vector<KeptVoice> voices;
  std::vector<KeptStream> streams;

  // Opening::AfterFirstFrame: the opener, run by the second Update.
  Opener openLater;
  int updates = 0;

  // Shared with the opening thread.
  std::mutex mutex;
  std::unique_ptr<engine::AudioBackend> result;
  std::string error;
  std::atomic<bool> finished{false};
  std::thread opener;
};

}  // namespace platform
