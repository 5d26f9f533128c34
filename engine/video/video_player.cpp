/*
 * Takes a clip from its file to a texture and a sound channel, driven by OnUpdate on the main
 * thread. Prepare opens a decoder, CheckPrepared polls its stream until the first picture can be
 * shown, and a playing clip then moves its clock, queues sound and shows the picture due, in that
 * order. The open decoder, the clock, the sound handle and the state flags belong together:
 * Release resets them as one, and Fail goes through Release before it marks the player as failed.
 */
#include "engine/video/video_player.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "engine/video/video_audio_sink.h"
#include "engine/world.h"

namespace engine {

namespace {
const RegisterComponent<VideoPlayer> REGISTER_VIDEO_PLAYER{"VideoPlayer"};

bool& LockstepFlag() {
  static bool lockstep = false;
  return lockstep;
}

using SteadyClock = std::chrono::steady_clock;

// The clock counts whole ticks, so a double needs an explicit cast, which cuts off what is smaller
// than a tick.
SteadyClock::duration Seconds(double s) {
  return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
}
}  // namespace

std::span<const std::string_view> EnumNames(VideoSource) {
  static constexpr std::array<std::string_view, 2> NAMES = {"VideoClip", "Url"};
  return NAMES;
}

void VideoPlayer::SetLockstep(bool value) {
  LockstepFlag() = value;
}
bool VideoPlayer::Lockstep() {
  return LockstepFlag();
}

void VideoPlayer::SetClip(const std::string& assetPath) {
  Release();
  source = VideoSource::VideoClip;
  clip.path = assetPath;
}

void VideoPlayer::SetUrl(const std::string& fileOrUrl) {
  Release();
  source = VideoSource::Url;
  url = fileOrUrl;
}

std::string VideoPlayer::Label() const {
  return source == VideoSource::VideoClip ? clip.path : url;
}

std::string VideoPlayer::FilePath(std::string& why) const {
  if (source == VideoSource::VideoClip) {
    if (clip.Empty()) {
      why = "no clip is set";
      return {};
    }
    const std::filesystem::path full = Resources::FullPath(clip.path);
    if (!std::filesystem::is_regular_file(full)) {
      why = "the clip's file is missing";
      return {};
    }
    return full.string();
  }
  std::string path = url;
  if (path.starts_with("file://")) path = path.substr(7);
  if (path.empty()) {
    why = "no file is set";
    return {};
  }
  if (path.find("://") != std::string::npos) {
    why = "only files on this device are played";
    return {};
  }
  if (!std::filesystem::is_regular_file(path)) {
    why = "the file is missing";
    return {};
  }
  return path;
}

void VideoPlayer::Prepare() {
  // An open decoder means the clip is preparing or prepared, so a repeated call does nothing.
  // Without one, an earlier failure is cleared and the file is tried again.
  if (decoder) return;
  failed = false;
  std::string why;
  const std::string path = FilePath(why);
  if (path.empty()) {
    Fail("Prepare", why, {});
    return;
  }
  VideoBackend* backend = GetServices().FindVideo();
  if (!backend) {
    Fail("Prepare", "no video backend is running", {});
    return;
  }
  decoder = backend->Open(path, FRAME_QUEUE);
  preparing = true;
  prepareStarted = SteadyClock::now();
}

void VideoPlayer::Play() {
  if (!decoder) Prepare();
  // Prepare can fail on the spot, for example on a missing file, and then no play request may be
  // left behind.
  if (failed) return;
  // While the clip still prepares, only the request is kept; CheckPrepared acts on it once the
  // clip is prepared.
  playRequested = true;
  if (prepared && !playing) {
    // After the end the stream is drained and the clock stands at the end, so there is nothing to
    // play without a rewind.
    if (atEnd) SeekTo(0.0);
    StartPlaying();
  }
}

void VideoPlayer::Stop() {
  playRequested = false;
  if (playing) StopSound();
  // Cleared before the rewind below, because SeekTo opens a new sound channel when the clip is
  // playing.
  playing = false;
  clock.Pause();
  frame = -1;
  if (prepared) {
    SeekTo(0.0);
  } else {
    clock.Set(0.0);
  }
}

void VideoPlayer::SetFrame(int64_t index) {
  const double rate = info.FrameRate > 0 ? info.FrameRate : 30.0;
  // At 25 pictures a second, index 50 gives 50 / 25 = 2 seconds. A negative index counts as 0.
  const double seconds = static_cast<double>(std::max<int64_t>(index, 0)) / rate;
  if (!prepared) {
    clock.Set(seconds);
    return;
  }
  SeekTo(seconds);
}

void VideoPlayer::SeekTo(double seconds) {
  clock.Set(seconds);
  atEnd = false;
  if (decoder) decoder->Stream().Seek(seconds);
  // The stall timer starts afresh, so time spent waiting at the old place does not count. The last
  // end seen is reset too: after a seek backwards the stream's end is smaller, and new pictures
  // would not pass for progress.
  lastProgress = SteadyClock::now();
  lastEndTime = 0.0;
  if (playing) {
    // The sound queued ahead belongs to the old place.
    StopSound();
    if (VideoAudioSink* sink = GetServices().FindVideoSound(); sink && info.HasAudio) {
      soundHandle = sink->Start(Label());
    }
  }
}

uint64_t VideoPlayer::DroppedFrames() const {
  return decoder ? decoder->Stream().DroppedFrames() : 0;
}

void VideoPlayer::StartPlaying() {
  playing = true;
  atEnd = false;
  clock.Start();
  lastProgress = SteadyClock::now();
  lastEndTime = 0.0;
  if (VideoAudioSink* sink = GetServices().FindVideoSound(); sink && info.HasAudio) {
    soundHandle = sink->Start(Label());
  }
}

void VideoPlayer::StopSound() {
  // Makes repeated calls harmless: Stop, SeekTo, ShowFrame and Release can all come here without a
  // channel open.
  if (soundHandle == 0) return;
  if (VideoAudioSink* sink = GetServices().FindVideoSound()) sink->Stop(soundHandle);
  soundHandle = 0;
}

// Leaves the target texture and the failed flag as they are: the texture can serve the next clip,
// and the next Prepare clears the flag.
void VideoPlayer::Release() {
  StopSound();
  decoder.reset();
  preparing = prepared = playRequested = playing = atEnd = false;
  info = {};
  frame = -1;
  clock = {};
}

void VideoPlayer::Fail(const std::string& operation, const std::string& what,
                       const std::string& detail) {
  Log::Error("[VideoPlayer] " + operation + ": " + what + ". Clip=" + Label() +
             (detail.empty() ? "" : " Detail=" + detail));
  // This destroys the stream, yet `detail` is read below, so callers must pass a copy of its
  // error, as Error() returns, and not a reference into it.
  Release();
  failed = true;
  // Only stored here, since Fail can run inside a caller's Prepare or Play; OnUpdate raises the
  // event.
  pendingError = detail.empty() ? what : what + ": " + detail;
}

void VideoPlayer::CheckPrepared() {
  VideoStream& stream = decoder->Stream();
  const auto waited = SteadyClock::now() - prepareStarted;
  const auto limit = Seconds(PREPARE_TIMEOUT);
  // Lockstep blocks for what is left of the limit: after 1.2 seconds that is 5 - 1.2 = 3.8. Past
  // the limit it is zero, never a negative wait.
  const VideoStream::Status status =
      Lockstep() ? stream.WaitWhilePreparing(waited < limit ? limit - waited : limit.zero())
                 : stream.GetStatus();
  if (status == VideoStream::Status::Failed) {
    Fail("Prepare", "the clip cannot be played", stream.Error());
    return;
  }
  if (status == VideoStream::Status::Preparing) {
    if (SteadyClock::now() - prepareStarted >= limit) {
      Fail("Prepare", "the clip was not prepared within 5 seconds", {});
    }
    return;
  }
  // Prepared means the first picture is in the texture, so that whatever shows the
  // texture never shows a stale or empty picture before the clip.
  VideoFrame first;
  const bool hasFirst = stream.TakeFirstFrame(Lockstep(), SteadyClock::now() + limit, first);
  // The stream is ready but its first picture is not, so the next update tries again under the
  // same time limit. A stream that is already drained goes on without a picture, as none will
  // come.
  if (!hasFirst && !stream.Drained()) {
    if (SteadyClock::now() - prepareStarted >= limit) {
      Fail("Prepare", "the clip was not prepared within 5 seconds", {});
    }
    return;
  }
  preparing = false;
  prepared = true;
  info = stream.Info();
  // A texture set by the caller or left from an earlier clip is kept; ShowPicture passes the
  // current clip's size with each picture.
  if (!target) target = std::make_shared<RenderTexture>(info.Width, info.Height);
  if (hasFirst) ShowPicture(std::move(first));
  if (playRequested) StartPlaying();
  // Raised last, because a handler may change or stop the clip; OnUpdate tests the decoder and the
  // playing flag again afterwards.
  Event_PrepareCompleted.Raise(this);
}

void VideoPlayer::FeedSound() {
  if (!info.HasAudio) return;
  std::vector<int16_t> samples;
  // With the clock at 2.0, chunks that start before 2.3 are taken. This happens even without a
  // sink, so that unheard sound does not pile up in the stream.
  decoder->Stream().TakeAudio(clock.Time() + AUDIO_LEAD, samples);
  VideoAudioSink* sink = GetServices().FindVideoSound();
  if (sink && soundHandle != 0 && !samples.empty()) sink->Queue(soundHandle, samples);
}

void VideoPlayer::ShowPicture(VideoFrame&& picture) {
  if (target) target->SetPixels(info.Width, info.Height, std::move(picture.Rgba));
  // Rounds to the nearest index, since a picture's time may lie a hair below its exact place: 1.04
  // seconds at 25 a second is picture 26.
  frame = std::lround(picture.Time * (info.FrameRate > 0 ? info.FrameRate : 30.0));
}

void VideoPlayer::ShowFrame() {
  VideoStream& stream = decoder->Stream();
  const auto now = SteadyClock::now();
  if (stream.TakeFrame(clock.Time(), Lockstep(), now + Seconds(PREPARE_TIMEOUT), shown)) {
    ShowPicture(std::move(shown));
  }
  if (stream.Drained()) {
    // The last picture stays up for its full length: at 25 a second, one at 3.96 ends at 4.0. The
    // small margin absorbs rounding in the summed clock.
    if (clock.Time() + 1e-9 < stream.EndTime()) return;
    // A failed stream drains like an ended one, so the pictures decoded before the break are
    // played first and the error follows.
    if (stream.Failed()) {
      Fail("Play", "the clip broke off", stream.Error());
      return;
    }
    playing = false;
    playRequested = false;
    atEnd = true;
    clock.Pause();
    StopSound();
    // The state is settled before this, so a handler can call Play at once and get a rewind
    // through atEnd.
    Event_LoopPointReached.Raise(this);
    return;
  }
  // Waiting for a picture the clock has already reached: the decoder may be stuck. A
  // decoder that plays in real time beside the clock (the browser's) may stay a little
  // behind it for the whole clip: a newer picture is progress too.
  const double end = stream.EndTime();
  if (clock.Time() < end || end > lastEndTime) {
    lastProgress = SteadyClock::now();
    lastEndTime = end;
  } else if (SteadyClock::now() - lastProgress >= Seconds(PREPARE_TIMEOUT)) {
    Fail("Play", "the decoder stopped delivering pictures", {});
  }
}

void VideoPlayer::OnStart() {
  const bool hasSource = source == VideoSource::VideoClip ? !clip.Empty() : !url.empty();
  // An open decoder means that Prepare or Play was called before the first frame, and that call
  // decides what happens.
  if (PlayOnAwake && hasSource && !decoder) Play();
}

void VideoPlayer::OnUpdate() {
  if (decoder && preparing) CheckPrepared();
  if (decoder && playing) {
    clock.Advance(GetWorld().GetClock().deltaTime);
    FeedSound();
    ShowFrame();
  }
  if (!pendingError.empty()) {
    // Taken out and cleared before the event, so an error caused by a handler is kept for the next
    // update instead of being wiped.
    const std::string error = std::move(pendingError);
    pendingError.clear();
    Event_ErrorReceived.Raise(this, error);
  }
}

void VideoPlayer::OnDisable() {
  // Stop also rewinds, so a clip disabled halfway does not resume from there.
  if (playing) Stop();
}

void VideoPlayer::OnDestroy() {
  Release();
}

void VideoPlayer::Fields(FieldIO& io) {
  io("source", source);
  io("clip", clip);
  io("url", url);
  io("playOnAwake", PlayOnAwake);
}

void VideoPlayer::State(FieldIO& io) {
  io("prepared", prepared);
  io("playing", playing);
  io("time", clock.Time());
  io("frame", static_cast<int>(frame));
  io("droppedFrames", static_cast<int>(DroppedFrames()));
}

}  // namespace engine
