/*
 * Checks through the asset loader that a clip's file can be streamed and keeps its path, without
 * reading the contents.
 */
#include "engine/video/video_clip.h"

#include <system_error>

namespace engine {

AssetHandle<VideoClip> LoadVideoClip(AssetLoader& loader, const std::string& assetPath) {
  return loader.LoadFile<VideoClip>(
      assetPath, [](const std::filesystem::path& file, AssetLoadContext& context) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
          context.Fail("not a regular file");
          return std::shared_ptr<VideoClip>();
        }
        // On an error file_size returns the largest value of its type, not 0, so the error is
        // tested as well.
        if (std::filesystem::file_size(file, error) == 0 || error) {
          context.Fail("the file is empty");
          return std::shared_ptr<VideoClip>();
        }
        return std::make_shared<VideoClip>(VideoClip{context.AssetPath(), file});
      });
}

}  // namespace engine
