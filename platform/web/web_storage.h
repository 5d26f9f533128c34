#pragma once
// The data folder (settings, analytics, crash reports) kept in the page's localStorage,
// which outlives the tab: Restore copies the stored files into the in-memory file system
// before the run reads them; Save copies the folder back, and runs after every settings
// write (so a tab closed right after a change loses nothing) and when the page is hidden.
// Each file is one item, "tallos:<path in the folder>", holding its bytes as characters.

#include <string>

namespace platform {

class WebStorage {
 public:
  explicit WebStorage(std::string dataDir) : dataDir(std::move(dataDir)) {}

  const std::string& DataDir() const { return dataDir; }
  // False (with one error line) when the browser's storage cannot be read.
  bool Restore();
  // False (with one error line per failing spell) when the storage refused the files.
  bool Save();

 private:
  std::string dataDir;
  bool saveFailing = false;
};

}  // namespace platform
