// Linked programs kept between runs: a later program of the same sources loads the kept
// file; a damaged file is passed over, the program compiled and kept again.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/sdl/gl_program.h"
#include "platform/sdl/gl_program_binary.h"
#include "platform/sdl/gl_shaders.h"
#include "tests/render/gl_test_window.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next line reads it.
void WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(GlProgramBinaryTest, KeptProgramsLoadAndDamagedOnesAreCompiledAgain) {
  // The process number keeps test runs at the same time apart, and a folder left under the same
  // number is cleared first.
  const fs::path cache =
      fs::temp_directory_path() / ("tallos_programs_" + std::to_string(::getpid()));
  fs::remove_all(cache);
  const char* old = std::getenv("XDG_CACHE_HOME");
  // Copied now because setenv may invalidate what getenv returned. Later on, old is only tested
  // for null.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  std::unique_ptr<platform::SdlWindow> window;
  std::unique_ptr<platform::GlRenderer> renderer;
  // The window comes after the variable is set, because the renderer keeps its programs in the
  // cache folder as it is made.
  const std::string skip = render_test::OpenGlWindow("programs", 64, 64, window, renderer);
  const fs::path folder = platform::ProgramBinaryFolder();
  if (skip.empty() && !folder.empty()) {
    EXPECT_EQ(folder, cache / "tallos" / "programs");
    // The file is found from the name and both full sources, version line included, so these
    // strings must equal what the renderer compiled.
    const std::string version(platform::ShaderVersionLine(false));
    const fs::path file = platform::ProgramBinaryFile(
        folder, "quad", version + "\n" + std::string(platform::QUAD_VERTEX_SHADER),
        version + "\n" + std::string(platform::QUAD_FRAGMENT_SHADER));
    ASSERT_TRUE(fs::exists(file));  // the renderer kept its programs
    const std::string good = ReadAll(file);
    {
      GLuint program = glCreateProgram();
      EXPECT_TRUE(platform::LoadProgramBinary(program, file));
      glDeleteProgram(program);
    }
    // The damaged kinds are an empty file, the first 10 bytes, one byte too few, a changed last
    // byte and a changed first byte.
    std::string flipped = good;
    flipped.back() = static_cast<char>(flipped.back() ^ 0x5A);
    std::string foreign = good;
    foreign[0] = 'X';
    for (const std::string& damaged :
         {std::string(), good.substr(0, 10), good.substr(0, good.size() - 1), flipped, foreign}) {
      WriteAll(file, damaged);
      // Each load gets a program object of its own, so a refused one leaves nothing behind for the
      // next.
      GLuint program = glCreateProgram();
      EXPECT_FALSE(platform::LoadProgramBinary(program, file)) << damaged.size();
      glDeleteProgram(program);
      // Finding the damaged file unusable, this compiles from source and writes a good file over
      // it, which the load below proves. The next round then damages the file afresh.
      platform::GlProgram again("quad", platform::QUAD_VERTEX_SHADER,
                                platform::QUAD_FRAGMENT_SHADER, false);
      EXPECT_TRUE(again.IsValid());
      GLuint kept = glCreateProgram();  // compiled and kept anew
      EXPECT_TRUE(platform::LoadProgramBinary(kept, file)) << damaged.size();
      glDeleteProgram(kept);
    }
    // Even the refused loads must leave no OpenGL error pending.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // The renderer goes before the window whose OpenGL context it uses.
  renderer.reset();
  window.reset();
  if (old) {
    ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
  fs::remove_all(cache);
  // GTEST_SKIP returns from the test, so it waits until the variable and the folder are put back.
  if (!skip.empty()) GTEST_SKIP() << skip;
  if (folder.empty()) GTEST_SKIP() << "the driver offers no program binaries";
}

}  // namespace
