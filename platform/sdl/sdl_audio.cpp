/*
 * Plays short clips on SDL_mixer channels and mixes music and sample streams itself in SDL_mixer's
 * music hook. The main thread starts voices and queues jobs, the loader thread turns jobs into
 * results in `done`, and Update takes those over, starts the voices that waited for them and frees
 * what is no longer needed. Stream samples reach the audio thread through rings, with atomic flags
 * for the handover in both directions. `mutex` guards the job queue, the results and the busy
 * count, `feedMutex` the feeder's list; the chunk and voice tables belong to the main thread.
 * Update has to be called regularly, or nothing that was loaded gets to play.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "engine/build_features.h"
#include "engine/resources.h"
#include "platform/sdl/alsa_messages.h"
#include "platform/sdl/mixer_library.h"
#include "platform/sdl/ogg_decoder.h"
#include "platform/sdl/sdl_audio_ring.h"

namespace platform {

namespace {

// SDL_mixer, set by Open and kept while a device is open.
const MixerLibrary* MIX = nullptr;

// Without a device nothing of SDL_mixer runs: its library tree need not stay loaded.
void ReleaseMixer() {
  MixerLibrary::Release();
  MIX = nullptr;
}

constexpr int PITCH_STEPS = 100;  // pitch resolution: hundredths

// The step is part of the cache key, so nearly equal pitches share one decoded chunk: 1.0 and
// 1.004 both give 100. The clamp limits speed to 0.1 to 4 times: 0.05 gives 5, raised to 10.
int PitchStep(float pitch) {
  return std::clamp(static_cast<int>(std::lround(pitch * PITCH_STEPS)), 10, 400);
}

// Maps gain 0 to 1 onto SDL_mixer's 0 to 128, so 0.5 gives 64; a gain above 1 plays at full
// volume.
int Volume(float gain) {
  return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// A copy of a 16-bit stereo chunk played `step` hundredths as fast (linear resampling).
Mix_Chunk* Resample(const Mix_Chunk& source, int step) {
  const auto* in = reinterpret_cast<const int16_t*>(source.abuf);
  // A frame is four bytes: two channels of 16 bits.
  const size_t frames = source.alen / 4;
  const double rate = static_cast<double>(step) / PITCH_STEPS;
  // Step 200 turns 48000 frames into 24000, step 50 into 96000.
  const auto outFrames = static_cast<size_t>(static_cast<double>(frames) / rate);
  // Allocated with SDL_malloc because Mix_FreeChunk releases with SDL_free. At least one frame is
  // requested, so that an empty result is not taken for a failed allocation.
  auto* out = static_cast<int16_t*>(SDL_malloc(std::max<size_t>(outFrames, 1) * 4));
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (!out || !chunk) {
    SDL_free(out);
    SDL_free(chunk);
    return nullptr;
  }
  for (size_t i = 0; i < outFrames; ++i) {
    const double at = static_cast<double>(i) * rate;
    // At step 150, output frame 1 lies at 1.5: a is 1, b is 2, t is 0.5, the mean of both. The
    // last frame stands in for a neighbour past the end. With an empty source outFrames is 0, so
    // frames - 1 is never computed.
    const auto a = std::min(static_cast<size_t>(at), frames - 1);
    const size_t b = std::min(a + 1, frames - 1);
    const double t = at - static_cast<double>(a);
    for (size_t c = 0; c < 2; ++c) {
      out[i * 2 + c] =
          static_cast<int16_t>(std::lround(in[a * 2 + c] * (1.0 - t) + in[b * 2 + c] * t));
    }
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
  chunk->abuf = reinterpret_cast<Uint8*>(out);
  chunk->alen = static_cast<Uint32>(outFrames * 4);
  chunk->volume = MIX_MAX_VOLUME;
  return chunk;
}

}  // namespace

// A stream the audio thread mixes from a ring: a music track (the loader thread opens it
// and fills the ring first, then the feeder thread keeps it filled) or a sample stream
// (the main thread converts and writes what it is given).
struct SdlAudio::Stream {
  static constexpr size_t MUSIC_SAMPLES = SdlAudio::FREQUENCY;  // half a second of stereo
  static constexpr int PCM_SECONDS = 4;                         // the most a stream holds

  engine::VoiceId id = 0;
  SdlAudioRing ring;
  std::atomic<float> gain{1.0f};
  std::atomic<bool> stopped{false};   // main thread: leave the mix
  std::atomic<bool> complete{false};  // writer: everything is in the ring
  std::atomic<bool> finished{false};  // audio thread: complete and all played
  std::atomic<bool> released{false};  // audio thread: no longer reads the stream
  bool published = false;             // main thread: in a mixing slot

  // The writer's: the file (music), the conversion to the mix's format.
  OggDecoder file;
  SDL_AudioStream* convert = nullptr;
  bool music = false;  // fed from `file`
  bool endOfFile = false;
  int channels = 2;                // sample streams: the input's channels
  bool overflowed = false;         // sample streams, main thread
  std::vector<int16_t> converted;  // sample streams, main thread

  explicit Stream(size_t capacity) : ring(capacity) {}
  ~Stream() {
    if (convert) SDL_FreeAudioStream(convert);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Opens the file; false with `error` when it is not Ogg Vorbis.
  bool Open(const std::string& path, std::string& error) {
    if (!file.Open(path, error)) return false;
    music = true;
    convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(file.Channels()), file.Rate(),
                                 AUDIO_S16SYS, 2, SdlAudio::FREQUENCY);
    if (!convert) error = SDL_GetError();
    return convert != nullptr;
  }

  // Music: decodes until the ring is full or the file has ended (writer thread).
  void Feed() {
    // Empties the converter into the ring before decoding more, so at most a small decoded piece
    // waits outside the ring. Returns when the ring is full, to go on from there at the next call.
    if (!music) return;
    int16_t moved[2048];
    while (!stopped.load(std::memory_order_relaxed) && !complete.load(std::memory_order_relaxed)) {
      const size_t room = ring.Free() & ~size_t{1};  // whole frames
      if (room == 0) return;
      if (SDL_AudioStreamAvailable(convert) >= 4 || endOfFile) {
        // Counts samples, then bytes, rounded down to whole four-byte frames: room for 6 samples
        // asks for 12 bytes, three frames.
        const int want = static_cast<int>(std::min(room, std::size(moved))) * 2 & ~3;
        const int got = SDL_AudioStreamGet(convert, moved, want);
        if (got > 0) {
          ring.Write(moved, static_cast<size_t>(got) / 2);
        } else if (endOfFile) {
          // Set only after the last samples are in the ring; the release pairs with the acquire in
          // MixInto, which then sees them all.
          complete.store(true, std::memory_order_release);
        }
        continue;
      }
      char decoded[4096];
      const long read = file.Read(decoded, sizeof(decoded));
      if (read <= 0) {
        endOfFile = true;
        // The converter holds back some samples while it expects more input; the flush lets the
        // loop fetch them before the stream counts as complete.
        SDL_AudioStreamFlush(convert);
      } else {
        SDL_AudioStreamPut(convert, decoded, static_cast<int>(read));
      }
    }
  }

  // Sample streams: converts and writes; false when the ring is full and samples were
  // dropped (main thread).
  bool Queue(std::span<const int16_t> samples) {
    if (SDL_AudioStreamPut(convert, samples.data(), static_cast<int>(samples.size() * 2)) != 0) {
      return false;
    }
    // The buffer is a member, so its memory is reused from one call to the next.
    converted.resize(static_cast<size_t>(SDL_AudioStreamAvailable(convert)) / 2);
    const int got =
        SDL_AudioStreamGet(convert, converted.data(), static_cast<int>(converted.size() * 2));
    const size_t count = got > 0 ? static_cast<size_t>(got) / 2 : 0;
    // Rounds down to an even count so that left and right stay paired: with 1000 samples and 601
    // free, 600 are written and false is returned.
    const size_t fits = std::min(count, ring.Free() & ~size_t{1});
    ring.Write(converted.data(), fits);
    return fits == count;
  }

  // Adds what the ring holds, up to `count` samples, into `out` at the stream's level
  // (audio thread).
  void MixInto(int16_t* out, size_t count) {
    // Read before the ring is checked below. In the other order the writer could add its last
    // samples between the two checks, and the stream would finish with them unplayed.
    const bool allWritten = complete.load(std::memory_order_acquire);
    const float level = gain.load(std::memory_order_relaxed);
    int16_t chunk[1024];
    for (size_t at = 0; at < count;) {
      const size_t got = ring.Read(chunk, std::min(count - at, std::size(chunk)));
      // The writer has fallen behind or ended: the rest of the buffer gets nothing from this
      // stream, and the next call carries on.
      if (got == 0) break;
      for (size_t i = 0; i < got; ++i) {
        const float sum = static_cast<float>(out[at + i]) + static_cast<float>(chunk[i]) * level;
        // Clamped rather than wrapped: 30000 plus 10000 at level 1 gives 32767.
        out[at + i] = static_cast<int16_t>(std::clamp(sum, -32768.0f, 32767.0f));
      }
      at += got;
    }
    // Only Feed sets `complete`, and it skips sample streams, so those never finish by themselves
    // and last until Stop.
    if (allWritten && ring.Available() == 0) finished.store(true, std::memory_order_release);
  }
};

namespace {

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// SDL_mixer calls this after the music hook and the channels, so the time since MixMusic noted its
// start covers the mixing of both.
void SdlAudio::AfterMix(void* self, unsigned char* out, int length) {
  (void)out, (void)length;
  auto* audio = static_cast<SdlAudio*>(self);
  const int64_t took = SteadyNanoseconds() - audio->callbackStart.load(std::memory_order_relaxed);
  if (took > audio->longestCallback.load(std::memory_order_relaxed)) {
    audio->longestCallback.store(took, std::memory_order_relaxed);
  }
}

// Runs on the audio thread, before SDL_mixer adds its channels to the same buffer. It takes no
// lock, so a busy main or feeder thread cannot hold up the sound.
void SdlAudio::MixMusic(void* self, unsigned char* out, int length) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->callbackStart.store(SteadyNanoseconds(), std::memory_order_relaxed);
  auto* samples = reinterpret_cast<int16_t*>(out);
  const size_t count = static_cast<size_t>(length) / 2;
  for (std::atomic<Stream*>& slot : audio->mixing) {
    Stream* stream = slot.load(std::memory_order_acquire);
    if (!stream) continue;
    if (stream->stopped.load(std::memory_order_acquire)) {
      // Let go: the slot is free again and the main thread may free the stream.
      slot.store(nullptr, std::memory_order_release);
      // The last touch of the stream: once the main thread sees this flag, Reap may drop it, so
      // the slot has to be emptied first.
      stream->released.store(true, std::memory_order_release);
      continue;
    }
    // A finished stream keeps its slot, unmixed, until Update marks it stopped.
    if (!stream->finished.load(std::memory_order_relaxed)) stream->MixInto(samples, count);
  }
}

// Puts the stream into the first empty slot, or returns false when none is free. The slots hold
// bare pointers, so `streams` keeps the shared ownership until Reap. The main thread only fills
// slots and the audio thread only empties them; the release in the exchange makes the fully built
// stream visible to MixMusic.
bool SdlAudio::Publish(const std::shared_ptr<Stream>& stream) {
  for (std::atomic<Stream*>& slot : mixing) {
    Stream* empty = nullptr;
    if (slot.compare_exchange_strong(empty, stream.get(), std::memory_order_release,
                                     std::memory_order_acquire)) {
      stream->published = true;
      streams.push_back(stream);
      return true;
    }
  }
  return false;
}

// Waits for the audio thread's `released` before dropping a published stream, because MixMusic may
// still be reading one that was only just stopped.
void SdlAudio::Reap() {
  std::erase_if(streams, [](const std::shared_ptr<Stream>& stream) {
    return stream->stopped.load(std::memory_order_relaxed) &&
           (!stream->published || stream->released.load(std::memory_order_acquire));
  });
}

void SdlAudio::FeedLoop() {
  std::unique_lock lock(feedMutex);
  while (!feedStopping) {
    // Copies the list so that decoding runs without the lock and TakeLoaded can add a stream
    // meanwhile. The shared pointers also keep a stream alive if Reap drops it during Feed.
    std::vector<std::shared_ptr<Stream>> now = feeding;
    lock.unlock();
    for (const auto& stream : now) stream->Feed();
    // Otherwise the copies would hold on to dropped streams through the wait below.
    now.clear();
    lock.lock();
    std::erase_if(feeding, [](const std::shared_ptr<Stream>& stream) {
      return stream->stopped.load(std::memory_order_relaxed) ||
             stream->complete.load(std::memory_order_relaxed);
    });
    // A tenth of the half second a ring holds: the feeder stays well ahead.
    feedWake.wait_for(lock, std::chrono::milliseconds(10), [this] { return feedStopping; });
  }
}

// The ring takes four seconds of stereo: 4 x 48000 x 2 = 384000 samples. After either failure the
// voice is not entered in pcmVoices, so it counts as not playing and QueuePcm ignores its samples.
// The problem text waits for the next Update, which passes it on.
void SdlAudio::StartPcm(engine::VoiceId id, int rate, int channels, float gain) {
  auto stream = std::make_shared<Stream>(static_cast<size_t>(Stream::PCM_SECONDS) * FREQUENCY * 2);
  stream->id = id;
  stream->channels = channels;
  stream->gain = gain;
  stream->convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate,
                                       AUDIO_S16SYS, 2, FREQUENCY);
  if (!stream->convert) {
    pcmProblems.push_back(std::string("[SdlAudio] StartPcm: the stream cannot be converted: ") +
                          SDL_GetError() + ". Detail=" + std::to_string(rate) + " Hz, " +
                          std::to_string(channels) + " channel(s)");
    return;
  }
  if (!Publish(stream)) {
    pcmProblems.push_back(
        "[SdlAudio] StartPcm: too many streams play at once; this one is "
        "silent. Detail=voice " +
        std::to_string(id));
    return;
  }
  // A bare pointer, valid because Stop removes it in the same call that marks the stream stopped,
  // before Reap can free it.
  pcmVoices[id] = stream.get();
}

void SdlAudio::QueuePcm(engine::VoiceId id, std::span<const int16_t> samples) {
  auto it = pcmVoices.find(id);
  if (it == pcmVoices.end()) return;
  Stream& stream = *it->second;
  // Whole frames only, so that the channels never swap.
  const size_t whole = samples.size() - samples.size() % static_cast<size_t>(stream.channels);
  if (!stream.Queue(samples.first(whole)) && !stream.overflowed) {
    // Reports the overflow once per voice, not at each call that drops samples.
    stream.overflowed = true;
    pcmProblems.push_back(
        "[SdlAudio] QueuePcm: more sound was queued than is played; the excess "
        "is dropped. Detail=voice " +
        std::to_string(id));
  }
}

// Each failure undoes the steps already taken, in reverse order. MIX has to be set before the
// object is built, because its loader thread decodes through it.
std::unique_ptr<SdlAudio> SdlAudio::Open(std::string& error) {
  MIX = MixerLibrary::Get(error);
  if (!MIX) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    ReleaseMixer();
    return nullptr;
  }
  // SDL has loaded ALSA when that is its driver; the device opening below is what prints.
  RouteAlsaMessagesToLog();
  // Mix_Init returns the formats it has ready as a bit mask, so the Ogg bit is tested.
  if ((MIX->Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    error = std::string("Ogg Vorbis is not supported: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ReleaseMixer();
    return nullptr;
  }
  // No changes allowed: SDL converts to the device, so every decoded chunk is 48 kHz
  // 16-bit stereo (the resampling relies on it).
  if (MIX->Mix_OpenAudioDevice(FREQUENCY, AUDIO_S16SYS, 2, BUFFER_FRAMES, nullptr, 0) != 0) {
    // Copied before the clean-up calls, which could replace SDL's error text.
    error = Mix_GetError();
    MIX->Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ReleaseMixer();
    return nullptr;
  }
  MIX->Mix_AllocateChannels(CHANNELS);
  auto audio = std::unique_ptr<SdlAudio>(new SdlAudio());
  // The hooks keep a bare pointer to the object, which the destructor clears before anything is
  // freed.
  MIX->Mix_HookMusic(&SdlAudio::MixMusic, audio.get());
  MIX->Mix_SetPostMix(&SdlAudio::AfterMix, audio.get());
  return audio;
}

SdlAudio::SdlAudio() : channelChunk(CHANNELS, nullptr), channelOwner(CHANNELS, 0) {
  // Without threads the clips are decoded, and the music fed, on the main thread at
  // each Update.
  if (engine::THREADS_AVAILABLE) {
    // Started in the body, when the members the threads use are already constructed.
    loader = std::thread([this] { LoaderLoop(); });
    feeder = std::thread([this] { FeedLoop(); });
  }
}

SdlAudio::~SdlAudio() {
  // Both calls wait for a running audio callback to end, so afterwards the audio thread no longer
  // reaches this object or its streams, and the rest can be taken down.
  MIX->Mix_SetPostMix(nullptr, nullptr);
  MIX->Mix_HookMusic(nullptr, nullptr);
  {
    std::lock_guard lock(mutex);
    // Set under the lock, or the loader could test the flag, miss the notification and sleep on.
    // It finishes the job in hand; jobs still queued are dropped.
    stopping = true;
  }
  wake.notify_all();
  if (loader.joinable()) loader.join();
  {
    std::lock_guard lock(feedMutex);
    feedStopping = true;
  }
  feedWake.notify_all();
  if (feeder.joinable()) feeder.join();
  // Channels must be silent before the chunks they read are freed.
  MIX->Mix_HaltChannel(-1);
  for (auto& [key, chunk] : chunks) MIX->Mix_FreeChunk(chunk);
  // Results nobody took over still own their chunks. No lock is needed, since the loader has been
  // joined.
  for (auto& [key, loaded] : done) {
    if (loaded.chunk) MIX->Mix_FreeChunk(loaded.chunk);
  }
  MIX->Mix_CloseAudio();
  MIX->Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::LoaderLoop() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      if (stopping) return;
      job = std::move(queue.front());
      queue.pop_front();
      // Counts the job while it is neither in the queue nor in `done`, so that WaitForLoads does
      // not return too early.
      ++busy;
    }
    // Decoding runs without the lock, so the main thread can go on queueing and taking results.
    Loaded loaded = Load(job);
    {
      std::lock_guard lock(mutex);
      done.emplace_back(std::move(job.key), std::move(loaded));
      --busy;
    }
    idle.notify_all();
  }
}

// The loader's work on the calling thread, for builds without threads.
void SdlAudio::LoadQueued() {
  std::deque<Job> jobs;
  {
    std::lock_guard lock(mutex);
    jobs.swap(queue);
  }
  for (Job& job : jobs) {
    Loaded loaded = Load(job);
    std::lock_guard lock(mutex);
    done.emplace_back(std::move(job.key), std::move(loaded));
  }
}

// Does one job: open a stream, fetch a file's bytes, resample a decoded chunk, decode fetched
// bytes or decode from the file. It runs on the loader thread, so it works from the job alone and
// leaves the main thread's tables to TakeLoaded.
SdlAudio::Loaded SdlAudio::Load(const Job& job) {
  Loaded loaded;
  if (job.stream != 0) {
    loaded.streamVoice = job.stream;
    loaded.stream = std::make_shared<Stream>(Stream::MUSIC_SAMPLES);
    loaded.stream->id = job.stream;
    if (!loaded.stream->Open(engine::Resources::FullPath(job.key.first).string(), loaded.error)) {
      // A null stream tells TakeLoaded that opening failed.
      loaded.stream.reset();
    } else {
      loaded.stream->Feed();  // the first half second, before it joins the mix
    }
  } else if (job.fetch) {
    // A file that cannot be read is reported when it is played.
    loaded.fetch = true;
    std::ifstream in(engine::Resources::FullPath(job.key.first), std::ios::binary);
    if (in) {
      loaded.compressed = std::make_shared<const std::vector<uint8_t>>(
          std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  } else if (job.source) {
    // Handed back so that TakeLoaded can release the pin Request took.
    loaded.source = job.source;
    loaded.chunk = Resample(*job.source, job.key.second);
    if (!loaded.chunk) loaded.error = "out of memory";
  } else if (job.compressed) {
    SDL_RWops* bytes =
        SDL_RWFromConstMem(job.compressed->data(), static_cast<int>(job.compressed->size()));
    // The 1 makes SDL_mixer close the reader whether or not decoding works; the job keeps the
    // bytes alive until then.
    loaded.chunk = bytes ? MIX->Mix_LoadWAV_RW(bytes, 1) : nullptr;
    if (!loaded.chunk) loaded.error = Mix_GetError();
  } else {
    const std::string path = engine::Resources::FullPath(job.key.first).string();
    loaded.chunk = MIX->Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!loaded.chunk) loaded.error = Mix_GetError();
  }
  return loaded;
}

void SdlAudio::Request(const Key& key, const Mix_Chunk* source) {
  State& state = states[key];
  // One job per key: a key that is loading or ready is not queued again, and one that failed is
  // not retried.
  if (state != State::Missing) return;
  state = State::Loading;
  Job job;
  job.key = key;
  job.source = source;
  if (source) {
    // Keeps Evict from freeing the source while the loader reads it. It is a count because several
    // pitches can be made from one clip at once: steps 90 and 110 make it 2.
    ++pinned[source];
  } else if (auto it = compressed.find(key.first); it != compressed.end()) {
    job.compressed = it->second;
  }
  {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(job));
  }
  wake.notify_one();
}

void SdlAudio::Preload(const std::string& clip) {
  // Skips clips already fetched or on their way. A fetch that fails leaves neither entry, so a
  // later Preload tries again.
  if (compressed.count(clip) || !fetching.insert(clip).second) return;
  Job job;
  job.key = {clip, PITCH_STEPS};
  job.fetch = true;
  {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(job));
  }
  wake.notify_one();
}

// channelChunk still names a chunk after its sound has ended, hence the Mix_Playing test.
bool SdlAudio::InUse(const Mix_Chunk* chunk) const {
  if (pinned.count(chunk)) return true;
  for (int c = 0; c < CHANNELS; ++c) {
    if (channelChunk[static_cast<size_t>(c)] == chunk && MIX->Mix_Playing(c)) return true;
  }
  return false;
}

// Frees the least recently used chunks until the decoded sound fits the budget. Chunks that are
// playing or being resampled are passed over, so the total can stay above it for a while.
void SdlAudio::Evict() {
  while (decodedBytes > DECODED_BUDGET) {
    auto oldest = chunks.end();
    for (auto it = chunks.begin(); it != chunks.end(); ++it) {
      if (InUse(it->second)) continue;
      if (oldest == chunks.end() || lastUse[it->first] < lastUse[oldest->first]) oldest = it;
    }
    if (oldest == chunks.end()) return;  // everything held is playing
    for (Mix_Chunk*& c : channelChunk) {
      // A later chunk may get the same address, and an old entry would then tie it to the wrong
      // channel.
      if (c == oldest->second) c = nullptr;
    }
    decodedBytes -= oldest->second->alen;
    MIX->Mix_FreeChunk(oldest->second);
    // Forgetting the state lets the next Request decode the clip again.
    states.erase(oldest->first);
    lastUse.erase(oldest->first);
    // Comes last, because the lines above still use the key stored in this element.
    chunks.erase(oldest);
  }
}

// Returns once the queue is empty and no job is in hand. The results stay in `done` until the next
// TakeLoaded. Without a loader LoadQueued has emptied the queue, so the wait ends at once.
void SdlAudio::WaitForLoads() {
  if (!loader.joinable()) LoadQueued();
  std::unique_lock lock(mutex);
  idle.wait(lock, [this] { return queue.empty() && busy == 0; });
}

void SdlAudio::TakeLoaded(std::vector<std::string>& problems) {
  if (!loader.joinable()) LoadQueued();
  std::vector<std::pair<Key, Loaded>> results;
  {
    std::lock_guard lock(mutex);
    // The swap keeps the lock short; the results are worked through without it.
    results.swap(done);
  }
  for (auto& [key, loaded] : results) {
    if (loaded.fetch) {
      fetching.erase(key.first);
      if (loaded.compressed) compressed[key.first] = std::move(loaded.compressed);
      continue;
    }
    if (loaded.source) {
      auto pin = pinned.find(loaded.source);
      // The pin goes whether or not the resampling worked.
      if (pin != pinned.end() && --pin->second == 0) pinned.erase(pin);
    }
    if (loaded.streamVoice != 0) {
      // A stream: it joins the mix if its voice still wants it.
      const engine::VoiceId id = loaded.streamVoice;
      if (!loaded.stream) {
        openingStreams.erase(id);
        problems.push_back("[SdlAudio] StartStream: the track cannot be streamed: " + loaded.error +
                           ". Clip=" + key.first);
        continue;
      }
      auto wanted = openingStreams.find(id);
      // The voice was stopped while its file was being opened, so the stream is dropped unheard.
      if (wanted == openingStreams.end()) continue;
      // Takes the gain from the table, since SetGain may have changed it after StartStream.
      loaded.stream->gain = wanted->second;
      openingStreams.erase(wanted);
      if (!Publish(loaded.stream)) {
        problems.push_back(
            "[SdlAudio] StartStream: too many streams play at once; this track "
            "is silent. Clip=" +
            key.first);
        continue;
      }
      if (feeder.joinable()) {
        std::lock_guard lock(feedMutex);
        // The loader has already filled the ring, so the stream can play until the feeder's next
        // round finds it.
        feeding.push_back(loaded.stream);
      }
      continue;
    }
    if (loaded.chunk) {
      chunks[key] = loaded.chunk;
      states[key] = State::Ready;
      // Counts as just used, so Evict in the same Update prefers older chunks.
      lastUse[key] = ++useClock;
      decodedBytes += loaded.chunk->alen;
    } else {
      states[key] = State::Failed;
      problems.push_back("[SdlAudio] LoadClip: the clip cannot be decoded: " + loaded.error +
                         ". Clip=" + key.first);
    }
  }
}

// Returns the chunk at the wanted pitch, or null with the state of the load it depends on. A clip
// at pitch 1.5 takes two loads: the first calls request step 100, and once that is decoded a later
// call requests step 150, made from it. Being asked again by Update is what moves it from one to
// the other.
Mix_Chunk* SdlAudio::Ready(const engine::VoiceStart& start, State& state) {
  const Key base{start.clip, PITCH_STEPS};
  const Key key{start.clip, PitchStep(start.pitch)};
  if (auto it = chunks.find(key); it != chunks.end()) {
    state = State::Ready;
    lastUse[key] = ++useClock;
    return it->second;
  }
  Request(base, nullptr);
  auto found = chunks.find(base);
  // For the normal pitch both keys are equal, and `found` is empty because the lookup above
  // missed, so no second request is made.
  if (found != chunks.end()) Request(key, found->second);
  // Until the base is decoded its state counts, so a clip that cannot be decoded ends the wait at
  // any pitch.
  state = states[key == base || found != chunks.end() ? key : base];
  if (state == State::Missing) state = State::Loading;
  return nullptr;
}

void SdlAudio::StartStream(engine::VoiceId id, const engine::VoiceStart& start) {
  // This entry is the voice's claim on the stream: Stop removes it, SetGain changes it, and
  // TakeLoaded lets the stream play only if it is still there.
  openingStreams[id] = start.gain;
  {
    std::lock_guard lock(mutex);
    Job job;
    // The key only carries the path; streams do not go through the chunk cache.
    job.key = {start.clip, 0};
    job.stream = id;
    queue.push_back(std::move(job));
  }
  wake.notify_one();
}

void SdlAudio::Start(engine::VoiceId id, const engine::VoiceStart& start) {
  if (start.stream) {
    StartStream(id, start);
    return;
  }
  State state = State::Missing;
  if (Mix_Chunk* chunk = Ready(start, state)) {
    PlayNow(id, start, chunk);
  } else if (state != State::Failed) {
    waiting.push_back({id, start});
  }
}

void SdlAudio::PlayNow(engine::VoiceId id, const engine::VoiceStart& start, Mix_Chunk* chunk) {
  // The volume is set before the channel starts so that no loud first buffer slips out.
  int channel = -1;
  for (int c = 0; c < CHANNELS; ++c) {
    if (!MIX->Mix_Playing(c)) {
      channel = c;
      break;
    }
  }
  // With all channels busy the voice is dropped, and IsPlaying then says false.
  if (channel < 0) return;
  MIX->Mix_Volume(channel, Volume(start.gain));
  // Loops -1 repeats without end and 0 plays once; the last -1 sets no time limit.
  if (MIX->Mix_PlayChannelTimed(channel, chunk, start.loop ? -1 : 0, -1) < 0) return;
  channelChunk[static_cast<size_t>(channel)] = chunk;
  // The channel's previous voice has ended but may still be in the table; left there, a Stop or
  // SetGain for it would act on the new sound.
  if (engine::VoiceId old = channelOwner[static_cast<size_t>(channel)]) voiceChannel.erase(old);
  channelOwner[static_cast<size_t>(channel)] = id;
  voiceChannel[id] = channel;
}

// The voice may be waiting for its clip, on a channel, opening or in the mix, so each place is
// tried. A gain set before the sound starts is used when it does.
void SdlAudio::SetGain(engine::VoiceId id, float gain) {
  for (Waiting& w : waiting) {
    if (w.id == id) w.start.gain = gain;
  }
  auto it = voiceChannel.find(id);
  if (it != voiceChannel.end()) MIX->Mix_Volume(it->second, Volume(gain));
  if (auto opening = openingStreams.find(id); opening != openingStreams.end()) {
    opening->second = gain;
  }
  for (const auto& stream : streams) {
    if (stream->id == id) stream->gain.store(gain, std::memory_order_relaxed);
  }
}

// Works at any stage of a voice. A decode already queued still runs, and its chunk stays in the
// cache for the next start.
void SdlAudio::Stop(engine::VoiceId id) {
  std::erase_if(waiting, [id](const Waiting& w) { return w.id == id; });
  openingStreams.erase(id);
  pcmVoices.erase(id);
  for (const auto& stream : streams) {
    // Only a request: the audio thread lets go at its next callback, and a later Reap drops the
    // stream.
    if (stream->id == id) stream->stopped.store(true, std::memory_order_release);
  }
  auto it = voiceChannel.find(id);
  if (it == voiceChannel.end()) return;
  MIX->Mix_HaltChannel(it->second);
  // Zero means no owner, so PlayNow has no old voice to remove.
  channelOwner[static_cast<size_t>(it->second)] = 0;
  voiceChannel.erase(it);
}

// A voice still loading or opening counts as playing, so a caller does not take it for ended
// before it was heard. A sample stream counts until Stop.
bool SdlAudio::IsPlaying(engine::VoiceId id) const {
  for (const Waiting& w : waiting) {
    if (w.id == id) return true;
  }
  if (openingStreams.count(id) || pcmVoices.count(id)) return true;
  for (const auto& stream : streams) {
    if (stream->id == id && !stream->stopped.load(std::memory_order_relaxed)) {
      return !stream->finished.load(std::memory_order_acquire);
    }
  }
  auto it = voiceChannel.find(id);
  // The table keeps a voice after its clip has ended, so the channel itself is asked.
  return it != voiceChannel.end() && MIX->Mix_Playing(it->second) != 0;
}

void SdlAudio::Update(std::vector<std::string>& problems) {
  LogAlsaMessages();
  // Comes first, so that a clip decoded since the last call can start in this one.
  TakeLoaded(problems);
  for (std::string& problem : pcmProblems) problems.push_back(std::move(problem));
  pcmProblems.clear();
  // Streams that played to their end leave the mix; those let go of are freed.
  for (const auto& stream : streams) {
    if (!feeder.joinable()) stream->Feed();
    if (stream->finished.load(std::memory_order_acquire)) {
      // The audio thread sees this, clears the slot and sets `released`; Reap drops the stream in
      // this call or a later one.
      stream->stopped.store(true, std::memory_order_release);
    }
  }
  Reap();
  std::vector<std::pair<Waiting, Mix_Chunk*>> ready;
  std::erase_if(waiting, [&](const Waiting& w) {
    State state = State::Missing;
    if (Mix_Chunk* chunk = Ready(w.start, state)) {
      // Copied out, because erase_if moves the elements of `waiting` while it works.
      ready.push_back({w, chunk});
      return true;
    }
    // A clip that failed to decode never starts.
    return state == State::Failed;
  });
  for (const auto& [w, chunk] : ready) PlayNow(w.id, w.start, chunk);
  // After the waiting voices have started, so that no clip is freed just before its play.
  Evict();
}

}  // namespace platform
