/*
 * Checks how settings get to disk and back, mostly by changing them through one Settings object
 * and reading the folder through a fresh one. A change goes into a temp file that is then renamed
 * over settings.json, and several tests step in between the two through a hook or a leftover temp
 * file. Others put a damaged, unreadable or blocked file in place before opening. They then check
 * three things together: the values held in memory, what lies in the folder, and how many lines
 * were logged. Each fixture test works in a temporary folder of its own.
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

// Binary mode keeps the bytes as they are, so contents can be compared exactly. A file that cannot
// be opened gives an empty text and no error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so the file is closed and complete when this returns. The folder must
// already exist: a failed open goes unnoticed here.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Matches by prefix, because the end of the name differs from copy to copy. The folder has to
// exist, or the iterator throws.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("settings.json.corrupt-")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's in place, so it needs a writable string. A failure
    // here ends SetUp and the test body is not run.
    std::string pattern = (fs::temp_directory_path() / "tallos-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    dir = root / "data";  // not made yet: the settings create it
  }
  // Also clears up after tests that point dir elsewhere, as long as the new place is under root.
  void TearDown() override { fs::remove_all(root); }

  // Worked out at each call, so it follows a test that changes dir.
  fs::path File() const { return dir / "settings.json"; }

  fs::path root;
  fs::path dir;
};

TEST_F(SettingsTest, ValuesAndAwkwardKeysSurviveAReopen) {
  // Keys that JSON has to escape and keys with characters of two to four bytes. Each gets its
  // index plus one, so swapped keys show up, and no value equals the default of -1 used when
  // reading.
  const std::vector<std::string> keys = {
      "KEY_TALLO_NUMBER", "with \"quotes\" and \\ slash", "line\nbreak\ttab",
      "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x90\xBB",  // é, ✓ and an emoji
      ""};
  {
    Settings settings(dir);
    for (size_t i = 0; i < keys.size(); ++i) settings.SetInt(keys[i], static_cast<int>(i) + 1);
    settings.SetInt("min", INT_MIN);
    settings.SetInt("max", INT_MAX);
    settings.SetString("text", "\"quoted\" \xC3\xBC");
    settings.SetInt("gone", 5);
    settings.DeleteKey("gone");
    // Asked while the object still exists: the values are on disk before its destructor could
    // write anything.
    EXPECT_TRUE(settings.IsSaved());
  }
  // parse throws on invalid JSON, which fails the test.
  ASSERT_TRUE(nlohmann::json::parse(ReadFile(File())).is_object());

  Settings settings(dir);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(settings.GetInt(keys[i], -1), static_cast<int>(i) + 1) << keys[i];
  }
  EXPECT_EQ(settings.GetInt("min"), INT_MIN);
  EXPECT_EQ(settings.GetInt("max"), INT_MAX);
  EXPECT_EQ(settings.GetString("text"), "\"quoted\" \xC3\xBC");
  EXPECT_FALSE(settings.HasKey("gone"));
  // The default of 7 differs from the deleted 5, so an old value that came back would be noticed.
  EXPECT_EQ(settings.GetInt("gone", 7), 7);

  // One key holds one value: a text under a key hides no integer, and both count as present.
  EXPECT_TRUE(settings.HasKey("text"));
  // Reading a value as the other kind gives the caller's default and converts nothing.
  EXPECT_EQ(settings.GetInt("text", 9), 9);
  EXPECT_EQ(settings.GetString("max", "none"), "none");

  settings.DeleteAll();
  // A second object sees the keys gone while the first is still open, so DeleteAll writes at once.
  EXPECT_FALSE(Settings(dir).HasKey("KEY_TALLO_NUMBER"));
}

TEST_F(SettingsTest, ValueSetToZeroIsStillPresent) {
  // The temporary object is gone at the end of the statement, so the next one can know the value
  // only from the file.
  Settings(dir).SetInt("SEEN_TUTORIAL", 0);
  Settings settings(dir);
  EXPECT_TRUE(settings.HasKey("SEEN_TUTORIAL"));
  // The default of 1 tells a stored 0 from a missing key.
  EXPECT_EQ(settings.GetInt("SEEN_TUTORIAL", 1), 0);
}

TEST_F(SettingsTest, UnreadableFileIsMovedAsideAndSettingsStartEmpty) {
  struct Case {
    const char* name;
    std::string contents;
  };
  // The array and the number are valid JSON, but only an object can hold settings, so they are
  // treated like garbage. So is an empty file. The byte FF cannot occur in UTF-8.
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
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteFile(File(), c.contents);

    // Has to come before the Settings object, whose constructor reads the file and logs the error.
    ScopedLogCapture log;
    Settings settings(dir);
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(File().string()));
    EXPECT_FALSE(settings.HasKey("KEY_TALLO_NUMBER"));

    std::vector<fs::path> copies = CorruptCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    // The contents are kept byte for byte under the new name, so whatever was in the file can
    // still be recovered by hand.
    EXPECT_EQ(ReadFile(copies[0]), c.contents);
    EXPECT_FALSE(fs::exists(File()));

    // The next change writes a fresh file and leaves the old copy alone.
    settings.SetInt("KEY_TALLO_NUMBER", 2);
    EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 2);
    // Still one copy after another open: the fresh file is readable and is not moved aside as
    // well.
    EXPECT_EQ(CorruptCopies(dir).size(), 1u);
  }
}

TEST_F(SettingsTest, FileThatCannotBeReadIsLeftUntouchedAndSettingsStayInMemory) {
  // Each of these would hang, exhaust memory or be overwritten if read naively. Tests run
  // as root, which reads any file whatever its mode: a link loop is what fails to open
  // there, and the mode case runs only for other users.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool needsNonRoot = false;
  };
  // Each entry puts something in place of the settings file. Opening a pipe for reading normally
  // waits for a writer, /dev/zero has no end, and the last link names itself, so following it
  // fails.
  const std::vector<Case> cases = {
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
      {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to an endless device",
       [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"a link loop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }},
      {"no read permission",
       [](const fs::path& f) {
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
    // symlink_status looks at the link itself. Following it would report the device instead, and
    // would fail on the loop.
    const fs::file_status before = fs::symlink_status(File());

    ScopedLogCapture log;
    {
      Settings settings(dir);
      EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
      EXPECT_TRUE(log->Contains("left untouched"));
      EXPECT_FALSE(settings.HasKey("KEY_TALLO_NUMBER"));
      settings.SetInt("KEY_TALLO_NUMBER", 2);
      // Neither the change nor an explicit Flush may replace what stands at the path. The value is
      // served from memory, and IsSaved stays false.
      settings.Flush();
      EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 2);
      EXPECT_FALSE(settings.IsSaved());
    }
    // Counted again after the block, because the destructor must not add a second error.
    EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
    EXPECT_EQ(fs::symlink_status(File()).type(), before.type());
    EXPECT_TRUE(CorruptCopies(dir).empty());
  }
}

TEST_F(SettingsTest, OversizedOrTooDeeplyNestedFileIsMovedAside) {
  // Both texts are well-formed JSON and are refused for their size or depth. The first holds 2 <<
  // 20 = 2097152 letters; the second could exhaust the stack of a parser that calls itself for
  // each level.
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
  // The file as a whole is a valid object, so a bad entry costs only its own key. 9999999999 is
  // refused because it does not fit an int, which ends at 2147483647.
  WriteFile(File(),
            R"({"good": 3, "name": "x", "float": 1.5, "flag": true, "nothing": null,
                "list": [1], "object": {}, "huge": 9999999999})");
  ScopedLogCapture log;
  Settings settings(dir);
  EXPECT_EQ(settings.GetInt("good"), 3);
  EXPECT_EQ(settings.GetString("name"), "x");
  for (const char* bad : {"float", "flag", "nothing", "list", "object", "huge"}) {
    EXPECT_FALSE(settings.HasKey(bad)) << bad;
    // The key is searched with its quotes, so a longer word that contains it does not count.
    EXPECT_EQ(log->Count(std::string("\"") + bad + "\""), 1u) << bad;
  }
  EXPECT_EQ(log->CountLevel(LogLevel::Warning), 6u);
  EXPECT_EQ(log->CountLevel(LogLevel::Error), 0u);
  // Skipped keys are no reason to move the file aside.
  EXPECT_TRUE(CorruptCopies(dir).empty());
}

std::vector<fs::path> TempFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("settings.json.tmp")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

TEST_F(SettingsTest, LeftoverTempFileFromAnInterruptedWriteIsIgnoredAndRemoved) {
  Settings(dir).SetInt("KEY_TALLO_NUMBER", 4);
  // The leftover holds a different value, 9, in a text that breaks off. Reading 4 shows that it
  // was not used.
  const fs::path temp = dir / "settings.json.tmp-99999-1";
  WriteFile(temp, "{\"KEY_TALLO_NUMBER\": 9, \"half");

  ScopedLogCapture log;
  Settings settings(dir);
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 4);
  // Cleaning up after an interrupted write is routine and logs nothing.
  EXPECT_EQ(log->Lines().size(), 0u);
  EXPECT_FALSE(fs::exists(temp));

  settings.SetInt("KEY_TALLO_NUMBER", 5);
  EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 5);
  EXPECT_TRUE(TempFiles(dir).empty());
}

// A second write starting while the first one is between its temp file and its rename
// (another process, acted out by the hook): each has a temp file of its own, so neither
// empties nor steals the other's, and the file is always one whole save.
TEST_F(SettingsTest, WritesThatOverlapNeverShareATempFile) {
  ScopedLogCapture log;
  Settings first(dir);
  Settings second(dir);
  // The hook runs when the first object's temp file is written but not yet renamed. The second
  // does its whole save inside it, so the file holds 7 for a moment, until the first renames its
  // own over it and leaves 3.
  first.SetBeforeReplaceHook([&] { second.SetInt("KEY_TALLO_NUMBER", 7); });
  first.SetInt("KEY_TALLO_NUMBER", 3);
  EXPECT_TRUE(first.IsSaved());
  EXPECT_TRUE(second.IsSaved());
  EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 3) << "the later rename wins, whole";
  EXPECT_TRUE(TempFiles(dir).empty());
  EXPECT_EQ(log->CountLevel(LogLevel::Error), 0u);
}

// Settings opened read-only (another instance writes the folder) play on the stored
// values and keep their changes in memory.
TEST_F(SettingsTest, ReadOnlySettingsNeverWrite) {
  Settings(dir).SetInt("KEY_TALLO_NUMBER", 4);
  const std::string stored = ReadFile(File());
  // A writer may still be using its temp file, so a read-only object must leave it where it is,
  // unlike the cleaning done when opening for writing.
  WriteFile(dir / "settings.json.tmp-1-1", "left by the writer");
  Settings settings(dir, Settings::Access::ReadOnly);
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 4);
  settings.SetInt("KEY_TALLO_NUMBER", 5);
  settings.Flush();
  EXPECT_EQ(settings.GetInt("KEY_TALLO_NUMBER"), 5);
  // Compares the bytes after a change and a Flush: the new value 5 exists only in memory.
  EXPECT_EQ(ReadFile(File()), stored);
  EXPECT_TRUE(fs::exists(dir / "settings.json.tmp-1-1")) << "not its own to clean";
}

// Each stored value is read one way: a value of the wrong kind gives the default and one
// warning for the key, however often it is read.
TEST_F(SettingsTest, OddStoredValuesGiveTheDefaultWithOneWarningEach) {
  fs::create_directories(dir);
  WriteFile(File(),
            R"({"CAPTIONS_MINUS": -1, "CAPTIONS_TEXT": "1", "CAPTIONS_OFF": 0, "CAPTIONS_ON": 1,
                "NUMBER_TEXT": "7", "NUMBER": 7, "NAME_NUMBER": 3, "NAME": "fr"})");
  struct Case {
    const char* key;
    // Gives the value as text, so that flags, numbers and strings fit one table.
    std::function<std::string(const Settings&)> read;
    std::string expected;
    bool warns;
  };
  // The default is true, which prints as "1". A stored 0 therefore shows as "0", while -1 and the
  // text "1" fall back to the default and are told apart from a real 1 by their warning.
  const auto flag = [](const char* key) {
    return [key](const Settings& s) { return std::to_string(s.GetFlag(key, true)); };
  };
  const auto number = [](const char* key) {
    return [key](const Settings& s) { return std::to_string(s.GetInt(key, 1)); };
  };
  const auto text = [](const char* key) {
    return [key](const Settings& s) { return s.GetString(key, "en"); };
  };
  // A missing key gives the default without a warning; only a stored value of the wrong kind
  // warns.
  const std::vector<Case> cases = {
      {"CAPTIONS_MINUS", flag("CAPTIONS_MINUS"), "1", true},
      {"CAPTIONS_TEXT", flag("CAPTIONS_TEXT"), "1", true},
      {"CAPTIONS_OFF", flag("CAPTIONS_OFF"), "0", false},
      {"CAPTIONS_ON", flag("CAPTIONS_ON"), "1", false},
      {"CAPTIONS_MISSING", flag("CAPTIONS_MISSING"), "1", false},
      {"NUMBER_TEXT", number("NUMBER_TEXT"), "1", true},
      {"NUMBER", number("NUMBER"), "7", false},
      {"NAME_NUMBER", text("NAME_NUMBER"), "en", true},
      {"NAME", text("NAME"), "fr", false},
  };
  ScopedLogCapture log;
  Settings settings(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Starts each row with an empty log, so the count covers only its own two reads.
    log->Clear();
    EXPECT_EQ(c.read(settings), c.expected);
    // The second read must give the same answer without a second warning.
    EXPECT_EQ(c.read(settings), c.expected);
    EXPECT_EQ(log->CountLevel(LogLevel::Warning), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_TRUE(log->Contains(std::string("\"") + c.key + "\""));
    }
  }
  // A value set anew is read as it was set.
  settings.SetInt("NUMBER_TEXT", 9);
  EXPECT_EQ(settings.GetInt("NUMBER_TEXT", 1), 9);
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
  const std::vector<fs::path> temps = TempFiles(dir);
  ASSERT_EQ(temps.size(), 1u);
  // The temp file is already complete when the hook runs. That order matters, since the rename
  // must never put a half-written file in place.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(temps[0]))["KEY_TALLO_NUMBER"], 5);
  // Opening again keeps the last finished save, 4, and not the newer value in the temp file.
  EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 4);
}

TEST_F(SettingsTest, UnwritableFolderLogsOnceAndKeepsValuesInMemory) {
  // A plain file where a folder should be blocks writing even for root.
  const fs::path blocker = root / "blocker";
  WriteFile(blocker, "");
  // The folder would lie below a plain file, so it cannot be created, whatever the user's rights.
  dir = blocker / "data";

  ScopedLogCapture log;
  Settings settings(dir);
  // Each of these changes fails to reach the disk, as do the text and the Flush after them, yet
  // one error line covers them all.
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
  // Flush tries again with all the values in memory, without needing a new change.
  settings.Flush();
  EXPECT_TRUE(settings.IsSaved());
  EXPECT_TRUE(log->Contains("works again"));
  EXPECT_EQ(Settings(dir).GetInt("KEY_TALLO_NUMBER"), 5);
  EXPECT_EQ(log->CountLevel(LogLevel::Error), 1u);
}

TEST_F(SettingsTest, WrittenListenerHearsEveryWriteThatReachedTheDiskAndNoOther) {
  std::vector<std::string> heard;
  // The listener belongs to the class and hears all Settings objects in the process. It opens a
  // Settings of its own but only reads from it, so it does not set off another write.
  Settings::SetWrittenListener([&](const fs::path& file) {
    // The file is complete when the listener runs.
    heard.push_back(file.string() + "=" + std::to_string(Settings(dir).GetInt("A")));
  });
  {
    Settings settings(dir);
    settings.SetInt("A", 1);
    settings.SetInt("A", 2);
    // Has no folder, so its change is never written and must not be heard.
    Settings memoryOnly;
    memoryOnly.SetInt("A", 3);
  }
  // A folder that cannot be written: nothing reached the disk, so nothing is heard.
  const fs::path blocker = root / "blocker";
  WriteFile(blocker, "");
  {
    ScopedLogCapture log;
    // The capture takes in the error that this failed write logs.
    Settings(blocker / "data").SetInt("A", 4);
  }
  // The listener refers to heard, a local variable, so it must be removed before the test ends.
  // The write of 5 below shows that it is gone.
  Settings::SetWrittenListener({});
  Settings(dir).SetInt("A", 5);
  // One entry for each write, with the value the file held at that moment: 1, then 2.
  EXPECT_EQ(heard, (std::vector<std::string>{File().string() + "=1", File().string() + "=2"}));
}

TEST(Settings, DefaultDataDirFollowsXdgDataHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  // Copied, because the pointer from getenv may no longer hold the old text once setenv has run.
  // Later the pointer serves only to tell whether the variable was set.
  const std::string saved = savedXdg ? savedXdg : "";
  const fs::path home = std::getenv("HOME") ? std::getenv("HOME") : "";

  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(Settings::DefaultDataDir(), fs::path("/srv/data/tallos"));
  // Without HOME there is no fallback path to compare with, so this part is skipped.
  if (!home.empty()) {
    ::setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
    EXPECT_EQ(Settings::DefaultDataDir(), home / ".local/share/tallos");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Settings::DefaultDataDir(), home / ".local/share/tallos");
  }

  // The environment is shared by the whole process, so later tests need it back as it was. A
  // variable that was not set has to be removed, not set to an empty text.
  if (savedXdg) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
