#include "engine/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/data_folder.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Closes the descriptor when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int descriptor) : fd(descriptor) {}
  ~UniqueFd() {
    if (fd >= 0) ::close(fd);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int Get() const { return fd; }
  // Closes now so that the caller sees the result (a late write error shows up here).
  bool Close() {
    int result = ::close(fd);
    fd = -1;
    return result == 0;
  }

 private:
  int fd;
};

std::string ErrnoText(std::string_view step) {
  return std::string(step) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
  if (int simulated = DataFolder::SimulatedWriteFailure()) {
    errno = simulated;
    return false;
  }
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
  return text;
}

// Moves a bad settings file out of the way so that the next write cannot destroy it and
// someone can still look at it. Returns where it went, or nothing.
std::optional<fs::path> MoveAside(const fs::path& file) {
  fs::path base = file;
  base += ".corrupt-" + TimeStamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) && n < 100; ++n) {
    target = base;
    target += "-" + std::to_string(n);
  }
  fs::rename(file, target, ec);
  if (ec) return std::nullopt;
  return target;
}

const char* JsonKindName(const nlohmann::json& value) {
  if (value.is_number_integer()) return "an integer out of range";
  return value.type_name();
}

// JSON text must be UTF-8; a key or text that is not could not be written out.
bool IsValidText(std::string_view text) {
  try {
    (void)nlohmann::json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

fs::path TempPathFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path temp = target;
  temp += TEMP_SUFFIX + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  return temp;
}

void RemoveTempLeftovers(const fs::path& target) {
  const std::string prefix = target.filename().string() + TEMP_SUFFIX;
  std::error_code ec;
  for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

std::string WriteFileAtomically(const fs::path& target, std::string_view contents,
                                const std::function<void()>& beforeReplace) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "create folder " + folder.string() + ": " + ec.message();

  // A name of its own for each write, so that two writers never share a temp file.
  const fs::path temp = TempPathFor(target);
  {
    // A name left by an earlier process of the same number, killed mid-write, is taken
    // over: no live process but this one writes it.
    ::unlink(temp.c_str());
    UniqueFd fd(DataFolder::OpenFile(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    if (fd.Get() < 0) return ErrnoText("open " + temp.string());
    std::string failure;
    if (!WriteAll(fd.Get(), contents)) {
      failure = ErrnoText("write " + temp.string());
    } else if (::fsync(fd.Get()) != 0) {
      failure = ErrnoText("sync " + temp.string());
    } else if (!fd.Close()) {
      failure = ErrnoText("close " + temp.string());
    }
    if (!failure.empty()) {
      ::unlink(temp.c_str());
      return failure;
    }
  }
  if (beforeReplace) beforeReplace();
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    std::string failure = ErrnoText("rename " + temp.string());
    ::unlink(temp.c_str());
    return failure;
  }
  // The rename itself is only durable once the folder entry is on disk.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) return ErrnoText("open folder " + folder.string());
  if (::fsync(dir.Get()) != 0) return ErrnoText("sync folder " + folder.string());
  return {};
}

Settings::Settings(fs::path dataDir, Access access)
    : filePath(std::move(dataDir) / "settings.json"), keepFile(access == Access::ReadOnly) {
  // A run opens its data folder here: its first failed write is reported again.
  DataFolder::ResetReport();
  if (access == Access::ReadWrite) {
    // A folder that cannot be made is reported by the first write, once.
    std::error_code ec;
    fs::create_directories(filePath.parent_path(), ec);
    // Temp files of writes cut short (a crash, a kill): this writer is the only one now.
    RemoveTempLeftovers(filePath);
  }
  Load();
}

Settings::~Settings() = default;

std::function<void(const fs::path&)>& Settings::WrittenListener() {
  static std::function<void(const fs::path&)> listener;
  return listener;
}

void Settings::SetWrittenListener(std::function<void(const fs::path&)> listener) {
  WrittenListener() = std::move(listener);
}

fs::path Settings::DefaultDataDir() {
  // Relative values of XDG_DATA_HOME are invalid by the XDG rules and ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "tallos";
  }
  fs::path home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
    home = user->pw_dir;
  } else {
    home = ".";
  }
  return home / ".local" / "share" / "tallos";
}

