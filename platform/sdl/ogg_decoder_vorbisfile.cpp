/*
 * Implements OggDecoder with libvorbisfile. Open creates a fresh File, which closes one opened
 * earlier, and notes the format that Read will deliver.
 */
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include "platform/sdl/ogg_decoder.h"

namespace platform {

struct OggDecoder::File {
  OggVorbis_File vorbis{};
  bool open = false;
  // ov_clear is only for a file that ov_fopen accepted, so `open` records that it succeeded.
  ~File() {
    if (open) ov_clear(&vorbis);
  }
};

OggDecoder::OggDecoder() = default;
OggDecoder::~OggDecoder() = default;

bool OggDecoder::Open(const std::string& path, std::string& error) {
  file = std::make_unique<File>();
  if (ov_fopen(path.c_str(), &file->vorbis) != 0) {
    error = "not an Ogg Vorbis file";
    return false;
  }
  file->open = true;
  const vorbis_info* info = ov_info(&file->vorbis, -1);
  if (!info) {
    error = "no stream information";
    return false;
  }
  channels = info->channels;
  rate = static_cast<int>(info->rate);
  return true;
}

long OggDecoder::Read(char* out, int bytes) {
  if (!file || !file->open) return 0;
  while (true) {
    int section = 0;
    // The arguments 2 and 1 ask for two-byte, signed samples.
    const long read =
        ov_read(&file->vorbis, out, bytes, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
    if (read == OV_HOLE) continue;  // a gap in the data: carry on after it
    // Errors other than a hole look like the end of the file to the caller.
    return read < 0 ? 0 : read;
  }
}

}  // namespace platform
