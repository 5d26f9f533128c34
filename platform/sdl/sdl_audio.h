#pragma once
// The SDL_mixer audio backend: 48 kHz stereo, one mixer channel per voice. Preloading
// a clip reads its compressed file into memory; the clip is decoded on a loader thread
// (never on the main thread) when it is first played, and a voice whose clip is still
// being decoded starts as soon as it is ready (a few milliseconds). Decoded clips are
// kept up to DECODED_BUDGET bytes; past that, the ones played longest ago that no
// channel is playing are freed and decoded again when next played. Mixing happens in
// SDL's audio thread. Music tracks are streamed: opened (and their first half second
// decoded) on the loader thread, then decoded bit by bit on a feeder thread into a
// lock-free ring that SDL_mixer's music hook only reads, several at once so that tracks
// can cross-fade (SDL_mixer's own music plays one at a time). A voice with a
// pitch plays a resampled copy of its clip (in steps of 1 %), made on the loader thread
// the first time that pitch is asked for and kept. Sample streams (a video's sound) are
// converted to the mix's format on the main thread and handed over in the same kind of
// ring. The main thread and the audio thread share no lock: a stream joins the mix
// through a slot the audio thread reads, its level and end are atomic values, and a
// stopped stream is freed once the audio thread has let go of it.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace platform {

class SdlAudio : public engine::AudioBackend {
 public:
  static constexpr int FREQUENCY = 48000;
  static constexpr int CHANNELS = 32;
  static constexpr int BUFFER_FRAMES = 1024;
  // Decoded samples kept for replays: about 45 s of 48 kHz stereo.
  static constexpr size_t DECODED_BUDGET = 8u << 20;

  // Opens the default audio device; null with `error` set when there is none.
  static std::unique_ptr<SdlAudio> Open(std::string& error);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  std::string_view Name() const override { return "sdl"; }
  void Preload(const std::string& clip) override;
  void Start(engine::VoiceId id, const engine::VoiceStart& start) override;
  void SetGain(engine::VoiceId id, float gain) override;
  void Stop(engine::VoiceId id) override;
  bool IsPlaying(engine::VoiceId id) const override;
  void StartPcm(engine::VoiceId id, int rate, int channels, float gain) override;
  void QueuePcm(engine::VoiceId id, std::span<const int16_t> samples) override;
  void Update(std::vector<std::string>& problems) override;

  // Blocks until every queued clip is decoded (tests and benchmarks).
  void WaitForLoads();
  // Bytes of decoded samples held now (main thread).
  size_t DecodedBytes() const { return decodedBytes; }
  // The longest time SDL's audio callback took since the last call, in seconds: from
  // the stream hook (the first thing SDL_mixer calls) to the post-mix hook (the last).
  double TakeLongestCallback() { return static_cast<double>(longestCallback.exchange(0)) * 1e-9; }

 private:
  SdlAudio();
  struct Stream;
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
  struct Loaded {
    Mix_Chunk* chunk = nullptr;
    const Mix_Chunk* source = nullptr;  // the clip a pitched copy was made from
    Bytes compressed;                   // a preloaded file
    bool fetch = false;
    std::shared_ptr<Stream> stream;
    engine::VoiceId streamVoice = 0;
    std::string error;
  };
  struct Waiting {
    engine::VoiceId id;
    engine::VoiceStart start;
  };
  // A clip at a pitch, in hundredths (100: as recorded).
  using Key = std::pair<std::string, int>;
  struct Job {
    Key key;
    const Mix_Chunk* source = nullptr;  // the clip to resample; null: decode the file
    engine::VoiceId stream = 0;         // non-zero: open the file as that voice's stream
    Bytes compressed;                   // the file's bytes, when preloaded
    bool fetch = false;                 // only read the file's bytes (preload)
  };
  enum class State { Missing, Loading, Ready, Failed };

  void LoaderLoop();
  // Without a loader thread: decodes every queued clip now.
  void LoadQueued();
  static Loaded Load(const Job& job);
  void TakeLoaded(std::vector<std::string>& problems);
  void Request(const Key& key, const Mix_Chunk* source);
  // Frees decoded clips over the budget, those played longest ago first.
  void Evict();
  bool InUse(const Mix_Chunk* chunk) const;
  // The chunk to play for the start, asking for what is missing; null until ready.
  Mix_Chunk* Ready(const engine::VoiceStart& start, State& state);
  void PlayNow(engine::VoiceId id, const engine::VoiceStart& start, Mix_Chunk* chunk);
  void StartStream(engine::VoiceId id, const engine::VoiceStart& start);
  // Hands a stream to the audio thread (and a music stream to the feeder); false when
  // every slot is taken.
  bool Publish(const std::shared_ptr<Stream>& stream);
  void FeedLoop();
  // Frees the streams the audio thread has let go of (main thread).
  void Reap();
  // SDL_mixer's music hook: adds every stream into the output (audio thread).
  static void MixMusic(void* self, unsigned char* out, int length);
  // SDL_mixer's post-mix hook: the callback's end, for its timing (audio thread).
  static void AfterMix(void* self, unsigned char* out, int length);

  // Main thread only.
  std::map<Key, Mix_Chunk*> chunks;
  std::map<Key, State> states;
  std::map<Key, uint64_t> lastUse;
  uint64_t useClock = 0;
  size_t decodedBytes = 0;
  std::map<const Mix_Chunk*, int> pinned;  // sources of pitched copies being made
  std::map<std::string, Bytes> compressed;
  std::set<std::string> fetching;
  std::vector<Mix_Chunk*> channelChunk;
  std::vector<Waiting> waiting;
  std::map<engine::VoiceId, int> voiceChannel;
  std::vector<engine::VoiceId> channelOwner;
  std::map<engine::VoiceId, float> openingStreams;  // voice -> gain, while being opened
  std::vector<std::string> pcmProblems;             // for the next Update

  // Shared with the loader thread.
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<Job> queue;
  std::vector<std::pair<Key, Loaded>> done;
  int busy = 0;
  bool stopping = false;

  // Main thread: every stream started, kept until the audio thread has let go of it; the
  // sample streams by voice.
  std::vector<std::shared_ptr<Stream>> streams;
  std::map<engine::VoiceId, Stream*> pcmVoices;
  // Shared with the audio thread: the streams it mixes. The main thread fills an empty
  // slot; the audio thread empties it once the stream is stopped.
  static constexpr size_t MAX_STREAMS = 16;
  std::array<std::atomic<Stream*>, MAX_STREAMS> mixing{};
  // Shared with the feeder thread: the music streams it keeps decoding.
  std::mutex feedMutex;
  std::condition_variable feedWake;
  std::vector<std::shared_ptr<Stream>> feeding;
  bool feedStopping = false;
  std::thread feeder;  // not started in builds without threads
  // Audio thread: when the current callback began; the longest one (nanoseconds).
  std::atomic<int64_t> callbackStart{0};
  std::atomic<int64_t> longestCallback{0};
  std::thread loader;  // not started in builds without threads
};

}  // namespace platform
