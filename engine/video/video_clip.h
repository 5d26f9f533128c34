#pragma once
// A video clip asset as the asset loader hands it over: the clip is streamed by the
// player, so loading it only checks that its file is there to be played and keeps its
// place.

#include <filesystem>
#include <string>

#include "engine/loader/asset_loader.h"

namespace engine {

struct VideoClip {
  std::string assetPath;       // e.g. "video/tallo_04.webm"
  std::filesystem::path file;  // the full path of the file
};

// Starts loading the clip at `assetPath` through the asset loader. The load fails for a
// path that is not a regular, non-empty file.
AssetHandle<VideoClip> LoadVideoClip(AssetLoader& loader, const std::string& assetPath);

}  // namespace engine
