#include "platform/sdl/alsa_messages.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace platform {

namespace {

std::mutex& KeptMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::string>& Kept() {
  static std::vector<std::string> lines;
  return lines;
}

#if !defined(__EMSCRIPTEN__)
constexpr const char* ALSA_LIBRARY = "libasound.so.2";

// At most this many lines wait for the main thread; later ones are dropped.
constexpr size_t MAX_KEPT = 64;

// ALSA's handler type: where the message comes from, the error number and a format.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void AlsaMessage(const char* file, int line, const char* function, int error, const char* format,
                 ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  std::string where = std::string(file ? file : "?") + ":" + std::to_string(line) + " " +
                      (function ? function : "?");
  std::string message = "[Audio] ALSA: " + std::string(text) + ". Detail=" + where +
                        (error != 0 ? " error " + std::to_string(error) : std::string());
  std::lock_guard lock(KeptMutex());
  if (Kept().size() < MAX_KEPT) Kept().push_back(std::move(message));
}
#endif

}  // namespace

void RouteAlsaMessagesToLog() {
#if !defined(__EMSCRIPTEN__)
  // RTLD_NOLOAD: only a library SDL has already loaded; this never loads ALSA itself.
  void* library = ::dlopen(ALSA_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return;
  if (auto set =
          reinterpret_cast<SetAlsaErrorHandler>(::dlsym(library, "snd_lib_error_set_handler"))) {
    set(&AlsaMessage);
  }
  // The handler stays set while SDL keeps the library loaded; a later load sets it again.
  ::dlclose(library);
#endif
}

void LogAlsaMessages() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(KeptMutex());
    lines.swap(Kept());
  }
  for (const std::string& line : lines) engine::Log::Debug(line);
}

}  // namespace platform
