#pragma once
// VideoPlayer: plays a clip asset ("video/tallo_01.webm") or a file on this device into a
// render texture that a RawImage (or a material) shows, with its sound through the video
// audio sink.
//
//   Prepare()  opens and starts decoding on a worker thread; Event_PrepareCompleted
//              follows once the first picture is decoded and shown in the texture
//   Play()     prepares if needed and plays from the current frame (from the start
//              again after the clip has ended)
//   Stop()     stops and rewinds; the clip stays prepared
//   SetFrame() moves to a picture (0 rewinds)
//   Event_LoopPointReached   the clip has played to its end (playing stops)
//   Event_ErrorReceived      the clip cannot be played: missing, truncated, not a video,
//                            or not prepared within PREPARE_TIMEOUT seconds
//
// Every event is raised on the main thread, from OnUpdate. The clip's clock is game time
// (scaled): pictures are shown by it, so a slow frame skips a picture and never holds
// the sound back, which is queued a little ahead. With SetLockstep(true) (headless runs)
// the player waits for the decoder whenever the clock needs a picture not decoded yet,
// so every run shows the same pictures at the same game times.
// Only files on this device are read: addresses of other machines are refused.
//
// Scene fields: "source" ("VideoClip" or "Url"), "clip" (asset path), "url" (a file path,
// optionally "file://..."), "playOnAwake" (true: plays on its first frame when it has a
// source).

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/event.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/render/render_texture.h"
#include "engine/video/video_backend.h"
#include "engine/video/video_clock.h"

namespace engine {

enum class VideoSource { VideoClip, Url };
std::span<const std::string_view> EnumNames(VideoSource);

class VideoPlayer : public Component {
 public:
  static constexpr double PREPARE_TIMEOUT = 5.0;  // seconds of real time
  static constexpr double AUDIO_LEAD = 0.3;       // seconds of sound queued ahead
  static constexpr size_t FRAME_QUEUE = 6;        // decoded pictures kept ahead

  Event<VideoPlayer*> Event_PrepareCompleted;
  Event<VideoPlayer*> Event_LoopPointReached;
  Event<VideoPlayer*, std::string> Event_ErrorReceived;

  bool PlayOnAwake = true;

  VideoSource Source() const { return source; }
  const std::string& Clip() const { return clip.path; }
  const std::string& Url() const { return url; }
  // Changing the source drops the prepared clip. An empty clip removes it.
  void SetClip(const std::string& assetPath);
  void SetUrl(const std::string& fileOrUrl);

  void Prepare();
  void Play();
  void Stop();
  bool IsPrepared() const { return prepared; }
  // True from Play() on (also while it still prepares) until it stops, ends or fails.
  bool IsPlaying() const { return playing || (playRequested && preparing); }
  bool HasAudio() const { return info.HasAudio; }
  // The picture shown (-1 before the first) and the clip's clock in seconds.
  int64_t Frame() const { return frame; }
  double Time() const { return clock.Time(); }
  void SetFrame(int64_t index);
  // Known once prepared.
  int Width() const { return info.Width; }
  int Height() const { return info.Height; }
  double FrameRate() const { return info.FrameRate; }
  double Length() const { return info.Duration; }
  // Pictures decoded but never shown because the clock had passed them.
  uint64_t DroppedFrames() const;

  // The texture the pictures go into; made at the clip's size on prepare unless set.
  const RenderTexturePtr& TargetTexture() const { return target; }
  void SetTargetTexture(RenderTexturePtr texture) { target = std::move(texture); }

  static void SetLockstep(bool value);
  static bool Lockstep();

  void Fields(FieldIO& io) override;
  void State(FieldIO& io) override;

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string Label() const;
  // The path of the file to open, or empty (with `why` filled) when there is none.
  std::string FilePath(std::string& why) const;
  void Release();
  void Fail(const std::string& operation, const std::string& what, const std::string& detail);
  void CheckPrepared();
  void StartPlaying();
  void StopSound();
  void FeedSound();
  void ShowFrame();
  void ShowPicture(VideoFrame&& picture);
  void SeekTo(double seconds);

  VideoSource source = VideoSource::VideoClip;
  AssetRef clip;
  std::string url;
  RenderTexturePtr target;

  std::unique_ptr<VideoDecoder> decoder;
  std::chrono::steady_clock::time_point prepareStarted;
  std::chrono::steady_clock::time_point lastProgress;
  double lastEndTime = 0.0;  // the stream's end when progress was last seen
  VideoInfo info;
  VideoClock clock;
  VideoFrame shown;
  int64_t frame = -1;
  int soundHandle = 0;
  bool preparing = false;
  bool prepared = false;
  bool playRequested = false;
  bool playing = false;
  bool atEnd = false;
  bool failed = false;
  std::string pendingError;  // raised by the next OnUpdate
};

}  // namespace engine
