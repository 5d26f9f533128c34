#pragma once
// Loading of supplied assets by path under the assets root. A missing asset gives an
// empty result and one log line, never a crash.
//
// Every text file the engine reads goes through ReadTextFile: only a regular file of at
// most a given size is read, so a link to a device, a pipe or a huge file can neither
// hang nor exhaust memory. JSON goes through ParseJson, which also bounds how deeply
// values nest.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

// Why a text file could not be read.
enum class ReadFault { None, Missing, NotRegular, TooLarge, Unreadable };

struct TextFile {
  std::optional<std::string> text;  // set when the file was read
  ReadFault fault = ReadFault::None;
  std::string detail;  // what went wrong, in words, when not read
};

// The largest asset or settings file read; the game's own are a few kilobytes.
inline constexpr size_t MAX_TEXT_FILE_BYTES = size_t{16} << 20;
// How deeply arrays and objects may nest in a JSON file (a scene object takes two
// levels: the object and its "children" list).
inline constexpr int MAX_JSON_DEPTH = 64;

// Reads a regular file of at most maxBytes bytes, following links; never blocks on a pipe
// or device and never throws.
TextFile ReadTextFile(const std::filesystem::path& file, size_t maxBytes = MAX_TEXT_FILE_BYTES);

// For readers that open files themselves (the data folder): reads an open descriptor from
// its position to its end, at most maxBytes + 1 bytes, since a file may grow while it is
// read. More than maxBytes is a fault when failWhenLarger, else the first maxBytes are kept.
TextFile ReadOpenFile(int fd, size_t expected, size_t maxBytes, bool failWhenLarger);
// What an error of open() means for a reader.
TextFile OpenFault(int error);

// Closes a descriptor when it goes out of scope.
class FdCloser {
 public:
  explicit FdCloser(int descriptor) : fd(descriptor) {}
  ~FdCloser();
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd;
};

// Parses JSON text whose arrays and objects nest at most maxDepth levels. Nothing (and
// `why` set) when the text is not JSON or nests deeper; never throws.
std::optional<nlohmann::json> ParseJson(const std::string& text, std::string* why = nullptr,
                                        int maxDepth = MAX_JSON_DEPTH);

// Where the game's assets are, and why there: `env` (the value of $TALLOS_ASSETS) when
// it names a folder; else share/tallos/assets beside the folder of the program `exe`
// when it exists (an installed game: <prefix>/bin/tallos reads
// <prefix>/share/tallos/assets); else the source tree's assets (a run from the build
// tree). A value of $TALLOS_ASSETS that names no folder is passed over, and said.
struct AssetsRoot {
  std::filesystem::path path;
  std::string why;
  std::string problem;  // what was passed over, when something was
};
AssetsRoot ChooseAssetsRoot(const char* env, const std::filesystem::path& exe);

class Resources {
 public:
  // The folder that holds the game's assets: ChooseAssetsRoot for $TALLOS_ASSETS and the
  // running program, unless set.
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();
  // One info line naming the assets folder and why it was chosen.
  static void LogRoot();
  // Full path of an asset path such as "data/tallos.json".
  static std::filesystem::path FullPath(const std::string& assetPath);
  static bool Exists(const std::string& assetPath);
  // Text of the asset, or nothing (with an error line naming the path and why) when it
  // cannot be read.
  static std::optional<std::string> LoadText(const std::string& assetPath);
  // Same, but silent: for callers that write their own message, with `why` set to the
  // reason ("no such file", "not a regular file", ...).
  static std::optional<std::string> TryLoadText(const std::string& assetPath,
                                                std::string* why = nullptr);
};

}  // namespace engine
