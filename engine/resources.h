#pragma once
// Loading of supplied assets by path under the assets root. A missing asset gives an
// empty result and one log line, never a crash.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class Resources {
 public:
  // The folder that holds the game's assets. Defaults to $TALLOS_ASSETS, else the
  // "assets" folder next to the executable's source tree.
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();
  // Full path of an asset path such as "data/tallos.json".
  static std::filesystem::path FullPath(const std::string& assetPath);
  static bool Exists(const std::string& assetPath);
  // Text of the asset, or nothing (with an error line naming the path) when missing.
  static std::optional<std::string> LoadText(const std::string& assetPath);
  // Same, but silent when missing: for callers that write their own message.
  static std::optional<std::string> TryLoadText(const std::string& assetPath);
};

}  // namespace engine
