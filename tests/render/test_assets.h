#pragma once
// A temporary assets folder for render tests: files written into it are found through
// engine::Resources until the folder goes away and the previous root is back. The game's
// fonts stay reachable (a link to the real fonts folder), so texts still draw.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/resources.h"

namespace render_test {

class TempAssets {
 public:
  TempAssets() : previous(engine::Resources::Root()) {
    root = std::filesystem::temp_directory_path() /
           ("tallos_render_" + std::to_string(::getpid()) + "_" + std::to_string(Counter()++));
    std::filesystem::create_directories(root);
    std::error_code ec;
    if (std::filesystem::is_directory(previous / "fonts")) {
      std::filesystem::create_directory_symlink(std::filesystem::absolute(previous / "fonts"),
                                                root / "fonts", ec);
    }
    engine::Resources::SetRoot(root);
  }
  ~TempAssets() {
    engine::Resources::SetRoot(previous);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  void Write(const std::string& assetPath, const std::string& contents) const {
    std::filesystem::path full = root / assetPath;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << contents;
  }
  const std::filesystem::path& Root() const { return root; }

 private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
  std::filesystem::path previous;
  std::filesystem::path root;
};

}  // namespace render_test
