#pragma once
// What the system of this build offers. Browser builds without shared memory start no
// threads, so work meant for a worker thread runs in steps on the main thread; nor can
// they catch fatal signals, since a crash there ends the page's program outright.

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool THREADS_AVAILABLE = false;
#else
inline constexpr bool THREADS_AVAILABLE = true;
#endif

#ifdef __EMSCRIPTEN__
inline constexpr bool FATAL_SIGNALS_CATCHABLE = false;
#else
inline constexpr bool FATAL_SIGNALS_CATCHABLE = true;
#endif

}  // namespace engine
