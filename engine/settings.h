#pragma once
// Stored settings: small integer values by text key (plus a few texts for the engine's
// own use) that outlive the process. They live in one JSON object file,
// <data folder>/settings.json, e.g. {"KEY_TALLO_NUMBER": 3, "SEEN_TUTORIAL": 1}.
//
// Every change is written to disk at once, before the call returns: the file is tiny and
// changes are rare, so there is no dirty state for a frame loop to flush and nothing is
// lost if the process dies right after a change. Writes replace the file atomically (temp
// file in the same folder, fsync, rename, fsync of the folder), so a crash or power loss
// leaves either the old or the new file.
//
// A file whose text is not a JSON object (or is larger than MAX_SETTINGS_BYTES) is moved
// aside as "settings.json.corrupt-<time>" with one error line, and the settings start
// empty. One that cannot be read at all (no permission, a folder, a pipe, a device) is
// not damaged: one error line, the file is left untouched, and the settings start empty
// and stay in memory for the run, so that nothing overwrites it. A key
// whose value is neither an integer nor a text is skipped with a warning; a value read
// as the other kind (a text where an integer is asked for, a flag that is neither 0 nor
// 1) gives the caller's default and one warning per key for the run. When the folder
// cannot be written, the values are kept in memory and DataFolder says once for the run
// that progress cannot be kept; the next change tries again, and a line is logged when
// writing works again.
//
// Only one process writes a data folder at a time (DataFolderLock): another opens its
// settings read-only, keeping its changes in memory. All calls come from the main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Settings {
 public:
  enum class Access { ReadWrite, ReadOnly };
  // Keeps values in memory only and never touches the disk.
  Settings() = default;
  // Loads <dataDir>/settings.json (creating the folder when missing) and writes every
  // change there; ReadOnly loads it and keeps every change in memory.
  explicit Settings(std::filesystem::path dataDir, Access access = Access::ReadWrite);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The user's data folder for the game: $XDG_DATA_HOME/tallos, where XDG_DATA_HOME
  // defaults to ~/.local/share.
  static std::filesystem::path DefaultDataDir();

  // The stored integer, or defaultValue when the key is missing or holds a text.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  // A switch stored as 0 or 1; defaultValue when missing or anything else.
  bool GetFlag(std::string_view key, bool defaultValue) const;
  void SetInt(std::string_view key, int value);
  // The stored text, or defaultValue when the key is missing or holds an integer.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetString(std::string_view key, std::string_view value);
  // True when the key holds a value of either kind.
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the values again if the last write failed; does nothing when the file is up to
  // date. Changes already write themselves, so calling this is optional (e.g. at exit).
  void Flush();
  // True when the file on disk holds every change (always true in memory-only mode).
  bool IsSaved() const { return !dirty; }

  // The settings file, empty in memory-only mode.
  const std::filesystem::path& FilePath() const { return filePath; }
  // Tests: runs after the temp file is written and synced, just before it replaces the
  // settings file, so a test can end the process there to act out a crash.
  void SetBeforeReplaceHook(std::function<void()> hook) { beforeReplace = std::move(hook); }
  // Runs after every successful write of any settings file, with its path: a browser
  // build copies the data folder into the page's lasting storage then. Empty clears.
  static void SetWrittenListener(std::function<void(const std::filesystem::path&)> listener);

  using Value = std::variant<int, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;
  // The values of a settings file's text. When the text as a whole is unusable (not JSON,
  // nested too deeply, not an object) `problem` says why and nothing is returned; keys of
  // other kinds are skipped with one warning each naming `label`.
  static Values ParseValues(const std::string& text, const std::string& label,
                            std::string& problem);

 private:
  static constexpr size_t MAX_SETTINGS_BYTES = size_t{1} << 20;

  static std::function<void(const std::filesystem::path&)>& WrittenListener();
  void Load();
  void Change();
  bool Write();
  // One warning per key and run for a value of the wrong kind.
  void WarnOnce(std::string_view key, const std::string& problem) const;

  std::filesystem::path filePath;
  Values values;
  bool dirty = false;
  bool writeFailing = false;
  bool keepFile = false;  // read-only, or the file could not be read: never replace it
  mutable std::set<std::string, std::less<>> warned;
  std::function<void()> beforeReplace;
};

// Replaces target with contents so that a crash leaves either the old or the new file:
// writes "<target>.tmp-<pid>-<n>" (a name no other write uses), syncs it, renames it over
// target and syncs the folder. Returns an empty text on success, else what failed.
inline constexpr const char* TEMP_SUFFIX = ".tmp-";
std::filesystem::path TempPathFor(const std::filesystem::path& target);
// Removes the temp files that writes of target cut short left behind.
void RemoveTempLeftovers(const std::filesystem::path& target);
std::string WriteFileAtomically(const std::filesystem::path& target, std::string_view contents,
                                const std::function<void()>& beforeReplace = {});

}  // namespace engine
