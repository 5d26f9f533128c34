// A short byte string opened as a video clip by the FFmpeg backend, and a few pictures
// and sounds taken from it. The bytes go to a scratch file, since clips are read from
// files only. A picture converter that wrote past its picture ends the run as a crash.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/video/video_stream.h"
#include "platform/ffmpeg/ffmpeg_video_backend.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path& ScratchFile() {
  static const fs::path file = [] {
    fs::path path =
        fs::temp_directory_path() / ("tallos_fuzz_video_" + std::to_string(getpid()) + ".webm");
    std::atexit([] { fs::remove(ScratchFile()); });
    return path;
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CleanSlate slate;
  {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static platform::FfmpegVideoBackend backend;
  std::unique_ptr<engine::VideoDecoder> decoder = backend.Open(ScratchFile().string(), 4);
  engine::VideoStream& stream = decoder->Stream();
  using namespace std::chrono_literals;
  if (stream.WaitWhilePreparing(2s) != engine::VideoStream::Status::Ready) return 0;
  const double step = 1.0 / 30.0;
  std::vector<int16_t> sound;
  for (int i = 0; i < 4; ++i) {
    engine::VideoFrame frame;
    stream.TakeFrame(i * step, true, std::chrono::steady_clock::now() + 1s, frame);
    stream.TakeAudio((i + 1) * step, sound);
  }
  // The sanitizers do not see inside FFmpeg's scaler; its guard bytes do.
  if (stream.Error().find("wrote past") != std::string::npos) __builtin_trap();
  return 0;
}
