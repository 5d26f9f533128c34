/*
 * Saves linked OpenGL programs to a cache folder and loads them back, checking a small header and
 * a hash before the driver sees the bytes. ProgramBinaryFolder decides whether there is a place to
 * keep them, and ProgramBinaryFile derives a file name from driver strings and sources.
 * StoreProgramBinary and LoadProgramBinary must agree on the byte layout. The calls that touch
 * OpenGL need a current context.
 */
#include "platform/sdl/gl_program_binary.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"

namespace platform {

namespace {

// Eight characters without a closing zero, so code using it must pass the length.
constexpr char MAGIC[8] = {'T', 'A', 'L', 'L', 'O', 'S', 'P', 'B'};
// Header: magic, binary format, payload length, payload hash.
[[maybe_unused]] constexpr size_t HEADER_BYTES = sizeof(MAGIC) + 4 + 4 + 8;
// Four MiB. The same bound limits storing and loading, so a file that was written is not too large
// to read back.
[[maybe_unused]] constexpr size_t MAX_FILE_BYTES = size_t{4} << 20;

// Passing an earlier result as `hash` continues it: Fnv1a("b", Fnv1a("a")) equals Fnv1a("ab").
uint64_t Fnv1a(std::string_view bytes, uint64_t hash = 14695981039346656037ull) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

// Writes the value's raw bytes in the machine's own byte order; Take reads them back the same way.
template <typename T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Does no bounds check: the caller must know that `at` plus the value's size lies inside `in`.
// Copying the bytes avoids reading through a misaligned pointer.
template <typename T>
T Take(const std::string& in, size_t at) {
  T value;
  std::memcpy(&value, in.data() + at, sizeof(value));
  return value;
}

}  // namespace

std::filesystem::path ProgramBinaryFolder() {
#ifdef __EMSCRIPTEN__
  return {};
#else
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) return {};
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base;
  // A variable that is set but empty counts as unset.
  if (cache && *cache) {
    base = cache;
  } else if (home && *home) {
    base = std::filesystem::path(home) / ".cache";
  } else {
    return {};
  }
  return base / "tallos" / "programs";
#endif
}

std::filesystem::path ProgramBinaryFile(const std::filesystem::path& folder, std::string_view name,
                                        std::string_view vertexSource,
                                        std::string_view fragmentSource) {
  uint64_t hash = Fnv1a(GlString(GL_VENDOR));
  for (const std::string& part : {GlString(GL_RENDERER), GlString(GL_VERSION)}) {
    // The newline between parts keeps text that moves from the end of one to the start of the next
    // from hashing alike.
    hash = Fnv1a(part, Fnv1a("\n", hash));
  }
  hash = Fnv1a(vertexSource, Fnv1a("\n", hash));
  hash = Fnv1a(fragmentSource, Fnv1a("\n", hash));
  // Sixteen hexadecimal digits and the closing zero.
  char hex[17];
  std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
  std::string stem(name);
  // A name may hold characters unfit for a file name: "plain mesh" becomes "plain_mesh".
  for (char& c : stem) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return folder / (stem + "-" + hex + ".bin");
}

void KeepRetrievable(GLuint program) {
#ifndef __EMSCRIPTEN__
  glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#else
  (void)program;
#endif
}

bool LoadProgramBinary(GLuint program, const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
  (void)program;
  (void)file;
  return false;
#else
  engine::TextFile read = engine::ReadTextFile(file, MAX_FILE_BYTES);
  // The size test has to precede the reads below, which take the format at byte 8, the length at
  // 12 and the hash at 16; the payload starts at 24.
  if (!read.text || read.text->size() < HEADER_BYTES) return false;
  const std::string& bytes = *read.text;
  if (std::memcmp(bytes.data(), MAGIC, sizeof(MAGIC)) != 0) return false;
  const auto format = Take<uint32_t>(bytes, sizeof(MAGIC));
  const auto length = Take<uint32_t>(bytes, sizeof(MAGIC) + 4);
  const auto hash = Take<uint64_t>(bytes, sizeof(MAGIC) + 8);
  const std::string_view payload = std::string_view(bytes).substr(HEADER_BYTES);
  if (payload.size() != length || Fnv1a(payload) != hash) return false;
  // The driver may still refuse an intact binary, and the link status is what tells.
  glProgramBinary(program, format, payload.data(), static_cast<GLsizei>(payload.size()));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  return linked == GL_TRUE;
#endif
}

void StoreProgramBinary(GLuint program, const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
  (void)program;
  (void)file;
#else
  // Shared by the programs of a run, so the first failure is the one logged.
  static bool reported = false;
  auto fail = [&](const std::string& why) {
    if (reported) return;
    reported = true;
    engine::Log::Info(
        "[Render] StoreProgram: compiled programs are not kept for the next "
        "start. Detail=" +
        file.string() + ": " + why);
  };
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0 || static_cast<size_t>(length) > MAX_FILE_BYTES - HEADER_BYTES) {
    return fail("the driver gives no binary of it");
  }
  std::string payload(static_cast<size_t>(length), '\0');
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, payload.data());
  if (written <= 0) return fail("the driver gives no binary of it");
  // The driver may write fewer bytes than it announced; the length and hash below must cover just
  // those written.
  payload.resize(static_cast<size_t>(written));
  std::string bytes(MAGIC, sizeof(MAGIC));
  Put(bytes, static_cast<uint32_t>(format));
  Put(bytes, static_cast<uint32_t>(payload.size()));
  Put(bytes, Fnv1a(payload));
  bytes += payload;

  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return fail(error.message());
  std::filesystem::path temporary = file;
  // The process id keeps two running copies of the game from writing the same temporary file. It
  // lies beside the final file, so the rename stays within one folder.
  temporary += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, and a full disk may show only then, so the test comes after it.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return fail("cannot write the file");
    }
  }
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    fail(error.message());
  }
#endif
}

}  // namespace platform
