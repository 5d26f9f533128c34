/*
 * Decodes each clip on its own thread and hands pictures and sound to the player through a
 * VideoStream. Open loads FFmpeg on the first call and returns either a decoder whose worker runs
 * a ClipDecoder, or one that has already failed. The worker opens the file, then loops over
 * packets until it is cancelled or fails, taking seeks between packets and waiting at the end of
 * the clip. Seeks and cancellation come in by the stream; frames, readiness and errors go out by
 * it. Decoders refer to the backend's library, so they must be destroyed before the backend.
 */
#include "platform/ffmpeg/ffmpeg_video_backend.h"

#include <cmath>
#include <exception>
#include <string>
#include <thread>

#include "engine/log.h"
#include "platform/ffmpeg/ffmpeg_library.h"
#include "platform/ffmpeg/picture_converter.h"

namespace platform {

namespace {

using engine::VideoStream;

// Larger pictures would take too much memory in the queue: 4K at most.
constexpr int MAX_SIDE = 4096;
// This is 8,294,400 pixels, about 33 MB for one RGBA picture; 4096x2160 is within MAX_SIDE but
// over this limit.
constexpr int MAX_PIXELS = 3840 * 2160;

std::string ErrorText(const FfmpegLibrary& ff, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ff.av_strerror(code, text, sizeof(text));
  return text;
}

struct FormatCloser {
  const FfmpegLibrary* lib;
  void operator()(AVFormatContext* c) const { lib->avformat_close_input(&c); }
};
struct CodecCloser {
  const FfmpegLibrary* lib;
  void operator()(AVCodecContext* c) const { lib->avcodec_free_context(&c); }
};
struct PacketFree {
  const FfmpegLibrary* lib;
  void operator()(AVPacket* p) const { lib->av_packet_free(&p); }
};
struct FrameFree {
  const FfmpegLibrary* lib;
  void operator()(AVFrame* f) const { lib->av_frame_free(&f); }
};
struct SwrFree {
  const FfmpegLibrary* lib;
  void operator()(SwrContext* c) const { lib->swr_free(&c); }
};

// FFmpeg polls this during blocking calls, and 1 makes it give up, so cancelling the stream can
// also end an open or read in progress.
int Interrupted(void* opaque) {
  return static_cast<VideoStream*>(opaque)->Cancelled() ? 1 : 0;
}

// Everything one clip needs, owned by its worker thread.
class ClipDecoder {
 public:
  ClipDecoder(const FfmpegLibrary& library, std::string clipPath, VideoStream& target)
      : ff(library), path(std::move(clipPath)), stream(target) {}

  // Returning ends the worker, so the end of the clip is a wait and not a return: a later seek,
  // such as a rewind, starts the loop again.
  void Run() {
    std::string why;
    if (!Open(why)) {
      stream.Fail(why);
      return;
    }
    bool ready = false;
    // Kept after the seek, because decoding restarts at an earlier key picture and OnPicture and
    // OnSound need the target to drop what lies before it.
    double seekTarget = 0.0;
    while (!stream.Cancelled()) {
      if (auto seek = stream.TakeSeek()) {
        Seek(*seek);
        seekTarget = *seek;
      }
      const int read = ff.av_read_frame(format.get(), packet.get());
      if (read == AVERROR_EOF) {
        Drain(seekTarget, ready);
        if (!ready) {
          stream.Fail("no picture could be decoded");
          return;
        }
        if (!CheckComplete()) return;
        stream.SetEnded();
        stream.WaitForSeekOrCancel();
        continue;
      }
      if (read < 0) {
        // A read stopped by Interrupted also comes back as an error; that is a normal end, not a
        // failure to report.
        if (stream.Cancelled()) return;
        stream.Fail("reading failed: " + ErrorText(ff, read));
        return;
      }
      const bool ok = Decode(packet.get(), seekTarget, ready);
      ff.av_packet_unref(packet.get());
      if (!ok) return;
    }
  }

