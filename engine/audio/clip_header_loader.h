#pragma once
// Reads the headers (length, rate, channels) of a batch of clips on a thread of its own,
// so that the first play of a clip finds its length ready instead of opening the file on
// the main thread. A clip not read yet is read at once when asked for; either way the
// result is the same. Without threads, every clip is read when asked for.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/ogg_info.h"

namespace engine {

class ClipHeaderLoader {
 public:
  struct Header {
    std::optional<OggInfo> info;  // nothing when the clip cannot be used
    std::string error;            // why not
  };

  ClipHeaderLoader() = default;
  ~ClipHeaderLoader();
  ClipHeaderLoader(const ClipHeaderLoader&) = delete;
  ClipHeaderLoader& operator=(const ClipHeaderLoader&) = delete;

  // Queues the clips (asset paths) for reading in the background (main thread).
  void Queue(const std::vector<std::string>& clips);
  // The clip's header: the one read in the background if it is there, else read now.
  Header Get(const std::string& clip);
  // Blocks until the queue is empty (tests and benchmarks).
  void WaitForAll();

 private:
  static Header Read(const std::filesystem::path& file, bool exists);
  void Loop();

  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::pair<std::string, std::filesystem::path>> queue;  // asset path, full path
  std::map<std::string, Header, std::less<>> ready;
  bool busy = false;
  bool stopping = false;
  std::thread thread;  // started with the first batch
};

}  // namespace engine