void Settings::Load() {
  TextFile file = DataFolder::ReadFile(filePath, MAX_SETTINGS_BYTES);
  if (file.fault == ReadFault::Missing) return;  // first run
  if (file.fault == ReadFault::NotRegular || file.fault == ReadFault::Unreadable) {
    // Not a damaged file but one this process may not read (or no file at all): it stays
    // exactly as it is, and so nothing is written over it for the rest of the run.
    keepFile = true;
    Log::Error(
        "[Settings] Load: cannot read " + filePath.string() +
        "; it is left untouched and settings are kept in memory only. Detail=" + file.detail);
    return;
  }

  std::string problem = file.detail;
  Values read;
  if (file.text) read = ParseValues(*file.text, filePath.string(), problem);
  if (!problem.empty()) {
    // Another instance's file is its own to move.
    std::optional<fs::path> aside = keepFile ? std::nullopt : MoveAside(filePath);
    Log::Error(
        "[Settings] " + filePath.string() + " is unreadable (" + problem + "); " +
        (aside ? "moved aside to " + aside->string() : std::string("could not move it aside")) +
        "; starting with empty settings");
    return;
  }
  values = std::move(read);
}

Settings::Values Settings::ParseValues(const std::string& text, const std::string& label,
                                       std::string& problem) {
  std::optional<nlohmann::json> parsed = ParseJson(text, &problem);
  if (!parsed) return {};
  if (!parsed->is_object()) {
    problem = std::string("holds ") + parsed->type_name() + " instead of an object";
    return {};
  }
  Values read;
  for (const auto& [key, value] : parsed->items()) {
    if (value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
        value <= std::numeric_limits<int>::max()) {
      read.emplace(key, value.get<int>());
    } else if (value.is_string()) {
      read.emplace(key, value.get<std::string>());
    } else {
      Log::Warning("[Settings] " + label + ": key " + nlohmann::json(key).dump() + " holds " +
                   JsonKindName(value) + ", expected an integer or a text; skipped");
    }
  }
  return read;
}

void Settings::WarnOnce(std::string_view key, const std::string& problem) const {
  if (!warned.emplace(key).second) return;
  Log::Warning("[Settings] " + filePath.string() + ": key " + nlohmann::json(key).dump() + " " +
               problem);
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  if (const int* value = std::get_if<int>(&it->second)) return *value;
  WarnOnce(key, "holds a text, expected an integer; " + std::to_string(defaultValue) + " is used");
  return defaultValue;
}

bool Settings::GetFlag(std::string_view key, bool defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  if (value && (*value == 0 || *value == 1)) return *value == 1;
  const std::string held = value ? std::to_string(*value) : std::string("a text");
  WarnOnce(key, "holds " + held + ", expected 0 or 1; " + (defaultValue ? "1" : "0") + " is used");
  return defaultValue;
}

void Settings::SetInt(std::string_view key, int value) {
  if (!IsValidText(key)) {
    Log::Warning("[Settings] SetInt: key is not valid UTF-8; not stored");
    return;
  }
  auto it = values.find(key);
  if (it != values.end() && it->second == Value(value)) return;
  values.insert_or_assign(std::string(key), value);
  warned.erase(std::string(key));
  Change();
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return std::string(defaultValue);
  if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  WarnOnce(key, "holds an integer, expected a text; the default is used");
  return std::string(defaultValue);
}

void Settings::SetString(std::string_view key, std::string_view value) {
  if (!IsValidText(key) || !IsValidText(value)) {
    Log::Warning("[Settings] SetString: key or text is not valid UTF-8; not stored");
    return;
  }
  auto it = values.find(key);
  if (it != values.end() && it->second == Value(std::string(value))) return;
  values.insert_or_assign(std::string(key), std::string(value));
  warned.erase(std::string(key));
  Change();
}

bool Settings::HasKey(std::string_view key) const {
  return values.find(key) != values.end();
}

void Settings::DeleteKey(std::string_view key) {
  auto it = values.find(key);
  if (it == values.end()) return;
  values.erase(it);
  Change();
}

void Settings::DeleteAll() {
  if (values.empty()) return;
  values.clear();
  Change();
}

void Settings::Flush() {
  if (dirty) Write();
}

void Settings::Change() {
  dirty = true;
  Write();
}

bool Settings::Write() {
  if (filePath.empty()) {
    dirty = false;
    return true;
  }
  if (keepFile) return false;  // reported once: unreadable, or another instance writes
  nlohmann::json root = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    nlohmann::json& slot = root[key];
    std::visit([&slot](const auto& v) { slot = v; }, value);
  }
  std::string failure = WriteFileAtomically(filePath, root.dump(2) + "\n", beforeReplace);
  if (!failure.empty()) {
    // One line for the run.
    DataFolder::ReportUnwritable(DataKind::Progress, filePath.string(), failure);
    writeFailing = true;
    return false;
  }
  if (writeFailing) {
    Log::Info("[Settings] Writing " + filePath.string() + " works again");
    // A save lost later is said again.
    DataFolder::ResetReport(DataKind::Progress);
  }
  writeFailing = false;
  dirty = false;
  if (WrittenListener()) WrittenListener()(filePath);
  return true;
}

}  // namespace engine
