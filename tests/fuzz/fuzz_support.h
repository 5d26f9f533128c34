#pragma once
// What every fuzz harness shares: the input as text, and a clean slate after each input
// so that one input's records cannot pile up over a million runs.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/event_recorder.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Drops what the run recorded for the dump when the input is done.
class CleanSlate {
 public:
  CleanSlate() = default;
  ~CleanSlate() { engine::EventRecorder::Clear(); }
  CleanSlate(const CleanSlate&) = delete;
  CleanSlate& operator=(const CleanSlate&) = delete;
};

}  // namespace fuzz
