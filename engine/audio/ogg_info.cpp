/*
 * Reads the channel count, sample rate and length of an Ogg Vorbis file without decoding it. The
 * format comes from the identification header at the start, the length from the last usable page
 * near the end. Failures set `error` and return nothing.
 */
#include "engine/audio/ogg_info.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace engine {

namespace {

// Ogg pages start with "OggS"; the granule position (little-endian int64 at offset 6)
// of an audio page is the number of samples per channel decoded up to its end.
constexpr size_t PAGE_HEADER = 27;
// An Ogg page has at most 27 + 255 + 255 * 255 = 65307 bytes, so 65536 bytes hold the whole last
// page.
constexpr size_t TAIL_BYTES = 64 * 1024;

uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int64_t Le64(const unsigned char* p) {
  return static_cast<int64_t>(static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4))
                                                                   << 32);
}

std::vector<unsigned char> ReadRange(std::ifstream& in, std::streamoff from, size_t count) {
  std::vector<unsigned char> bytes(count);
  in.seekg(from);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(in.gcount()));
  // A read that hits the end sets the fail state, which would make the next read fail too.
  in.clear();
  return bytes;
}

}  // namespace

std::optional<OggInfo> ReadOggInfo(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::vector<unsigned char> head = ReadRange(in, 0, 4096);
  if (head.size() < PAGE_HEADER + 30 || std::memcmp(head.data(), "OggS", 4) != 0) {
    error = "not an Ogg file";
    return std::nullopt;
  }
  // The first packet is the Vorbis identification header.
  const size_t segments = head[26];
  // The segment table takes one byte per segment: with 1 segment the packet starts at byte 28.
  const size_t packet = PAGE_HEADER + segments;
  if (head.size() < packet + 16 || head[packet] != 1 ||
      std::memcmp(head.data() + packet + 1, "vorbis", 6) != 0) {
    error = "not Ogg Vorbis audio";
    return std::nullopt;
  }
  OggInfo info;
  info.channels = head[packet + 11];
  info.sampleRate = static_cast<int>(Le32(head.data() + packet + 12));
  if (info.channels <= 0 || info.sampleRate <= 0) {
    error = "the Vorbis header gives no channels or sample rate";
    return std::nullopt;
  }
  const std::streamoff tailStart = size > static_cast<std::streamoff>(TAIL_BYTES)
                                       ? size - static_cast<std::streamoff>(TAIL_BYTES)
                                       : 0;
  const std::vector<unsigned char> tail = ReadRange(in, tailStart, TAIL_BYTES);
  int64_t granule = -1;
  // Searches backwards, from the last place where a whole page header fits. A tail of 100 bytes
  // starts at i = 73, as 73 + 27 = 100.
  for (size_t i = tail.size() >= PAGE_HEADER ? tail.size() - PAGE_HEADER + 1 : 0; i-- > 0;) {
    if (std::memcmp(tail.data() + i, "OggS", 4) == 0 && tail[i + 4] == 0) {
      granule = Le64(tail.data() + i + 6);
      // A position of -1 marks a page on which no packet ends, so the search goes on to an earlier
      // page.
      if (granule >= 0) break;
    }
  }
  if (granule < 0) {
    error = "no audio page with a length was found (the file may be cut short)";
    return std::nullopt;
  }
  // 96000 samples per channel at 48000 Hz give 2 seconds.
  info.seconds = static_cast<double>(granule) / info.sampleRate;
  return info;
}

}  // namespace engine
