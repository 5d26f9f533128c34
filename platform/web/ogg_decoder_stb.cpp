// SDL_mixer's own stb_vorbis (built for SDL's file streams) decodes: only its
// declarations are read here.
#include <SDL.h>
#define STB_VORBIS_SDL 1
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#define STB_VORBIS_HEADER_ONLY 1
#include <stb_vorbis/stb_vorbis.h>

#include "platform/sdl/ogg_decoder.h"

namespace platform {

struct OggDecoder::File {
  stb_vorbis* vorbis = nullptr;
  ~File() {
    if (vorbis) stb_vorbis_close(vorbis);
  }
};

OggDecoder::OggDecoder() = default;
OggDecoder::~OggDecoder() = default;

bool OggDecoder::Open(const std::string& path, std::string& error) {
  file = std::make_unique<File>();
  int failure = 0;
  SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
  // The decoder closes the stream when it is closed, or at once when it fails to open.
  file->vorbis = stream ? stb_vorbis_open_rwops(stream, 1, &failure, nullptr) : nullptr;
  if (!file->vorbis) {
    error = "not an Ogg Vorbis file";
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(file->vorbis);
  channels = info.channels;
  rate = static_cast<int>(info.sample_rate);
  if (channels <= 0 || rate <= 0) {
    error = "no stream information";
    return false;
  }
  return true;
}

long OggDecoder::Read(char* out, int bytes) {
  if (!file || !file->vorbis || channels <= 0) return 0;
  const int shorts = bytes / 2 / channels * channels;
  const int frames = stb_vorbis_get_samples_short_interleaved(
      file->vorbis, channels, reinterpret_cast<short*>(out), shorts);
  return static_cast<long>(frames) * channels * 2;
}

}  // namespace platform
