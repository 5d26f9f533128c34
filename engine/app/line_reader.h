#pragma once
// Lines of standard input, as they arrive. Blocking: each request waits for the next
// line on the calling thread. Otherwise a small thread of its own reads them and each
// request takes one that has arrived, if any, so the caller's frames never wait.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

class StdinLineReader {
 public:
  explicit StdinLineReader(bool blocking);
  StdinLineReader(const StdinLineReader&) = delete;
  StdinLineReader& operator=(const StdinLineReader&) = delete;

  // The next line (without its line end), or nothing when none has arrived yet or the
  // input has ended.
  std::optional<std::string> Next();
  // The input has ended and every line of it has been taken.
  bool Ended() const;

 private:
  // Shared with the reading thread, which may outlive the reader: a line read after the
  // run has ended is simply dropped.
  struct Shared {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
  };
  bool blocking;
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

}  // namespace engine