 private:
  bool Open(std::string& why) {
    AVFormatContext* raw = ff.avformat_alloc_context();
    if (!raw) {
      why = "out of memory";
      return false;
    }
    raw->interrupt_callback = {&Interrupted, &stream};
    AVDictionary* options = nullptr;
    // Files on this device only, in the containers the game's clips come in (no playlists
    // or other formats that pull in further files).
    ff.av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff.av_dict_set(&options, "format_whitelist", "matroska,webm,mov,mp4,ogg", 0);
    const int opened = ff.avformat_open_input(&raw, path.c_str(), nullptr, &options);
    ff.av_dict_free(&options);
    if (opened < 0) {
      why = "not a video file FFmpeg can read: " + ErrorText(ff, opened);
      return false;  // avformat_open_input frees the context on failure
    }
    // Owned only from here on; an owner set before the open would free the context a second time
    // after a failure.
    format.reset(raw);
    if (const int found = ff.avformat_find_stream_info(format.get(), nullptr); found < 0) {
      why = "no stream information: " + ErrorText(ff, found);
      return false;
    }
    videoIndex = ff.av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) {
      why = "no video track";
      return false;
    }
    video = OpenCodec(videoIndex, why);
    if (!video) return false;
    audioIndex =
        ff.av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (audioIndex >= 0) {
      std::string audioWhy;
      audio = OpenCodec(audioIndex, audioWhy);
      if (audio) OpenResampler();
      if (!audio || !resampler) audioIndex = -1;  // the pictures still play
    }
    packet.reset(ff.av_packet_alloc());
    decoded.reset(ff.av_frame_alloc());
    if (!packet || !decoded) {
      why = "out of memory";
      return false;
    }
    AVStream* v = format->streams[videoIndex];
    info.Width = video->width;
    info.Height = video->height;
    const AVRational rate = ff.av_guess_frame_rate(format.get(), v, nullptr);
    // The rate must be positive because OnPicture divides by it: 30000/1001 gives 29.97, and an
    // unknown rate counts as 30.
    info.FrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
      info.Duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    info.HasAudio = audioIndex >= 0;
    // The sides are tested before the product, which is then at most 4096 x 4096 and fits in an
    // int.
    if (info.Width <= 0 || info.Height <= 0 || info.Width > MAX_SIDE || info.Height > MAX_SIDE ||
        info.Width * info.Height > MAX_PIXELS) {
      why =
          "unusable picture size " + std::to_string(info.Width) + "x" + std::to_string(info.Height);
      return false;
    }
    // Tracks may start at a time other than zero; Seek adds this offset and TimeOf takes it away,
    // so the stream's times count from the start of the video track.
    startTime = v->start_time != AV_NOPTS_VALUE
                    ? static_cast<double>(v->start_time) * av_q2d(v->time_base)
                    : 0.0;
    return true;
  }

