#pragma once
// A linked GLSL program. Shader bodies are written in the subset shared by GLSL 3.30 core
// and GLSL ES 3.00; the version line is put in front at run time, so the same text serves
// desktop OpenGL, phones and WebGL2.

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/sdl/gl.h"

namespace platform {

// "#version 300 es" on an OpenGL ES context, "#version 330 core" otherwise.
std::string_view ShaderVersionLine(bool openGlEs);

class GlProgram {
 public:
  GlProgram() = default;
  // Compiles and links; on failure IsValid() is false and the compiler's log is logged.
  GlProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody,
            bool openGlEs);
  ~GlProgram();
  GlProgram(GlProgram&& other) noexcept;
  GlProgram& operator=(GlProgram&& other) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool IsValid() const { return program != 0; }
  GLuint Id() const { return program; }
  void Use() const { glUseProgram(program); }
  // Location of a uniform, looked up once (-1 when the program has none of that name).
  GLint Uniform(const char* name);

 private:
  GLuint program = 0;
  std::unordered_map<std::string, GLint> uniforms;
};

}  // namespace platform
