#pragma once
// OpenGL declarations: 3.3 core on the desktop, where Mesa's libGL exports every core
// entry point, so they are linked directly instead of being looked up at run time; OpenGL
// ES 3.0 in the browser, where emscripten maps it onto WebGL 2.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
