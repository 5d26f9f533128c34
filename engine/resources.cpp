/*
 * Settles which folder assets come from and reads files there as text, and parses JSON text under
 * a nesting limit. The folder is worked out on first use and kept in one static that the Resources
 * calls share; SetRoot replaces it for later calls. A read by asset path goes through a path
 * check, a check of the file's kind and size, then a size-capped read loop. Failures come back as
 * a fault kind or an empty optional plus a reason, and LoadText also logs them.
 */
#include "engine/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"

namespace engine {

// A rejected environment value is not fatal: its problem text travels with whichever fallback
// wins, so LogRoot can warn about it. An executable at /opt/game/bin/tallos looks for
// /opt/game/share/tallos/assets. The source tree is the last resort and is returned without
// checking that it exists.
AssetsRoot ChooseAssetsRoot(const char* env, const std::filesystem::path& exe) {
  std::error_code ec;
  std::string problem;
  if (env && *env) {
    if (std::filesystem::is_directory(env, ec)) return {env, "from $TALLOS_ASSETS", ""};
    problem = std::string(env) + " is not a folder";
  }
  if (!exe.empty()) {
    const std::filesystem::path installed =
        (exe.parent_path().parent_path() / "share" / "tallos" / "assets").lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) {
      return {installed, "installed with the game", problem};
    }
  }
  return {std::filesystem::path(TALLOS_SOURCE_DIR) / "assets", "the source tree", problem};
}

namespace {
AssetsRoot& RootStorage() {
  static AssetsRoot root = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the empty path makes ChooseAssetsRoot skip the installed folder.
    return ChooseAssetsRoot(std::getenv("TALLOS_ASSETS"), ec ? std::filesystem::path() : exe);
  }();
  return root;
}

// Asset paths are relative and may not climb out of the assets root.
bool IsSafeAssetPath(const std::string& assetPath) {
  if (assetPath.empty()) return false;
  std::filesystem::path p(assetPath);
  if (p.is_absolute()) return false;
  // Whole components are compared, so "a..b.png" passes, while "a/../b.png" is refused although it
  // would stay inside the root.
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

TextFile Fault(ReadFault fault, std::string detail) {
  TextFile result;
  result.fault = fault;
  result.detail = std::move(detail);
  return result;
}

// A result with ReadFault::None means the file passed; a size of exactly maxBytes is still
// accepted.
TextFile CheckKind(const struct stat& info, size_t maxBytes) {
  if (S_ISDIR(info.st_mode)) return Fault(ReadFault::NotRegular, "it is a folder");
  if (!S_ISREG(info.st_mode)) return Fault(ReadFault::NotRegular, "not a regular file");
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    return Fault(ReadFault::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
  }
  return {};
}
}  // namespace

TextFile ReadTextFile(const std::filesystem::path& file, size_t maxBytes) {
  // The kind is checked before opening, so that no device is ever opened, and again on
  // the open file, in case it was swapped in between.
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return OpenFault(errno);
  if (TextFile bad = CheckKind(info, maxBytes); bad.fault != ReadFault::None) return bad;
  // O_NONBLOCK keeps the open from hanging on a pipe swapped in after the first check, and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return OpenFault(errno);
  FdCloser closer(fd);
  if (::fstat(fd, &info) != 0) {
    return Fault(ReadFault::Unreadable, std::string("cannot read it: ") + std::strerror(errno));
  }
  if (TextFile bad = CheckKind(info, maxBytes); bad.fault != ReadFault::None) return bad;

  return ReadOpenFile(fd, static_cast<size_t>(info.st_size), maxBytes, true);
}

