#pragma once
// The one writer of a data folder. A run takes an advisory lock (flock) on its data
// folder at start; a second instance on the same folder (a double click on the icon)
// does not get it, and plays with its progress kept in memory only, so that two
// processes never write the same files. The lock goes with the process, even a killed
// one.

#include <filesystem>

namespace engine {

class DataFolderLock {
 public:
  // Makes the folder when missing and tries the lock, without waiting.
  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // False when another process holds the folder. A folder that cannot be opened or
  // locked at all (missing and impossible to make, a file system without locks) counts
  // as held: its writes fail or succeed on their own and say so.
  bool Held() const { return held; }

 private:
  int fd = -1;
  bool held = true;
};

}  // namespace engine
