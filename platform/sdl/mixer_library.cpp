/*
 * Opens the SDL_mixer shared object at run time and looks up its functions by name into one table
 * shared by the whole process. The first successful Get fills the shared slot, later calls return
 * the same table, and Release empties the slot. The browser build fills the table from the linked
 * functions and has no handle to close. The slot has no lock, so Get and Release must not overlap
 * on different threads.
 */
#include "platform/sdl/mixer_library.h"

#include <SDL.h>

namespace platform {

namespace {

constexpr const char* LIBRARY = "libSDL2_mixer-2.0.so.0";

}  // namespace

MixerLibrary*& MixerLibrary::Loaded() {
  static MixerLibrary* library = nullptr;
  return library;
}

const MixerLibrary* MixerLibrary::Get(std::string& error) {
  MixerLibrary*& library = Loaded();
  if (library) return library;
  auto opened = new MixerLibrary();
  if (!opened->Load(error)) {
    // Reached with a handle when the library opened but lacked a function. The slot stays null, so
    // the next Get tries again.
    if (opened->handle) SDL_UnloadObject(opened->handle);
    delete opened;
    return nullptr;
  }
  library = opened;
  return library;
}

void MixerLibrary::Release() {
  MixerLibrary*& library = Loaded();
  if (!library) return;
#ifndef __EMSCRIPTEN__
  if (library->handle) SDL_UnloadObject(library->handle);
#endif
  // The table goes with the object, so a pointer kept from Get must be dropped as well.
  delete library;
  library = nullptr;
}

template <typename Function>
bool MixerLibrary::Find(const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(SDL_LoadFunction(handle, name));
  // Keeps the first missing name: later failures find the error already set.
  if (!function && error.empty()) error = std::string(LIBRARY) + " has no function " + name;
  return function != nullptr;
}

bool MixerLibrary::Load(std::string& error) {
#ifdef __EMSCRIPTEN__
  // The browser build links SDL_mixer into the program: there is nothing to open.
  (void)error;
  Mix_Init = &::Mix_Init;
  Mix_Quit = &::Mix_Quit;
  Mix_OpenAudioDevice = &::Mix_OpenAudioDevice;
  Mix_CloseAudio = &::Mix_CloseAudio;
  Mix_AllocateChannels = &::Mix_AllocateChannels;
  Mix_HookMusic = &::Mix_HookMusic;
  Mix_SetPostMix = &::Mix_SetPostMix;
  Mix_HaltChannel = &::Mix_HaltChannel;
  Mix_FreeChunk = &::Mix_FreeChunk;
  Mix_LoadWAV_RW = &::Mix_LoadWAV_RW;
  Mix_Playing = &::Mix_Playing;
  Mix_Volume = &::Mix_Volume;
  Mix_PlayChannelTimed = &::Mix_PlayChannelTimed;
  return true;
#else
  handle = SDL_LoadObject(LIBRARY);
  if (!handle) {
    error = std::string("cannot open ") + LIBRARY + ": " + SDL_GetError();
    return false;
  }
  bool ok = true;
  // The &= does not short-circuit, so the lookups go on after a failure and ok stays false.
  ok &= Find("Mix_Init", Mix_Init, error);
  ok &= Find("Mix_Quit", Mix_Quit, error);
  ok &= Find("Mix_OpenAudioDevice", Mix_OpenAudioDevice, error);
  ok &= Find("Mix_CloseAudio", Mix_CloseAudio, error);
  ok &= Find("Mix_AllocateChannels", Mix_AllocateChannels, error);
  ok &= Find("Mix_HookMusic", Mix_HookMusic, error);
  ok &= Find("Mix_SetPostMix", Mix_SetPostMix, error);
  ok &= Find("Mix_HaltChannel", Mix_HaltChannel, error);
  ok &= Find("Mix_FreeChunk", Mix_FreeChunk, error);
  ok &= Find("Mix_LoadWAV_RW", Mix_LoadWAV_RW, error);
  ok &= Find("Mix_Playing", Mix_Playing, error);
  ok &= Find("Mix_Volume", Mix_Volume, error);
  ok &= Find("Mix_PlayChannelTimed", Mix_PlayChannelTimed, error);
  return ok;
#endif
}

}  // namespace platform
