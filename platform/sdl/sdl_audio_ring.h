#pragma once
// A ring of 16-bit samples between exactly two threads: one writes, the other reads, and
// neither ever waits or takes a lock (the audio thread reads streamed music and a video's
// sound from it). Positions count every sample ever written or read, so full and empty
// differ without a spare slot.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

class SdlAudioRing {
 public:
  explicit SdlAudioRing(size_t capacity) : buffer(std::max<size_t>(capacity, 1)) {}
  SdlAudioRing(const SdlAudioRing&) = delete;
  SdlAudioRing& operator=(const SdlAudioRing&) = delete;

  size_t Capacity() const { return buffer.size(); }
  // Samples that can be written now (writer's view).
  size_t Free() const {
    return buffer.size() -
           (head.load(std::memory_order_relaxed) - tail.load(std::memory_order_acquire));
  }
  // Samples that can be read now (reader's view).
  size_t Available() const {
    return head.load(std::memory_order_acquire) - tail.load(std::memory_order_relaxed);
  }

  // Writer: copies as many of the samples as fit; the number copied.
  size_t Write(const int16_t* samples, size_t count) {
    const size_t at = head.load(std::memory_order_relaxed);
    const size_t n = std::min(count, Free());
    Copy(samples, at, n);
    head.store(at + n, std::memory_order_release);
    return n;
  }

  // Reader: takes up to `count` samples into `out`; the number taken.
  size_t Read(int16_t* out, size_t count) {
    const size_t at = tail.load(std::memory_order_relaxed);
    const size_t n = std::min(count, Available());
    const size_t start = at % buffer.size();
    const size_t first = std::min(n, buffer.size() - start);
    std::memcpy(out, buffer.data() + start, first * sizeof(int16_t));
    std::memcpy(out + first, buffer.data(), (n - first) * sizeof(int16_t));
    tail.store(at + n, std::memory_order_release);
    return n;
  }

 private:
  void Copy(const int16_t* samples, size_t at, size_t n) {
    const size_t start = at % buffer.size();
    const size_t first = std::min(n, buffer.size() - start);
    std::memcpy(buffer.data() + start, samples, first * sizeof(int16_t));
    std::memcpy(buffer.data(), samples + first, (n - first) * sizeof(int16_t));
  }

  std::vector<int16_t> buffer;
  std::atomic<size_t> head{0};  // samples written, ever
  std::atomic<size_t> tail{0};  // samples read, ever
};

}  // namespace platform
