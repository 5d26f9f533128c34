/*
 * Passes pictures and sound from the decoder's thread to the player under one mutex, with one
 * condition variable for the waits of both sides. PushFrame waits at a full queue until TakeFrame
 * or TakeFirstFrame makes room. Seek empties the queues and sets pendingSeek; until the decoder
 * collects it with TakeSeek, its pictures, sound and end are ignored, so nothing from the old
 * place mixes with the new.
 */
#include "engine/video/video_stream.h"

#include <algorithm>

namespace engine {

// With a capacity of 0 no picture could ever enter the queue, so at least one is allowed.
VideoStream::VideoStream(size_t frameCapacity) : capacity(std::max<size_t>(frameCapacity, 1)) {}

void VideoStream::SetReady(const VideoInfo& value) {
  std::lock_guard lock(mutex);
  if (status != Status::Preparing) return;
  info = value;
  status = Status::Ready;
  changed.notify_all();
}

void VideoStream::Fail(const std::string& message) {
  std::lock_guard lock(mutex);
  if (status == Status::Failed) return;
  status = Status::Failed;
  error = message;
  // A failure also counts as finished, which ends the player's waits and lets the stream become
  // drained.
  finished = true;
  changed.notify_all();
}

bool VideoStream::PushFrame(VideoFrame&& frame) {
  std::unique_lock lock(mutex);
  // A seek or a cancel ends the wait too; otherwise a decoder at a full queue could not respond to
  // either.
  changed.wait(lock, [&] { return frames.size() < capacity || cancelled || pendingSeek; });
  if (cancelled || pendingSeek) return false;
  // At 25 pictures a second, a picture at 3.96 ends at 4.0. Without a known rate it ends at its
  // own time.
  endTime = frame.Time + (info.FrameRate > 0 ? 1.0 / info.FrameRate : 0.0);
  frames.push_back(std::move(frame));
  changed.notify_all();
  return true;
}

bool VideoStream::HasRoom() const {
  std::lock_guard lock(mutex);
  return frames.size() < capacity || cancelled || pendingSeek;
}

void VideoStream::PushAudio(VideoAudioChunk&& chunk) {
  std::lock_guard lock(mutex);
  if (cancelled || pendingSeek) return;
  // No wait depends on sound, so nobody is woken, and this queue has no limit of its own.
  audio.push_back(std::move(chunk));
}

void VideoStream::SetEnded() {
  std::lock_guard lock(mutex);
  if (pendingSeek) return;  // the player wants more from elsewhere
  finished = true;
  changed.notify_all();
}

std::optional<double> VideoStream::TakeSeek() {
  std::lock_guard lock(mutex);
  std::optional<double> seek = pendingSeek;
  // Clearing the request is what opens the queues again, so the decoder must take it before it
  // delivers from the new place.
  pendingSeek.reset();
  return seek;
}

void VideoStream::WaitForSeekOrCancel() {
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return cancelled || pendingSeek.has_value(); });
}

bool VideoStream::Cancelled() const {
  std::lock_guard lock(mutex);
  return cancelled;
}

VideoStream::Status VideoStream::GetStatus() const {
  std::lock_guard lock(mutex);
  return status;
}

VideoStream::Status VideoStream::WaitWhilePreparing(
    std::chrono::steady_clock::duration timeout) const {
  std::unique_lock lock(mutex);
  changed.wait_for(lock, timeout, [&] { return status != Status::Preparing; });
  return status;
}

VideoInfo VideoStream::Info() const {
  std::lock_guard lock(mutex);
  return info;
}

std::string VideoStream::Error() const {
  std::lock_guard lock(mutex);
  return error;
}

bool VideoStream::TakeFrame(double time, bool wait, std::chrono::steady_clock::time_point deadline,
                            VideoFrame& out) {
  std::unique_lock lock(mutex);
  bool found = false;
  for (;;) {
    // With pictures at 0.04 and 0.08 queued and the time at 0.1, the second is handed out and the
    // first counted as dropped. The margin lets a picture due right now through despite rounding.
    while (!frames.empty() && frames.front().Time <= time + 1e-9) {
      if (found) ++dropped;
      out = std::move(frames.front());
      frames.pop_front();
      found = true;
      changed.notify_all();  // room for the decoder
    }
    // A pending seek is the decoder's next job, so it is waited for too.
    if (!wait || !frames.empty() || finished || cancelled) break;
    if (changed.wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  return found;
}

bool VideoStream::TakeFirstFrame(bool wait, std::chrono::steady_clock::time_point deadline,
                                 VideoFrame& out) {
  std::unique_lock lock(mutex);
  if (wait) {
    changed.wait_until(lock, deadline, [&] { return !frames.empty() || finished || cancelled; });
  }
  if (frames.empty()) return false;
  out = std::move(frames.front());
  frames.pop_front();
  changed.notify_all();  // room for the decoder
  return true;
}

void VideoStream::TakeAudio(double untilTime, std::vector<int16_t>& out) {
  std::lock_guard lock(mutex);
  // Chunks are taken whole, so the samples can run past `untilTime`.
  while (!audio.empty() && audio.front().Time < untilTime) {
    out.insert(out.end(), audio.front().Samples.begin(), audio.front().Samples.end());
    audio.pop_front();
  }
}

bool VideoStream::Drained() const {
  std::lock_guard lock(mutex);
  return finished && frames.empty() && !pendingSeek;
}

double VideoStream::EndTime() const {
  std::lock_guard lock(mutex);
  return endTime;
}

bool VideoStream::Failed() const {
  std::lock_guard lock(mutex);
  return status == Status::Failed;
}

uint64_t VideoStream::DroppedFrames() const {
  std::lock_guard lock(mutex);
  return dropped;
}

void VideoStream::Seek(double time) {
  std::lock_guard lock(mutex);
  if (status == Status::Failed) return;
  pendingSeek = std::max(time, 0.0);
  frames.clear();
  audio.clear();
  // The decoder may have ended already, so the end is taken back; its known end moves to the
  // target, because the old one says nothing about the new place.
  finished = false;
  endTime = pendingSeek.value();
  changed.notify_all();
}

void VideoStream::Cancel() {
  std::lock_guard lock(mutex);
  // Never reset: it releases a decoder waiting in PushFrame or WaitForSeekOrCancel, and later
  // pushes are refused.
  cancelled = true;
  changed.notify_all();
}

}  // namespace engine
