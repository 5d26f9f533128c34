#pragma once
// A test's own folder under the temporary folder (which the test command points into the
// build tree): emptied when made, removed with all it holds when it goes, so that running
// the tests by hand leaves nothing behind either. Hold it as `auto` or `ScratchDir`: a
// plain path copied from a temporary one outlives its folder.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

class ScratchDir : public std::filesystem::path {
 public:
  // <temporary folder>/<prefix><name>_<process id>
  ScratchDir(const std::string& prefix, const std::string& name)
      : std::filesystem::path(std::filesystem::temp_directory_path() /
                              (prefix + name + "_" + std::to_string(::getpid()))) {
    std::error_code ignored;
    std::filesystem::remove_all(*this, ignored);
    std::filesystem::create_directories(*this);
  }
  ~ScratchDir() {
    std::error_code ignored;  // a folder a test made read-only stays; the next run empties it
    std::filesystem::remove_all(*this, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

}  // namespace test_support
