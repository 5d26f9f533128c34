#pragma once
// Lines of standard input, as they arrive. Blocking: each request waits for the next
// line on the calling thread. Otherwise a small thread of its own reads them and each
// request takes one that has arrived, if any, so the caller's frames never wait.
//
// A line longer than the limit is not kept: its bytes are read and let go up to its
// end, and it arrives as an empty line marked too long, so whatever is sent costs at most
// the limit in memory.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

struct InputLine {
  std::string text;  // without its line end; empty when too long
  bool tooLong = false;
};

// Cuts a byte stream into lines of at most maxBytes (not counting the line end).
class LineSplitter {
 public:
  explicit LineSplitter(size_t limit) : maxBytes(limit) {}
  void Feed(const char* data, size_t size, std::deque<InputLine>& out);
  // The end of the stream: a last line without its line end, if any.
  void Finish(std::deque<InputLine>& out);

 private:
  size_t maxBytes;
  std::string current;
  bool overlong = false;
  bool started = false;  // bytes of a line have arrived since the last line end
};

class StdinLineReader {
 public:
  StdinLineReader(bool blockingRead, size_t maxLineBytes);
  StdinLineReader(const StdinLineReader&) = delete;
  StdinLineReader& operator=(const StdinLineReader&) = delete;

  // The next line, or nothing when none has arrived yet or the input has ended.
  std::optional<InputLine> Next();
  // The input has ended and every line of it has been taken.
  bool Ended() const;

 private:
  // Shared with the reading thread, which may outlive the reader: a line read after the
  // run has ended is simply dropped.
  struct Shared {
    std::mutex mutex;
    std::condition_variable taken;  // a line was taken: the reader may queue more
    std::deque<InputLine> lines;
    bool ended = false;
  };
  // Reads one chunk of standard input into the splitter; false at its end.
  static bool ReadChunk(LineSplitter& splitter, std::deque<InputLine>& out);

  bool blocking;
  LineSplitter splitter;  // blocking mode only
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

}  // namespace engine
