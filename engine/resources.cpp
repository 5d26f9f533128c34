#include "engine/resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace engine {

namespace {
std::filesystem::path& RootStorage() {
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("TALLOS_ASSETS"); env && *env) {
      return std::filesystem::path(env);
    }
    return std::filesystem::path(TALLOS_SOURCE_DIR) / "assets";
  }();
  return root;
}

// Asset paths are relative and may not climb out of the assets root.
bool IsSafeAssetPath(const std::string& assetPath) {
  if (assetPath.empty()) return false;
  std::filesystem::path p(assetPath);
  if (p.is_absolute()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}
}  // namespace

void Resources::SetRoot(std::filesystem::path root) { RootStorage() = std::move(root); }

const std::filesystem::path& Resources::Root() { return RootStorage(); }

std::filesystem::path Resources::FullPath(const std::string& assetPath) {
  return RootStorage() / assetPath;
}

bool Resources::Exists(const std::string& assetPath) {
  if (!IsSafeAssetPath(assetPath)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(FullPath(assetPath), ec);
}

std::optional<std::string> Resources::TryLoadText(const std::string& assetPath) {
  if (!Exists(assetPath)) return std::nullopt;
  std::ifstream in(FullPath(assetPath), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> Resources::LoadText(const std::string& assetPath) {
  auto text = TryLoadText(assetPath);
  if (!text) Log::Error("[Resources] Missing asset: " + assetPath);
  return text;
}

}  // namespace engine
