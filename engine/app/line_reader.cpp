#include "engine/app/line_reader.h"

#include <iostream>
#include <thread>

namespace engine {

StdinLineReader::StdinLineReader(bool blocking) : blocking(blocking) {
  if (blocking) return;
  // The thread blocks in the read until a line or the end arrives; it is detached, as
  // nothing can wake a read of standard input, and ends with the process.
  std::thread([shared = shared] {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::lock_guard lock(shared->mutex);
      shared->lines.push_back(std::move(line));
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
  }).detach();
}

std::optional<std::string> StdinLineReader::Next() {
  if (blocking) {
    if (shared->ended) return std::nullopt;
    std::string line;
    if (std::getline(std::cin, line)) return line;
    shared->ended = true;
    return std::nullopt;
  }
  std::lock_guard lock(shared->mutex);
  if (shared->lines.empty()) return std::nullopt;
  std::string line = std::move(shared->lines.front());
  shared->lines.pop_front();
  return line;
}

bool StdinLineReader::Ended() const {
  std::lock_guard lock(shared->mutex);
  return shared->ended && shared->lines.empty();
}

}  // namespace engine
