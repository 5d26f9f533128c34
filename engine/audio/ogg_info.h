#pragma once
// Reads what an Ogg Vorbis file says about itself (sample rate, channels, length)
// from its headers and its last page, without decoding any audio.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct OggInfo {
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0.0;
};

// The file's info, or nothing with `error` saying what is wrong with it.
std::optional<OggInfo> ReadOggInfo(const std::filesystem::path& file, std::string& error);

}  // namespace engine