  std::unique_ptr<AVCodecContext, CodecCloser> OpenCodec(int index, std::string& why) {
    const AVCodecParameters* par = format->streams[index]->codecpar;
    const AVCodec* codec = ff.avcodec_find_decoder(par->codec_id);
    if (!codec) {
      why = std::string("no decoder for ") + ff.avcodec_get_name(par->codec_id);
      return nullptr;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> context(ff.avcodec_alloc_context3(codec),
                                                         CodecCloser{&ff});
    if (!context || ff.avcodec_parameters_to_context(context.get(), par) < 0) {
      why = "decoder set-up failed";
      return nullptr;
    }
    context->thread_count = 1;  // one core at most for a clip; it decodes in real time
    context->pkt_timebase = format->streams[index]->time_base;
    if (const int opened = ff.avcodec_open2(context.get(), codec, nullptr); opened < 0) {
      why = "decoder does not open: " + ErrorText(ff, opened);
      return nullptr;
    }
    return context;
  }

  // Sound outside these bounds is not resampled (the pictures still play): the
  // resampler's filter grows with the rate ratio, and a damaged header asking for
  // an absurd rate made it take gigabytes.
  static constexpr int MIN_AUDIO_RATE = 4000;
  static constexpr int MAX_AUDIO_RATE = 192000;
  static constexpr int MAX_AUDIO_CHANNELS = 8;

  void OpenResampler() {
    if (audio->sample_rate < MIN_AUDIO_RATE || audio->sample_rate > MAX_AUDIO_RATE ||
        audio->ch_layout.nb_channels < 1 || audio->ch_layout.nb_channels > MAX_AUDIO_CHANNELS) {
      return;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* raw = nullptr;
    if (ff.swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, VideoStream::AUDIO_RATE,
                               &audio->ch_layout, audio->sample_fmt, audio->sample_rate, 0,
                               nullptr) < 0) {
      return;
    }
    resampler.reset(raw);
    if (ff.swr_init(resampler.get()) < 0) resampler.reset();
  }

  // With a time base of 1/1000 and a startTime of 0.5, a seek to 2 s asks for 2500. The backward
  // flag looks for a key picture at or before that, from which the target can be decoded.
  void Seek(double seconds) {
    const AVStream* v = format->streams[videoIndex];
    const int64_t ts = static_cast<int64_t>((seconds + startTime) / av_q2d(v->time_base));
    ff.av_seek_frame(format.get(), videoIndex, ts, AVSEEK_FLAG_BACKWARD);
    // Both decoders may still hold data from the old position, and the resampler samples; setting
    // it up again clears them.
    ff.avcodec_flush_buffers(video.get());
    if (audio) ff.avcodec_flush_buffers(audio.get());
    if (resampler) ff.swr_init(resampler.get());
  }

  // Sound is measured from the video track's startTime too, which keeps both tracks on one clock.
  // A frame without a timestamp takes the last picture's time.
  double TimeOf(const AVFrame* frame, int index) const {
    const int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return lastVideoTime;
    return static_cast<double>(pts) * av_q2d(format->streams[index]->time_base) - startTime;
  }

  // Sends a packet (null drains) to its decoder and hands on what comes out. False ends
  // the worker (a failure, or the stream was cancelled).
  bool Decode(const AVPacket* pkt, double seekTarget, bool& ready) {
    const int index = pkt ? pkt->stream_index : -1;
    // Packets of other tracks, such as subtitles or a second language, are skipped; a dropped
    // sound track has audioIndex -1, which no packet carries.
    if (pkt && index != videoIndex && index != audioIndex) return true;
    AVCodecContext* codec = (pkt ? index == videoIndex : true) ? video.get() : audio.get();
    if (const int sent = ff.avcodec_send_packet(codec, pkt); sent < 0 && sent != AVERROR_EOF) {
      stream.Fail("the picture or sound data is damaged: " + ErrorText(ff, sent));
      return false;
    }
    // One packet may yield no frame or several. Taking them all until the decoder asks for more
    // leaves it room for the next packet.
    for (;;) {
      const int got = ff.avcodec_receive_frame(codec, decoded.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) {
        stream.Fail("the picture or sound data is damaged: " + ErrorText(ff, got));
        return false;
      }
      const bool ok = codec == video.get() ? OnPicture(seekTarget, ready) : OnSound(seekTarget);
      ff.av_frame_unref(decoded.get());
      // A refused picture ends the worker only if the stream was cancelled or has failed;
      // otherwise the rest of this packet is left and Run goes on to look for a seek.
      if (!ok) return !stream.Cancelled() && !stream.Failed();
    }
  }

  // Decoders can hold back frames to put them in order, and a null packet makes them give out the
  // rest. Decode sends its null to the video decoder, so the sound decoder is drained here
  // separately.
  void Drain(double seekTarget, bool& ready) {
    AVPacket* none = nullptr;
    Decode(none, seekTarget, ready);
    if (audio) {
      ff.avcodec_send_packet(audio.get(), nullptr);
      while (ff.avcodec_receive_frame(audio.get(), decoded.get()) >= 0) {
        OnSound(seekTarget);
        ff.av_frame_unref(decoded.get());
      }
    }
    ff.avcodec_flush_buffers(video.get());
    if (audio) ff.avcodec_flush_buffers(audio.get());
  }

  // Half a picture of slack in the seek test keeps rounding from dropping the picture at the
  // target itself: at 25 a second and a target of 2 s, 1.99 is kept and 1.96 dropped.
  bool OnPicture(double seekTarget, bool& ready) {
    const double time = TimeOf(decoded.get(), videoIndex);
    lastVideoTime = time;
    // Raised before the seek test, so dropped pictures count too, and not lowered by a rewind: at
    // 25 pictures a second, one at 9.96 s ends at 10 s.
    lastVideoEnd = std::max(lastVideoEnd, time + 1.0 / info.FrameRate);
    // Pictures before a seek's target are decoded only to reach it.
    if (time + 0.5 / info.FrameRate < seekTarget) return true;
    if (decoded->width != info.Width || decoded->height != info.Height) {
      stream.Fail("the picture size changes inside the clip");
      return false;
    }
    engine::VideoFrame frame;
    frame.Time = std::max(time, 0.0);
    std::string why;
    if (!converter.Convert(*decoded, frame.Rgba, why)) {
      stream.Fail(why);
      return false;
    }
    // Only a picture that was converted makes the clip ready, and the size is announced before the
    // picture is pushed. Run reads the flag to tell a clip without pictures.
    if (!ready) {
      stream.SetReady(info);
      ready = true;
    }
    return stream.PushFrame(std::move(frame));
  }

  bool OnSound(double seekTarget) {
    if (!resampler) return true;
    const double time = TimeOf(decoded.get(), audioIndex);
    const double length =
        static_cast<double>(decoded->nb_samples) / std::max(decoded->sample_rate, 1);
    // A chunk is kept whole when its end reaches the target: 1024 samples at 48000 last about
    // 0.021 s, so with a target of 2 s one at 1.99 stays and one at 1.97 goes.
    if (time + length < seekTarget) return true;
    // An upper bound that counts samples the resampler still holds; the buffer is cut to the
    // number made afterwards. Counts are per channel, hence the factor.
    const int room = ff.swr_get_out_samples(resampler.get(), decoded->nb_samples);
    if (room <= 0) return true;
    engine::VideoAudioChunk chunk;
    chunk.Time = std::max(time, 0.0);
    chunk.Samples.resize(static_cast<size_t>(room) * VideoStream::AUDIO_CHANNELS);
    uint8_t* out = reinterpret_cast<uint8_t*>(chunk.Samples.data());
    const int made =
        ff.swr_convert(resampler.get(), &out, room,
                       const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
    if (made <= 0) return true;
    chunk.Samples.resize(static_cast<size_t>(made) * VideoStream::AUDIO_CHANNELS);
    stream.PushAudio(std::move(chunk));
    return true;
  }

  // A file that stops well before the length it states was cut short.
  bool CheckComplete() {
    // Half a second of slack: for a stated 10 s, pictures ending at 9.6 pass and at 9.4 fail. A
    // length of zero is not checked.
    if (info.Duration > 0.0 && lastVideoEnd + 0.5 < info.Duration) {
      stream.Fail("the file is cut short: its pictures end at " +
                  std::to_string(lastVideoEnd).substr(0, 4) + " s of " +
                  std::to_string(info.Duration).substr(0, 4) + " s");
      return false;
    }
    return true;
  }

  // Members are destroyed from the bottom up, so the decoders go before the format, and ff is
  // bound before the members that are built from it.
  const FfmpegLibrary& ff;
  std::string path;
  VideoStream& stream;
  engine::VideoInfo info;
  std::unique_ptr<AVFormatContext, FormatCloser> format{nullptr, {&ff}};
  std::unique_ptr<AVCodecContext, CodecCloser> video{nullptr, {&ff}};
  std::unique_ptr<AVCodecContext, CodecCloser> audio{nullptr, {&ff}};
  std::unique_ptr<AVPacket, PacketFree> packet{nullptr, {&ff}};
  std::unique_ptr<AVFrame, FrameFree> decoded{nullptr, {&ff}};
  PictureConverter converter{ff};
  std::unique_ptr<SwrContext, SwrFree> resampler{nullptr, {&ff}};
  int videoIndex = -1;
  int audioIndex = -1;
  double startTime = 0.0;
  double lastVideoTime = 0.0;
  double lastVideoEnd = 0.0;
};

class FfmpegDecoder : public engine::VideoDecoder {
 public:
  FfmpegDecoder(const FfmpegLibrary& ff, const std::string& path, size_t capacity)
      : VideoDecoder(capacity) {
    // Running out of memory or threads fails this clip, never the game.
    try {
      worker = std::thread([this, &ff, path] {
        // An exception leaving a thread would end the whole program.
        try {
          ClipDecoder clip(ff, path, Stream());
          clip.Run();
        } catch (const std::exception& e) {
          Stream().Fail(std::string("decoding stopped: ") + e.what());
        }
      });
    } catch (const std::exception& e) {
      Stream().Fail(std::string("no decoding thread: ") + e.what());
    }
  }
  ~FfmpegDecoder() override {
    // Cancel wakes a worker that waits at the end of its clip; joining first could wait for ever.
    // The join must finish here, while the stream the worker uses still exists.
    Stream().Cancel();
    if (worker.joinable()) worker.join();
  }

 private:
  std::thread worker;
};

// A clip that cannot play because FFmpeg is not there: its stream has failed already.
class MissingDecoder : public engine::VideoDecoder {
 public:
  MissingDecoder(const std::string& why, size_t capacity) : VideoDecoder(capacity) {
    Stream().Fail(why);
  }
};

}  // namespace

FfmpegVideoBackend::FfmpegVideoBackend() : FfmpegVideoBackend(FfmpegLibrary::DefaultNames()) {}

FfmpegVideoBackend::FfmpegVideoBackend(std::vector<std::string> names)
    : libraryNames(std::move(names)) {}

FfmpegVideoBackend::~FfmpegVideoBackend() = default;

const FfmpegLibrary* FfmpegVideoBackend::Library() {
  // A failed load is kept as well, so it is neither tried again nor logged again.
  if (!library) {
    library = std::make_unique<FfmpegLibrary>(libraryNames);
    if (library->IsLoaded()) {
      // Problems reach the game as one line of the player's own; FFmpeg stays quiet.
      library->av_log_set_level(AV_LOG_QUIET);
    } else {
      engine::Log::Error(
          "[FfmpegVideoBackend] Load: the video library is missing; clips do not play. Detail=" +
          library->Problem());
    }
  }
  return library->IsLoaded() ? library.get() : nullptr;
}

std::unique_ptr<engine::VideoDecoder> FfmpegVideoBackend::Open(const std::string& filePath,
                                                               size_t frameCapacity) {
  if (const FfmpegLibrary* ff = Library()) {
    return std::make_unique<FfmpegDecoder>(*ff, filePath, frameCapacity);
  }
  return std::make_unique<MissingDecoder>("the video library is missing", frameCapacity);
}

}  // namespace platform
