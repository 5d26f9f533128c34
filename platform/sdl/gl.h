#pragma once
// OpenGL 3.3 core declarations. Mesa's libGL exports every core entry point, so they are
// linked directly instead of being looked up at run time.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
