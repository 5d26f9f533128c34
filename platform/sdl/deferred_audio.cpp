/*
 * Stands in for the sound device until one is open. Requests go through Settle, which is false
 * while the opening runs, so they are stored; the first request that finds the finished flag set
 * runs HandOver, which replays preloads, then voices, then streams on the new backend. The opening
 * side passes its result and error over under the mutex. The stored lists and the opened pointer
 * have no lock, so the requests must come from one thread.
 */
#include "platform/sdl/deferred_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"
#include "platform/headless/headless_audio.h"
#include "platform/sdl/alsa_messages.h"

namespace platform {

double DeferredAudio::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<engine::AudioBackend> SilentAudio(const std::string& why) {
  engine::Log::Info("[Audio] No audio device could be opened; the game plays silently. Detail=" +
                    why);
  return std::make_unique<HeadlessAudio>();
}

DeferredAudio::DeferredAudio(Opener open, Clock clockValue, Opening opening)
    : clock(std::move(clockValue)) {
  if (opening == Opening::AfterFirstFrame) {
    openLater = std::move(open);
    return;
  }
  opener = std::thread([this, open = std::move(open)] { RunOpener(open); });
}

// An empty opener counts as a failed one. The finished flag is set last, because Settle reads it
// without the lock and takes it to mean that result and error are in place.
void DeferredAudio::RunOpener(const Opener& open) {
  std::string why;
  std::unique_ptr<engine::AudioBackend> backend = open ? open(why) : nullptr;
  if (!backend && why.empty()) why = "the device could not be opened";
  std::lock_guard lock(mutex);
  result = std::move(backend);
  error = std::move(why);
  finished = true;
}

DeferredAudio::~DeferredAudio() {
  // A quit while the device opens waits for the opening to end; the backend it made
  // closes the device again.
  if (opener.joinable()) opener.join();
}

std::string_view DeferredAudio::Name() const {
  return opened ? opened->Name() : "opening";
}

bool DeferredAudio::Settle() {
  if (opened) return true;
  if (!finished.load(std::memory_order_acquire)) return false;
  HandOver();
  return true;
}

// With AfterFirstFrame there is no thread to join, so this returns with the device still unopened
// if the second Update has not run.
void DeferredAudio::WaitUntilOpen() {
  if (opener.joinable()) opener.join();
  Settle();
}

void DeferredAudio::HandOver() {
  if (opener.joinable()) opener.join();
  std::string why;
  {
    std::lock_guard lock(mutex);
    opened = std::move(result);
    why = std::move(error);
  }
  LogAlsaMessages();  // what ALSA said while the device was being opened
  if (!opened) opened = SilentAudio(why);
  for (const std::string& clip : preloads) opened->Preload(clip);
  for (const KeptVoice& voice : voices) opened->Start(voice.id, voice.start);
  for (KeptStream& stream : streams) HandOverStream(stream);
  preloads.clear();
  preloaded.clear();
  voices.clear();
  streams.clear();
}

void DeferredAudio::HandOverStream(KeptStream& stream) {
  opened->StartPcm(stream.id, stream.rate, stream.channels, stream.gain);
  // What would have been heard by now is left out.
  const size_t channels = static_cast<size_t>(std::max(1, stream.channels));
  // At 48000 frames a second, a stream started 0.5 seconds ago has 24000 frames behind it. If 4000
  // were already dropped from the front, 20000 more are skipped, or 40000 samples in stereo.
  const double heard = std::max(0.0, clock() - stream.startedAt) * std::max(0, stream.rate);
  const auto heardFrames = static_cast<size_t>(std::floor(heard));
  const size_t skip = heardFrames > stream.droppedFrames ? heardFrames - stream.droppedFrames : 0;
  const size_t skipSamples = std::min(stream.samples.size(), skip * channels);
  const std::vector<int16_t> rest(stream.samples.begin() + static_cast<std::ptrdiff_t>(skipSamples),
                                  stream.samples.end());
  // The stream is started even with nothing left to queue, so that later samples find it.
  if (!rest.empty()) opened->QueuePcm(stream.id, rest);
}

void DeferredAudio::Preload(const std::string& clip) {
  if (Settle()) {
    opened->Preload(clip);
  } else if (preloaded.insert(clip).second) {
    preloads.push_back(clip);
  }
}

void DeferredAudio::Start(engine::VoiceId id, const engine::VoiceStart& start) {
  if (Settle()) {
    opened->Start(id, start);
    return;
  }
  // A voice started again under the same id replaces the stored one and moves to the end of the
  // order.
  std::erase_if(voices, [id](const KeptVoice& v) { return v.id == id; });
  voices.push_back({id, start});
}

void DeferredAudio::SetGain(engine::VoiceId id, float gain) {
  if (Settle()) {
    opened->SetGain(id, gain);
    return;
  }
  for (KeptVoice& voice : voices) {
    if (voice.id == id) voice.start.gain = gain;
  }
  for (KeptStream& stream : streams) {
    if (stream.id == id) stream.gain = gain;
  }
}

void DeferredAudio::Stop(engine::VoiceId id) {
  if (Settle()) {
    opened->Stop(id);
    return;
  }
  std::erase_if(voices, [id](const KeptVoice& v) { return v.id == id; });
  std::erase_if(streams, [id](const KeptStream& s) { return s.id == id; });
}

// This does not call Settle, so it answers from the stored lists until another call has handed
// them over.
bool DeferredAudio::IsPlaying(engine::VoiceId id) const {
  if (opened) return opened->IsPlaying(id);
  return std::any_of(voices.begin(), voices.end(),
                     [id](const KeptVoice& v) { return v.id == id; }) ||
         std::any_of(streams.begin(), streams.end(),
                     [id](const KeptStream& s) { return s.id == id; });
}

void DeferredAudio::StartPcm(engine::VoiceId id, int rate, int channels, float gain) {
  if (Settle()) {
    opened->StartPcm(id, rate, channels, gain);
    return;
  }
  std::erase_if(streams, [id](const KeptStream& s) { return s.id == id; });
  KeptStream stream;
  stream.id = id;
  stream.rate = rate;
  stream.channels = channels;
  stream.gain = gain;
  stream.startedAt = clock();
  streams.push_back(std::move(stream));
}

void DeferredAudio::QueuePcm(engine::VoiceId id, std::span<const int16_t> samples) {
  if (Settle()) {
    opened->QueuePcm(id, samples);
    return;
  }
  auto it = std::find_if(streams.begin(), streams.end(),
                         [id](const KeptStream& s) { return s.id == id; });
  if (it == streams.end()) return;
  KeptStream& stream = *it;
  // Whole frames only, so that the channels never swap.
  const size_t channels = static_cast<size_t>(std::max(1, stream.channels));
  // Seven samples of a stereo stream store six; the odd one is left out.
  const size_t whole = samples.size() - samples.size() % channels;
  stream.samples.insert(stream.samples.end(), samples.begin(),
                        samples.begin() + static_cast<std::ptrdiff_t>(whole));
  // Stereo at 48000 frames a second may store 4 x 48000 x 2 = 384000 samples. What is cut from the
  // front is counted, so that HandOverStream does not skip it twice.
  const auto limit = static_cast<size_t>(MAX_KEPT_SECONDS * std::max(0, stream.rate)) * channels;
  if (stream.samples.size() > limit) {
    const size_t excess = stream.samples.size() - limit;
    stream.samples.erase(stream.samples.begin(),
                         stream.samples.begin() + static_cast<std::ptrdiff_t>(excess));
    stream.droppedFrames += excess / channels;
  }
}

void DeferredAudio::Update(std::vector<std::string>& problems) {
  // Clearing openLater makes this run once. The opening happens within the call, so the Settle
  // below already hands over.
  if (!opened && openLater && ++updates >= 2) {
    RunOpener(openLater);
    openLater = nullptr;
  }
  if (Settle()) opened->Update(problems);
}

}  // namespace platform
