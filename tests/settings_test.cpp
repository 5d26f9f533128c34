/*
 * Exercises a key-value store kept as JSON on disk, using real files in a new temporary folder for
 * each fixture test. A test typically writes or damages settings.json, opens a store on the
 * folder, then looks at the values, the log lines and the files left behind. Opening a second
 * store on the same folder plays the part of a restart and shows what really reached the disk. Log
 * captures are created before the store they watch, because opening a store already reads the file
 * and may log. The last two tests use no fixture and work on process-wide state: the environment
 * and the current instance.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::ScopedLogCapture;
using engine::Settings;

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened
  // gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before the next line opens it. Missing folders are not created; callers make them first.
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Only the prefix is matched, so tests count the copies without having to know how the rest of
    // the name is formed.
    if (entry.path().filename().string().starts_with("settings.json.corrupt-")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer; afterwards
    // the same string holds the name of the folder it made.
    std::string pattern = (fs::temp_directory_path() / "tallos-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    dir = root / "data";  // not made yet: the settings create it
  }
  // Symbolic links are removed without being followed, so the cases that link to a device or to
  // themselves are cleaned up like ordinary files.
  void TearDown() override { fs::remove_all(root); }

  fs::path File() const { return dir / "settings.json"; }

  fs::path root;
  fs::path dir;
};

TEST_F(SettingsTest, ValuesAndAwkwardKeysSurviveAReopen) {
  // The keys include characters that JSON must escape and UTF-8 sequences of two, three and four
  // bytes.
  const std::vector<std::string> keys = {
      "KEY_TALLO_NUMBER", "with \"quotes\" and \\ slash", "line\nbreak\ttab",
      "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x90\xBB",  // é, ✓ and an emoji
      ""};
  {
    Settings settings(dir);
    // Key 0 holds 1, key 1 holds 2 and so on. Distinct values reveal keys that were mixed up, and
    // none equals the fallback of -1 used when reading them back.
    for (size_t i = 0; i < keys.size(); ++i) settings.SetInt(keys[i], static_cast<int>(i) + 1);
    settings.SetInt("min", INT_MIN);
    settings.SetInt("max", INT_MAX);
    settings.SetString("text", "\"quoted\" \xC3\xBC");
    settings.SetInt("gone", 5);
    settings.DeleteKey("gone");
    // No Flush comes before this check, so the changes must count as saved by the calls that made
    // them.
    EXPECT_TRUE(settings.IsSaved());
  }
  ASSERT_TRUE(nlohmann::json::parse(ReadFile(File())).is_object());

  Settings settings(dir);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(settings.GetInt(keys[i], -1), static_cast<int>(i) + 1) << keys[i];
  }
  EXPECT_EQ(settings.GetInt("min"), INT_MIN);
  EXPECT_EQ(settings.GetInt("max"), INT_MAX);
  EXPECT_EQ(settings.GetString("text"), "\"quoted\" \xC3\xBC");
  EXPECT_FALSE(settings.HasKey("gone"));
  EXPECT_EQ(settings.GetInt("gone", 7), 7);

  // One key holds one value: a text under a key hides no integer, and both count as present.
  EXPECT_TRUE(settings.HasKey("text"));
  // A value of the other type gives the caller's fallback, neither a conversion nor zero.
  EXPECT_EQ(settings.GetInt("text", 9), 9);
  EXPECT_EQ(settings.GetString("max", "none"), "none");

  settings.DeleteAll();
  // The first store is still alive here, so the deletion must be on disk already and cannot wait
  // for its destructor.
  EXPECT_FALSE(Settings(dir).HasKey("KEY_TALLO_NUMBER"));
}

TEST_F(SettingsTest, ValueSetToZeroIsStillPresent) {
  Settings(dir).SetInt("SEEN_TUTORIAL", 0);
  Settings settings(dir);
  EXPECT_TRUE(settings.HasKey("SEEN_TUTORIAL"));
  // The fallback is 1, so a result of 0 can only be the stored value and not a missing key.
  EXPECT_EQ(settings.GetInt("SEEN_TUTORIAL", 1), 0);
}

TEST_F(SettingsTest, UnreadableFileIsMovedAsideAndSettingsStartEmpty) {
  struct Case {
    const char* name;
    std::string contents;
  };
  // The cases cover text that is not JSON, JSON cut off midway, valid JSON whose top level is not
  // an object, and a key with an invalid UTF-8 byte. All of them must end the same way.
  const std::vector<Case> cases = {
      {"garbage", "\x01\x02 not json at all"},
      {"truncated", "{\"KEY_TALLO_NUMBER\": 3, \"SEEN_TUT"},
      {"empty", ""},
      {"array", "[1, 2, 3]"},
      {"number", "42"},
      {"bad utf-8", "{\"k\xFF\": 1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new folder, the copies set aside in earlier cases would add up and break the count
    // of one below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(File(), c.contents);

    ScopedLogCapture log;
    Settings settings(dir);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(File().string()));
    EXPECT_FALSE(settings.HasKey("KEY_TALLO_NUMBER"));

    std::vector<fs::path> copies = CorruptCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    // The copy must match byte for byte, so that nothing of the user's data is lost by setting it
    // aside.
    EXPECT_EQ(ReadFile(copies[0]), c.contents);
    EXPECT_FALSE(fs::exists(File()));

    // The next change writes a fresh file and leaves the old copy alone.
    settings.SetInt("KEY_TALLO_NUMBER", 2);
    EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 2);
    EXPECT_EQ(CorruptCopies(dir).size(), 1u);
  }
}

TEST_F(SettingsTest, FileThatCannotBeReadIsLeftUntouchedAndSettingsStayInMemory) {
  // Each of these would hang, exhaust memory or be overwritten if read naively. Tests run
  // as root, which reads any file whatever its mode: a link loop is what fails to open
  // there, and the mode case runs only for other users.
  struct Case {
    const char* name;
    // Receives the path of settings.json and puts the obstacle there; the folder around it already
    // exists.
    std::function<void(const fs::path&)> make;
    bool needsNonRoot = false;
  };
  const std::vector<Case> cases = {
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
      {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to an endless device",
       [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"a link loop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }},
      {"no read permission",
       [](const fs::path& f) {
         // The text has to be written before the permissions are removed, or the write itself
         // would be refused.
         WriteFile(f, "{\"KEY_TALLO_NUMBER\": 3}");
         fs::permissions(f, fs::perms::none);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsNonRoot && ::geteuid() == 0) continue;
    fs::remove_all(dir);
    fs::create_directories(dir);
    c.make(File());
    // symlink_status describes the link itself. Following it would report the device instead, or
    // fail on the loop, and the comparison at the end could not tell whether the link had been
    // replaced.
    const fs::file_status before = fs::symlink_status(File());

    ScopedLogCapture log;
    {
      Settings settings(dir);
      EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
      EXPECT_TRUE(log->Contains("left untouched"));
      EXPECT_FALSE(settings.HasKey("KEY_TALLO_NUMBER"));
      settings.SetInt("KEY_TALLO_NUMBER", 2);
      settings.Flush();
      EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 2);
      EXPECT_FALSE(settings.IsSaved());
    }
    // Counted again once the store is destroyed: the change, the flush and the destructor together
    // may not add a second error.
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
    EXPECT_EQ(fs::symlink_status(File()).type(), before.type());
    EXPECT_TRUE(CorruptCopies(dir).empty());
  }
}

TEST_F(SettingsTest, OversizedOrTooDeeplyNestedFileIsMovedAside) {
  // 2 << 20 is 2,097,152 characters inside otherwise valid JSON, so size alone is the reason to
  // reject the first text. The second could overflow the stack of code that recurses once per
  // level.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"two megabytes", "{\"k\": \"" + std::string(2 << 20, 'x') + "\"}"},
      {"nested 100,000 deep", std::string(100000, '[') + std::string(100000, ']')},
  };
  for (const auto& [name, contents] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(File(), contents);
    ScopedLogCapture log;
    Settings settings(dir);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
    EXPECT_EQ(CorruptCopies(dir).size(), 1u);
    settings.SetInt("KEY_TALLO_NUMBER", 2);
    EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 2);
  }
}

TEST_F(SettingsTest, KeysOfTheWrongTypeAreSkippedAndTheOthersKept) {
  fs::create_directories(dir);
  WriteFile(File(),
            R"({"good": 3, "name": "x", "float": 1.5, "flag": true, "nothing": null,
                "list": [1], "object": {}, "huge": 9999999999})");
  ScopedLogCapture log;
  Settings settings(dir);
  EXPECT_EQ(settings.GetInt("good"), 3);
  EXPECT_EQ(settings.GetString("name"), "x");
  // "huge" is a whole number, but 9999999999 is above the int limit of 2147483647, so it is
  // skipped instead of being cut down to fit.
  for (const char* bad : {"float", "flag", "nothing", "list", "object", "huge"}) {
    EXPECT_FALSE(settings.HasKey(bad)) << bad;
    EXPECT_EQ(log->Count(std::string("\"") + bad + "\""), 1u) << bad;
  }
  EXPECT_EQ(log->CountLevel(LogLevel::Warning), 6u);
  // One unusable key costs a warning each and leaves the file in place; an error is kept for a
  // file that is unusable as a whole.
  EXPECT_EQ(log->CountLevel(LogLevel::Error), 0u);
  EXPECT_TRUE(CorruptCopies(dir).empty());
}

TEST_F(SettingsTest, LeftoverTempFileFromAnInterruptedWriteIsIgnored) {
  Settings(dir).SetInt("KEY_TALLO_NUMBER", 4);
  const fs::path temp = dir / "settings.json.tmp";
  // The temp file holds a different number, 9, so reading it by mistake would show up as something
  // other than 4.
  WriteFile(temp, "{\"KEY_TALLO_NUMBER\": 9, \"half");

  ScopedLogCapture log;
  Settings settings(dir);
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 4);
  EXPECT_EQ(log->Lines().size(), 0u);

  settings.SetInt("KEY_TALLO_NUMBER", 5);
  EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 5);
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(SettingsTest, CrashBeforeTheFileIsReplacedKeepsTheOldContents) {
  Settings(dir).SetInt("KEY_TALLO_NUMBER", 4);
  const std::string before = ReadFile(File());

  // The child process dies between writing the temp file and renaming it.
  EXPECT_EXIT(
      {
        Settings settings(dir);
        settings.SetBeforeReplaceHook([] { ::_exit(3); });
        settings.SetInt("KEY_TALLO_NUMBER", 5);
      },
      ::testing::ExitedWithCode(3), "");

  EXPECT_EQ(ReadFile(File()), before);
  // A complete temp file with the new value shows that the hook ran after the write had finished,
  // while the unchanged main file shows that the rename had not happened.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / "settings.json.tmp"))["KEY_TALLO_NUMBER"], 5);
  EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 4);
}

TEST_F(SettingsTest, UnwritableFolderLogsOnceAndKeepsValuesInMemory) {
  // A plain file where a folder should be blocks writing even for root.
  const fs::path blocker = root / "blocker";
  WriteFile(blocker, "");
  dir = blocker / "data";

  ScopedLogCapture log;
  Settings settings(dir);
  // Five integers, one text and a flush make seven chances to report the failure, yet a single
  // error is expected.
  for (int i = 1; i <= 5; ++i) settings.SetInt("KEY_TALLO_NUMBER", i);
  settings.SetString("text", "kept");
  settings.Flush();
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 5);
  EXPECT_EQ(settings.GetString("text"), "kept");
  EXPECT_FALSE(settings.IsSaved());
  EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
  EXPECT_TRUE(log->Contains(settings.FilePath().string()));

  // Once the folder can be made, the values held in memory reach the disk.
  fs::remove(blocker);
  // No value has changed since the failed attempts, so the flush has to remember that unsaved data
  // is waiting.
  settings.Flush();
  EXPECT_TRUE(settings.IsSaved());
  EXPECT_TRUE(log->Contains("works again"));
  EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 5);
  EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
}

TEST_F(SettingsTest, WrittenListenerHearsEveryWriteThatReachedTheDiskAndNoOther) {
  std::vector<std::string> heard;
  // The listener belongs to the class, not to one store. It captures locals of this test by
  // reference, so it must be taken off before they go out of scope.
  Settings::SetWrittenListener([&](const fs::path& file) {
    // The file is complete when the listener runs.
    heard.push_back(file.string() + "=" + std::to_string(Settings(dir).GetInt("A")));
  });
  {
    Settings settings(dir);
    settings.SetInt("A", 1);
    settings.SetInt("A", 2);
    // A store made without a folder has no file, so its change to 3 must not be heard.
    Settings memoryOnly;
    memoryOnly.SetInt("A", 3);
  }
  // A folder that cannot be written: nothing reached the disk, so nothing is heard.
  const fs::path blocker = root / "blocker";
  WriteFile(blocker, "");
  {
    ScopedLogCapture log;
    Settings(blocker / "data").SetInt("A", 4);
  }
  Settings::SetWrittenListener({});
  Settings(dir).SetInt("A", 5);
  // Of the five values set, 1 and 2 are heard; 3 stayed in memory, 4 could not be written, and 5
  // was written after the listener was removed.
  EXPECT_EQ(heard, (std::vector<std::string>{File().string() + "=1", File().string() + "=2"}));
}

TEST(Settings, DefaultDataDirFollowsXdgDataHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  // The text is copied because the pointer from getenv may no longer be valid after setenv. The
  // pointer is later compared with null only, to tell an unset variable from an empty one.
  const std::string saved = savedXdg ? savedXdg : "";
  const fs::path home = std::getenv("HOME") ? std::getenv("HOME") : "";

  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(Settings::DefaultDataDir(), fs::path("/srv/data/tallos"));
  if (!home.empty()) {
    ::setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
    EXPECT_EQ(Settings::DefaultDataDir(), home / ".local/share/tallos");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Settings::DefaultDataDir(), home / ".local/share/tallos");
  }

  if (savedXdg) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

TEST(Settings, CurrentFallsBackToMemoryUntilSetAndClearsWithItsOwner) {
  // Drops whatever instance an earlier test in the same process may have left as the current one.
  Settings::SetCurrent(nullptr);
  Settings::Current().SetInt("SEEN_TUTORIAL", 1);
  EXPECT_TRUE(Settings::Current().FilePath().empty());
  {
    // Leaving this scope destroys the store while it is still current, so its destructor has to
    // withdraw it or Current() would return a dangling reference.
    Settings mine;
    Settings::SetCurrent(&mine);
    EXPECT_EQ(&Settings::Current(), &mine);
  }
  // Back on the in-memory instance, not the destroyed one.
  EXPECT_TRUE(Settings::Current().HasKey("SEEN_TUTORIAL"));
}

}  // namespace
