/*
 * Turns a pair of shader bodies into a linked OpenGL program, from a stored binary when one loads
 * and by compiling otherwise. The constructor asks for the binary's path, tries to load it, and
 * falls back to Compile and a link, after which the result is stored for the next start. A
 * GlProgram owns its program object, and id 0 stands for none or failed.
 */
#include "platform/sdl/gl_program.h"

#include <vector>

#include "engine/log.h"
#include "platform/sdl/gl_program_binary.h"

namespace platform {

namespace {

// The reported length counts the closing zero and is 0 when there is no log, so the buffer holds
// at least one zero byte to end the string. Newlines become spaces to keep the message on one log
// line.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  std::string log(text.data());
  for (char& c : log) {
    if (c == '\n') c = ' ';
  }
  return log;
}

// Returns 0 after logging a failure; otherwise the caller owns the shader and deletes it. GLSL
// wants the version line ahead of the code, hence the joining here.
GLuint Compile(GLenum stage, std::string_view name, std::string_view body, bool openGlEs) {
  std::string source = std::string(ShaderVersionLine(openGlEs)) + "\n" + std::string(body);
  const char* text = source.c_str();
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    engine::Log::Error("[Render] shader \"" + std::string(name) + "\" (" +
                       (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                       ") does not compile: " + InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::string_view ShaderVersionLine(bool openGlEs) {
  return openGlEs ? "#version 300 es" : "#version 330 core";
}

GlProgram::GlProgram(std::string_view name, std::string_view vertexBody,
                     std::string_view fragmentBody, bool openGlEs) {
  // A program kept by an earlier run needs no compiling.
  const std::filesystem::path folder = ProgramBinaryFolder();
  std::filesystem::path file;
  if (!folder.empty()) {
    const std::string version(ShaderVersionLine(openGlEs));
    // The version line is part of the hashed text, so the desktop and ES forms of one body get
    // different files.
    file = ProgramBinaryFile(folder, name, version + "\n" + std::string(vertexBody),
                             version + "\n" + std::string(fragmentBody));
    program = glCreateProgram();
    if (LoadProgramBinary(program, file)) return;
    glDeleteProgram(program);
    program = 0;
    // A refused binary may leave an error raised; the compile below starts clean.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  // Both stages are compiled even if the first fails, so one run logs the errors of both.
  GLuint vs = Compile(GL_VERTEX_SHADER, name, vertexBody, openGlEs);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, name, fragmentBody, openGlEs);
  if (vs && fs) {
    program = glCreateProgram();
    // The hint acts at link time, so it has to come before glLinkProgram.
    if (!file.empty()) KeepRetrievable(program);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      engine::Log::Error("[Render] shader \"" + std::string(name) +
                         "\" does not link: " + InfoLog(program, true));
      glDeleteProgram(program);
      program = 0;
    } else {
      // A linked program no longer needs its shaders; detached, they are freed with
      // their compiled forms rather than kept for the program's life.
      glDetachShader(program, vs);
      glDetachShader(program, fs);
      if (!file.empty()) StoreProgramBinary(program, file);
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
}

GlProgram::~GlProgram() {
  if (program) glDeleteProgram(program);
}

GlProgram::GlProgram(GlProgram&& other) noexcept
    : program(other.program), uniforms(std::move(other.uniforms)) {
  other.program = 0;
}

// Without the self-check, assigning a program to itself would delete the one it goes on using.
// Zeroing the source's id keeps its destructor from deleting the program now held here.
GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    if (program) glDeleteProgram(program);
    program = other.program;
    uniforms = std::move(other.uniforms);
    other.program = 0;
  }
  return *this;
}

// Misses are cached as -1 too. OpenGL ignores uniform uploads to location -1, so callers need not
// test for it.
GLint GlProgram::Uniform(const char* name) {
  auto it = uniforms.find(name);
  if (it != uniforms.end()) return it->second;
  GLint location = program ? glGetUniformLocation(program, name) : -1;
  uniforms.emplace(name, location);
  return location;
}

}  // namespace platform
