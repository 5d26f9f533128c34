#include "engine/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
#ifdef __EMSCRIPTEN__
  // A page's data folder lives in that page's memory: no other process shares it.
  (void)folder;
#else
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  held = result == 0 || errno != EWOULDBLOCK;
#endif
}

DataFolderLock::~DataFolderLock() {
  if (fd >= 0) ::close(fd);
}

}  // namespace engine
