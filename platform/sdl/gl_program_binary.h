#pragma once
// Linked GL programs kept between runs, so a later start loads them instead of compiling
// GLSL again. Compiling the first shader of a run makes the driver build its compiler's
// library of built-in functions and keep it for the life of the context: with Mesa's
// software rasteriser about 7 MB, which a loaded program never needs.
//
// Each program is one file in the folder, named by the program and a hash of the
// driver's name and version and the shader sources, so any change to one of them makes a
// new file. A file holds a check of its own: a short, corrupt or foreign file is passed
// over (the program is compiled and stored again), never handed to the driver. Writing
// goes through a temporary file and a rename, so a run stopped half-way leaves no half
// file behind.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/sdl/gl.h"

namespace platform {

// Where the programs are kept: $XDG_CACHE_HOME/tallos/programs, else
// $HOME/.cache/tallos/programs; empty (nothing kept) when neither is set, in the browser,
// or where the driver offers no program binaries.
std::filesystem::path ProgramBinaryFolder();

// The file of a program of the given sources in `folder`, for the current context.
std::filesystem::path ProgramBinaryFile(const std::filesystem::path& folder, std::string_view name,
                                        std::string_view vertexSource,
                                        std::string_view fragmentSource);

// Asks the driver to keep a binary of `program` when it is linked.
void KeepRetrievable(GLuint program);

// Loads `file` into `program`; true when the driver accepted it and the program is
// linked.
bool LoadProgramBinary(GLuint program, const std::filesystem::path& file);

// Stores the linked `program` in `file`. A failure logs one line per run.
void StoreProgramBinary(GLuint program, const std::filesystem::path& file);

}  // namespace platform
