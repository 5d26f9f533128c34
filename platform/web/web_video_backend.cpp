#include "platform/web/web_video_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "engine/services.h"
#include "engine/video/video_audio_sink.h"

namespace {

// The page-side halves, in JavaScript (kept as written: they are not C++).
// clang-format off
// The clips' frame rate when the element cannot tell it (the game's clips are 30 per second).
constexpr double FRAME_RATE = 30.0;

// Makes the element for the file; returns its id.
EM_JS(int, CreateVideo, (const char* file), {
  var path = UTF8ToString(file);
  var videos = Module["tallosVideos"] = Module["tallosVideos"] || {next : 1};
  var id = videos.next++;
  var entry = {failed : "", last : -1};
  videos[id] = entry;
  try {
    var bytes = FS.readFile(path);
    // An empty file is a clip the page has not fetched yet: played from its address.
    entry.url = bytes.length ? URL.createObjectURL(new Blob([bytes], {
      type:
        "video/webm"
    })) : path.substring(path.search(/[^/]/));
    entry.own = bytes.length > 0;
    var video = document.createElement("video");
    video.playsInline = true;
    video.preload = "auto";
    video.onerror = function() {
      entry.failed =
          "the browser cannot play the clip (" + (video.error ? video.error.code : "?") + ")";
    };
    video.src = entry.url;
    entry.video = video;
    entry.canvas = document.createElement("canvas");
  } catch (e) {
    entry.failed = "the clip cannot be read: " + e;
  }
  return id;
});

EM_JS(void, DestroyVideo, (int id), {
  var videos = Module["tallosVideos"];
  var entry = videos && videos[id];
  if (!entry) return;
  if (entry.video) {
    entry.video.pause();
    entry.video.removeAttribute("src");
    entry.video.load();
  }
  if (entry.url && entry.own) URL.revokeObjectURL(entry.url);
  delete videos[id];
});

// 0 preparing, 1 ready, 2 ended, -1 failed; fills width, height, duration once ready.
EM_JS(int, VideoState, (int id, int* width, int* height, double* duration), {
  var entry = Module["tallosVideos"][id];
  if (!entry || entry.failed) return -1;
  var video = entry.video;
  if (video.readyState < 2) return 0;
  HEAP32[width >> 2] = video.videoWidth;
  HEAP32[height >> 2] = video.videoHeight;
  HEAPF64[duration >> 3] = isFinite(video.duration) ? video.duration : 0;
  if (video.paused && !video.ended && !entry.started) {
    // Step asks for the state each frame, so the flag keeps play from being requested again while
    // the first request is pending.
    entry.started = true;
    var playing = video.play();
    if (playing && playing.catch) {
      // Sound may be refused before the page was touched: the pictures play muted then.
      playing.catch(function() {
        video.muted = true;
        video.play().catch(function(){});
      });
    }
  }
  return video.ended && entry.last >= video.currentTime ? 2 : 1;
});

EM_JS(void, SetVideoVolume, (int id, double volume), {
  var entry = Module["tallosVideos"][id];
  if (entry && entry.video && entry.video.volume != volume) entry.video.volume = volume;
});

// Clearing the last time makes the next picture count as new even if the seek lands on the time
// already shown. play starts an element again that had stopped at its end.
EM_JS(void, SeekVideo, (int id, double time), {
  var entry = Module["tallosVideos"][id];
  if (!entry || !entry.video) return;
  entry.video.currentTime = time;
  entry.last = -1;
  entry.video.play().catch(function(){});
});

// Copies a new picture into `out` (width x height RGBA); its time, or -1 when there is
// none since the last one.
EM_JS(double, TakePicture, (int id, uint8_t* out, int width, int height), {
  var entry = Module["tallosVideos"][id];
  if (!entry || !entry.video || entry.video.readyState < 2) return -1;
  var time = entry.video.currentTime;
  if (time == entry.last) return -1;
  entry.last = time;
  var canvas = entry.canvas;
  if (canvas.width != width || canvas.height != height) {
    // Each picture is read back with getImageData, so willReadFrequently asks for a canvas suited
    // to reading rather than to drawing on the GPU.
    canvas.width = width;
    canvas.height = height;
    entry.context = canvas.getContext("2d", {willReadFrequently : true});
  }
  entry.context.drawImage(entry.video, 0, 0, width, height);
  HEAPU8.set(entry.context.getImageData(0, 0, width, height).data, out);
  return time;
});

// Copies the failure text as UTF-8, cut to fit: size counts bytes and includes the closing zero.
EM_JS(int, VideoFailure, (int id, char* out, int size), {
  var entry = Module["tallosVideos"][id];
  stringToUTF8(entry ? entry.failed : "the clip is gone", out, size);
  return 0;
});

// clang-format on

}  // namespace

