#include "engine/app/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace engine {

namespace {
constexpr size_t CHUNK_BYTES = 64 * 1024;
// Lines the reading thread keeps before it waits for them to be taken: a driver that
// sends faster than the game plays is held up by its pipe, not by the game's memory.
constexpr size_t MAX_QUEUED_LINES = 256;
}  // namespace

void LineSplitter::Feed(const char* data, size_t size, std::deque<InputLine>& out) {
  while (size > 0) {
    const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
    const size_t take = end ? static_cast<size_t>(end - data) : size;
    if (!overlong && current.size() + take <= maxBytes) {
      current.append(data, take);
    } else {
      overlong = true;
      current.clear();
      current.shrink_to_fit();
    }
    started = started || take > 0;
    if (!end) return;
    out.push_back({overlong ? std::string() : std::move(current), overlong});
    current.clear();
    overlong = false;
    started = false;
    data = end + 1;
    size -= take + 1;
  }
}

void LineSplitter::Finish(std::deque<InputLine>& out) {
  if (!started) return;
  out.push_back({overlong ? std::string() : std::move(current), overlong});
  current.clear();
  overlong = false;
  started = false;
}

bool StdinLineReader::ReadChunk(LineSplitter& splitter, std::deque<InputLine>& out) {
  char buffer[CHUNK_BYTES];
  while (true) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      splitter.Finish(out);
      return false;
    }
    splitter.Feed(buffer, static_cast<size_t>(got), out);
    return true;
  }
}

StdinLineReader::StdinLineReader(bool blockingRead, size_t maxLineBytes)
    : blocking(blockingRead), splitter(maxLineBytes) {
  if (blocking) return;
  // The thread blocks in the read until a line or the end arrives; it is detached, as
  // nothing can wake a read of standard input, and ends with the process.
  std::thread([shared = shared, maxLineBytes] {
    LineSplitter lines(maxLineBytes);
    std::deque<InputLine> read;
    bool more = true;
    while (more) {
      more = ReadChunk(lines, read);
      std::unique_lock lock(shared->mutex);
      for (auto& line : read) {
        shared->taken.wait(lock, [&] { return shared->lines.size() < MAX_QUEUED_LINES; });
        shared->lines.push_back(std::move(line));
      }
      read.clear();
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
  }).detach();
}

std::optional<InputLine> StdinLineReader::Next() {
  if (blocking) {
    while (shared->lines.empty() && !shared->ended) {
      if (!ReadChunk(splitter, shared->lines)) shared->ended = true;
    }
    if (shared->lines.empty()) return std::nullopt;
    InputLine line = std::move(shared->lines.front());
    shared->lines.pop_front();
    return line;
  }
  std::lock_guard lock(shared->mutex);
  if (shared->lines.empty()) return std::nullopt;
  InputLine line = std::move(shared->lines.front());
  shared->lines.pop_front();
  shared->taken.notify_all();
  return line;
}

bool StdinLineReader::Ended() const {
  std::lock_guard lock(shared->mutex);
  return shared->ended && shared->lines.empty();
}

}  // namespace engine
