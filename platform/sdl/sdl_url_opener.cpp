/*
 * Passes the link to SDL_OpenURL, where 0 means success; a failure is logged with SDL's reason and
 * returns false.
 */
#include "platform/sdl/sdl_url_opener.h"

#include <SDL.h>

#include "engine/log.h"

namespace platform {

bool SdlUrlOpener::Launch(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  engine::Log::Error(std::string("[SdlUrlOpener] Launch: SDL_OpenURL failed. Detail=") +
                     SDL_GetError());
  return false;
}

}  // namespace platform