// The buffer may grow to maxBytes + 1, and that extra byte is what reveals a file over the limit.
// `expected` is only a starting size: with 3000 expected and a limit of 10000, a longer file grows
// the buffer from 3000 to 6000 to 10001. The descriptor stays open for the caller to close.
TextFile ReadOpenFile(int fd, size_t expected, size_t maxBytes, bool failWhenLarger) {
  std::string text;
  text.resize(std::min(expected, maxBytes + 1));
  size_t used = 0;
  while (true) {
    if (used == text.size()) {
      if (text.size() > maxBytes) break;
      text.resize(std::min(maxBytes + 1, std::max<size_t>(4096, text.size() * 2)));
    }
    const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
    if (got < 0) {
      // A signal arrived before any data was read, so the read is simply repeated.
      if (errno == EINTR) continue;
      return Fault(ReadFault::Unreadable, std::string("cannot read it: ") + std::strerror(errno));
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  if (used > maxBytes) {
    if (failWhenLarger) {
      return Fault(ReadFault::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
    }
    used = maxBytes;  // a tail that grew meanwhile: its first maxBytes will do
  }
  text.resize(used);
  TextFile result;
  result.text = std::move(text);
  return result;
}

TextFile OpenFault(int error) {
  // ENOTDIR means a parent in the path is itself a file, so the file counts as missing.
  if (error == ENOENT || error == ENOTDIR) return Fault(ReadFault::Missing, "no such file");
  if (error == EISDIR) return Fault(ReadFault::NotRegular, "it is a folder");
  if (error == ENXIO) return Fault(ReadFault::NotRegular, "not a regular file");
  return Fault(ReadFault::Unreadable, std::string("cannot open it: ") + std::strerror(error));
}

FdCloser::~FdCloser() {
  if (fd >= 0) ::close(fd);
}

std::optional<nlohmann::json> ParseJson(const std::string& text, std::string* why, int maxDepth) {
  // The callback sees every array and object as it opens; past the limit the parse is
  // marked too deep and nothing more is kept, so the cost stays linear in the text.
  bool tooDeep = false;
  auto guard = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if (tooDeep) return false;
    // Depth counts the containers already open, from 0: with maxDepth 2, [[1]] passes and the
    // third bracket of [[[1]]] trips the limit.
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= maxDepth) {
      tooDeep = true;
      return false;
    }
    return true;
  };
  try {
    nlohmann::json value = nlohmann::json::parse(text, guard);
    // Discarding values raises no exception, so the flag has to be checked before the value is
    // used.
    if (tooDeep) {
      if (why) *why = "values nest deeper than " + std::to_string(maxDepth) + " levels";
      return std::nullopt;
    }
    return value;
  } catch (const nlohmann::json::exception& e) {
    if (why) *why = std::string("not valid JSON: ") + e.what();
    return std::nullopt;
  }
}

void Resources::SetRoot(std::filesystem::path root) {
  // The empty problem text also drops any earlier warning about the environment variable.
  RootStorage() = {std::move(root), "set by the program", ""};
}

const std::filesystem::path& Resources::Root() {
  return RootStorage().path;
}

void Resources::LogRoot() {
  const AssetsRoot& root = RootStorage();
  if (!root.problem.empty()) {
    Log::Warning("[Resources] Assets: $TALLOS_ASSETS names no folder; passed over. Detail=" +
                 root.problem);
  }
  Log::Info("[Resources] Assets: reading " + root.path.string() + " (" + root.why + ")");
}

std::filesystem::path Resources::FullPath(const std::string& assetPath) {
  // An absolute right-hand path would replace the root in this join, so Exists and TryLoadText
  // check the path first.
  return RootStorage().path / assetPath;
}

bool Resources::Exists(const std::string& assetPath) {
  if (!IsSafeAssetPath(assetPath)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(FullPath(assetPath), ec);
}

std::optional<std::string> Resources::TryLoadText(const std::string& assetPath, std::string* why) {
  if (!IsSafeAssetPath(assetPath)) {
    if (why) *why = "not a path inside the assets folder";
    return std::nullopt;
  }
  TextFile file = ReadTextFile(FullPath(assetPath));
  // An empty file is a success with an empty string; `why` is written only on failure.
  if (!file.text && why) *why = file.detail;
  return std::move(file.text);
}

std::optional<std::string> Resources::LoadText(const std::string& assetPath) {
  std::string why;
  auto text = TryLoadText(assetPath, &why);
  if (!text) Log::Error("[Resources] LoadText: cannot read asset " + assetPath + ". Detail=" + why);
  return text;
}

}  // namespace engine
