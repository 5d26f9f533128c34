/* Definitions newer emscripten releases have and 3.1.6 lacks. */
#pragma once
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#ifndef EM_JS_DEPS
#define EM_JS_DEPS(tag, deps)
#endif
#endif