namespace platform {

// Shared by the backend's list and the decoder, so either may go first without leaving the other a
// dangling Clip.
struct WebVideoBackend::Clip {
  int id = 0;
  engine::VideoStream* stream = nullptr;  // null once its decoder is gone
  engine::VideoInfo info;
  bool ready = false;
  bool ended = false;
  bool failed = false;
};

namespace {

class WebVideoDecoder : public engine::VideoDecoder {
 public:
  WebVideoDecoder(std::shared_ptr<WebVideoBackend::Clip> clip, size_t capacity)
      : engine::VideoDecoder(capacity), clip(std::move(clip)) {
    // The parameter hides the member of the same name and has been moved from, so this-> is needed
    // to reach the filled pointer.
    this->clip->stream = &Stream();
  }
  ~WebVideoDecoder() override { clip->stream = nullptr; }

 private:
  std::shared_ptr<WebVideoBackend::Clip> clip;
};

}  // namespace

WebVideoBackend::~WebVideoBackend() {
  for (auto& clip : clips) DestroyVideo(clip->id);
}

std::unique_ptr<engine::VideoDecoder> WebVideoBackend::Open(const std::string& filePath,
                                                            size_t frameCapacity) {
  auto clip = std::make_shared<Clip>();
  clip->id = CreateVideo(filePath.c_str());
  clips.push_back(clip);
  return std::make_unique<WebVideoDecoder>(clip, frameCapacity);
}

void WebVideoBackend::Step() {
  // The element's sound follows the game's: silent while the game is muted.
  const engine::VideoAudioSink* sink = engine::Services::OfRun().FindVideoSound();
  const double volume = sink ? std::clamp(static_cast<double>(sink->Volume()), 0.0, 1.0) : 0.0;
  for (auto& clip : clips) {
    engine::VideoStream* stream = clip->stream;
    if (!stream || stream->Cancelled()) {
      DestroyVideo(clip->id);
      clip.reset();
      continue;
    }
    if (clip->failed) continue;
    SetVideoVolume(clip->id, volume);
    if (auto seek = stream->TakeSeek()) {
      SeekVideo(clip->id, *seek);
      clip->ended = false;
    }
    int width = 0;
    int height = 0;
    double duration = 0.0;
    const int state = VideoState(clip->id, &width, &height, &duration);
    if (state < 0) {
      char reason[200];
      VideoFailure(clip->id, reason, sizeof reason);
      stream->Fail(reason);
      clip->failed = true;
      continue;
    }
    if (state == 0) continue;
    if (!clip->ready) {
      clip->info = {width, height, FRAME_RATE, duration, false};
      stream->SetReady(clip->info);
      clip->ready = true;
    }
    if (clip->ended) continue;
    if (stream->HasRoom() && width > 0 && height > 0) {
      engine::VideoFrame frame;
      frame.Rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
      const double time = TakePicture(clip->id, frame.Rgba.data(), width, height);
      if (time >= 0) {
        frame.Time = time;
        stream->PushFrame(std::move(frame));
      }
    }
    if (state == 2) {
      stream->SetEnded();
      clip->ended = true;
    }
  }
  std::erase(clips, nullptr);
}

}  // namespace platform
