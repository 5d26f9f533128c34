#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/resources.h"

namespace platform {

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    error = std::string("Ogg Vorbis is not supported: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // No changes allowed: SDL converts to the device, and the mix is always 48 kHz stereo.
  if (Mix_OpenAudioDevice(FREQUENCY, AUDIO_S16SYS, 2, BUFFER_FRAMES, nullptr, 0) != 0) {
    error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(CHANNELS);
  return std::unique_ptr<SdlAudio>(new SdlAudio());
}

SdlAudio::SdlAudio() : channelOwner(CHANNELS, 0) {
  loader = std::jthread([this](std::stop_token stop) { LoaderLoop(stop); });
}

SdlAudio::~SdlAudio() {
  loader.request_stop();
  wake.notify_all();
  if (loader.joinable()) loader.join();
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks) Mix_FreeChunk(chunk);
  for (auto& [path, loaded] : done) {
    if (loaded.chunk) Mix_FreeChunk(loaded.chunk);
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::LoaderLoop(std::stop_token stop) {
  while (true) {
    std::string clip;
    {
      std::unique_lock lock(mutex);
      if (!wake.wait(lock, stop, [this] { return !queue.empty(); })) return;
      clip = std::move(queue.front());
      queue.pop_front();
      ++busy;
    }
    Loaded loaded;
    const std::string path = engine::Resources::FullPath(clip).string();
    loaded.chunk = Mix_LoadWAV(path.c_str());
    if (!loaded.chunk) loaded.error = Mix_GetError();
    {
      std::lock_guard lock(mutex);
      done.emplace_back(std::move(clip), std::move(loaded));
      --busy;
    }
    idle.notify_all();
  }
}

void SdlAudio::Preload(const std::string& clip) {
  if (chunks.count(clip) || requested.count(clip)) return;
  requested[clip] = true;
  {
    std::lock_guard lock(mutex);
    queue.push_back(clip);
  }
  wake.notify_one();
}

void SdlAudio::WaitForLoads() {
  std::unique_lock lock(mutex);
  idle.wait(lock, [this] { return queue.empty() && busy == 0; });
}

void SdlAudio::TakeLoaded(std::vector<std::string>& problems) {
  std::vector<std::pair<std::string, Loaded>> results;
  {
    std::lock_guard lock(mutex);
    results.swap(done);
  }
  for (auto& [clip, loaded] : results) {
    requested.erase(clip);
    if (loaded.chunk) {
      chunks[clip] = loaded.chunk;
    } else {
      failed.push_back(clip);
      problems.push_back("[SdlAudio] LoadClip: the clip cannot be decoded: " + loaded.error +
                         ". Clip=" + clip);
    }
  }
}

void SdlAudio::Start(engine::VoiceId id, const engine::VoiceStart& start) {
  if (auto it = chunks.find(start.clip); it != chunks.end()) {
    PlayNow(id, start, it->second);
    return;
  }
  if (std::find(failed.begin(), failed.end(), start.clip) != failed.end()) return;
  Preload(start.clip);
  waiting.push_back({id, start});
}

void SdlAudio::PlayNow(engine::VoiceId id, const engine::VoiceStart& start, Mix_Chunk* chunk) {
  // The volume is set before the channel starts so that no loud first buffer slips out.
  int channel = -1;
  for (int c = 0; c < CHANNELS; ++c) {
    if (!Mix_Playing(c)) {
      channel = c;
      break;
    }
  }
  if (channel < 0) return;
  Mix_Volume(channel,
             static_cast<int>(std::lround(std::clamp(start.gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  if (Mix_PlayChannel(channel, chunk, start.loop ? -1 : 0) < 0) return;
  if (engine::VoiceId old = channelOwner[static_cast<size_t>(channel)]) voiceChannel.erase(old);
  channelOwner[static_cast<size_t>(channel)] = id;
  voiceChannel[id] = channel;
}

void SdlAudio::SetGain(engine::VoiceId id, float gain) {
  for (Waiting& w : waiting) {
    if (w.id == id) w.start.gain = gain;
  }
  auto it = voiceChannel.find(id);
  if (it == voiceChannel.end()) return;
  Mix_Volume(it->second,
             static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudio::Stop(engine::VoiceId id) {
  std::erase_if(waiting, [id](const Waiting& w) { return w.id == id; });
  auto it = voiceChannel.find(id);
  if (it == voiceChannel.end()) return;
  Mix_HaltChannel(it->second);
  channelOwner[static_cast<size_t>(it->second)] = 0;
  voiceChannel.erase(it);
}

bool SdlAudio::IsPlaying(engine::VoiceId id) const {
  for (const Waiting& w : waiting) {
    if (w.id == id) return true;
  }
  auto it = voiceChannel.find(id);
  return it != voiceChannel.end() && Mix_Playing(it->second) != 0;
}

void SdlAudio::Update(std::vector<std::string>& problems) {
  TakeLoaded(problems);
  std::vector<Waiting> ready;
  std::erase_if(waiting, [&](const Waiting& w) {
    if (chunks.count(w.start.clip)) {
      ready.push_back(w);
      return true;
    }
    // A clip that failed to decode never starts.
    return std::find(failed.begin(), failed.end(), w.start.clip) != failed.end();
  });
  for (const Waiting& w : ready) PlayNow(w.id, w.start, chunks[w.start.clip]);
}

}  // namespace platform
