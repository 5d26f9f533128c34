#pragma once
// The hand-over between a clip's decoder, which runs on a worker thread, and the video
// player on the main thread: the clip's description once it is prepared, a small bounded
// queue of decoded pictures, the decoded sound, the end of the clip or the failure, and the
// player's requests (seek, cancel). Every call is thread-safe.
//
// The decoder waits while the picture queue is full, so it runs only a few frames ahead.
// A seek empties both queues at once; whatever the decoder still delivers from before the
// seek is thrown away until it takes the seek.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct VideoInfo {
  int Width = 0;
  int Height = 0;
  double FrameRate = 0.0;  // pictures per second
  double Duration = 0.0;   // seconds, as the file states it (0 when it does not)
  bool HasAudio = false;
};

struct VideoFrame {
  double Time = 0.0;          // seconds from the start of the clip
  std::vector<uint8_t> Rgba;  // Width x Height pixels, rows from the top
};

// Sound: 48 kHz, stereo, interleaved 16-bit samples.
struct VideoAudioChunk {
  double Time = 0.0;
  std::vector<int16_t> Samples;
};

class VideoStream {
 public:
  static constexpr int AUDIO_RATE = 48000;
  static constexpr int AUDIO_CHANNELS = 2;

  enum class Status { Preparing, Ready, Failed };

  explicit VideoStream(size_t frameCapacity = 8);

  // ---- decoder side
  void SetReady(const VideoInfo& info);
  // A failure ends the clip; `message` says what is wrong, for the player's log line.
  void Fail(const std::string& message);
  // Waits while the queue is full. False when the picture is thrown away (a seek is
  // waiting or the stream is cancelled).
  bool PushFrame(VideoFrame&& frame);
  // True when PushFrame would not wait: decoders that must never block (a browser's
  // main thread) push only then.
  bool HasRoom() const;
  void PushAudio(VideoAudioChunk&& chunk);
  // No more pictures until the next seek.
  void SetEnded();
  // The time of a seek the player asked for, once.
  std::optional<double> TakeSeek();
  // After the end: waits until a seek or a cancel arrives.
  void WaitForSeekOrCancel();
  bool Cancelled() const;

  // ---- player side
  Status GetStatus() const;
  // Waits up to `timeout` while preparing; returns the status then.
  Status WaitWhilePreparing(std::chrono::steady_clock::duration timeout) const;
  VideoInfo Info() const;
  std::string Error() const;
  // Moves the newest queued picture at or before `time` into `out` (older ones are dropped
  // unseen); false when there is none. With `wait`, first waits (until `deadline`) for the
  // decoder to get past `time` or to finish, so that the answer does not depend on how
  // fast the worker runs.
  bool TakeFrame(double time, bool wait, std::chrono::steady_clock::time_point deadline,
                 VideoFrame& out);
  // Moves the oldest queued picture into `out`, whatever its time (the picture to show
  // before playing starts). With `wait`, first waits (until `deadline`) for one to arrive
  // or for the decoder to finish; false when there is none.
  bool TakeFirstFrame(bool wait, std::chrono::steady_clock::time_point deadline, VideoFrame& out);
  // Appends the samples of every queued chunk that starts before `untilTime`.
  void TakeAudio(double untilTime, std::vector<int16_t>& out);
  // The decoder has reached the end or failed, and every picture has been taken.
  bool Drained() const;
  // Where the last delivered picture ends (its time plus one frame).
  double EndTime() const;
  bool Failed() const;
  uint64_t DroppedFrames() const;
  void Seek(double time);
  void Cancel();

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  const size_t capacity;
  Status status = Status::Preparing;
  VideoInfo info;
  std::string error;
  std::deque<VideoFrame> frames;
  std::deque<VideoAudioChunk> audio;
  std::optional<double> pendingSeek;
  bool finished = false;  // ended or failed
  bool cancelled = false;
  double endTime = 0.0;
  uint64_t dropped = 0;
};

}  // namespace engine
