#pragma once
// Reads an Ogg Vorbis file bit by bit as interleaved 16-bit samples in the machine's byte
// order. libvorbisfile decodes on the desktop, stb_vorbis in the browser.

#include <memory>
#include <string>

namespace platform {

class OggDecoder {
 public:
  OggDecoder();
  ~OggDecoder();
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  // False with `error` when the file is not Ogg Vorbis.
  bool Open(const std::string& path, std::string& error);
  int Channels() const { return channels; }
  int Rate() const { return rate; }
  // Decodes up to `bytes` bytes into `out`: the number written, 0 at the end of the file
  // (or at damage that cannot be read past).
  long Read(char* out, int bytes);

 private:
  struct File;
  std::unique_ptr<File> file;
  int channels = 0;
  int rate = 0;
};

}  // namespace platform
