#pragma once
// SDL_mixer, opened when the audio device is, rather than linked: it brings in a long
// chain of codec and synthesiser libraries that would otherwise be loaded and relocated
// before the window can show anything.

#include <SDL_mixer.h>

#include <string>

namespace platform {

class MixerLibrary {
 public:
  // The library, opened on the first call and kept until Release; null with `error` set
  // when it cannot be opened or lacks a function.
  static const MixerLibrary* Get(std::string& error);
  // Closes the library and the libraries it brought in, when no audio device was opened
  // with it (nothing of it runs any more). The next Get opens it again.
  static void Release();
  static bool IsOpen() { return Loaded() != nullptr; }

  // The functions, named as SDL_mixer names them.
  decltype(&::Mix_Init) Mix_Init = nullptr;
  decltype(&::Mix_Quit) Mix_Quit = nullptr;
  decltype(&::Mix_OpenAudioDevice) Mix_OpenAudioDevice = nullptr;
  decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) Mix_AllocateChannels = nullptr;
  decltype(&::Mix_HookMusic) Mix_HookMusic = nullptr;
  decltype(&::Mix_SetPostMix) Mix_SetPostMix = nullptr;
  decltype(&::Mix_HaltChannel) Mix_HaltChannel = nullptr;
  decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;
  decltype(&::Mix_LoadWAV_RW) Mix_LoadWAV_RW = nullptr;
  decltype(&::Mix_Playing) Mix_Playing = nullptr;
  decltype(&::Mix_Volume) Mix_Volume = nullptr;
  decltype(&::Mix_PlayChannelTimed) Mix_PlayChannelTimed = nullptr;

 private:
  MixerLibrary() = default;
  static MixerLibrary*& Loaded();
  bool Load(std::string& error);
  template <typename Function>
  bool Find(const char* name, Function& function, std::string& error);

  void* handle = nullptr;
};

}  // namespace platform
