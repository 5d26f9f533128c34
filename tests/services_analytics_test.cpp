// On-device analytics: the events file, its cap, no identifiers in it, the dependency
// check; and the AnalyticsHelper facade on top of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "common/analytics_helper.h"
#include "engine/analytics/analytics.h"
#include "engine/analytics/kept_records.h"
#include "engine/app/play_mode.h"
#include "engine/crash/crash_reporter.h"
#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

namespace fs = std::filesystem;
using engine::Analytics;
using engine::DependencyStatus;

// Returns a path that does not exist yet; the service under test has to create it. The process id
// keeps test programs that run at the same time apart, and removing leftovers gives each test an
// empty start.
fs::path TempDir(const std::string& name) {
  fs::path dir =
      fs::temp_directory_path() / ("tallos_analytics_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

// A missing file gives no lines, and a last line without a newline is still returned.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ServicesAnalyticsTest, EventsAreAppendedAsJsonLinesOnceCollectionIsOn) {
  const fs::path dir = TempDir("lines");
  Analytics analytics(dir);
  // 1.8e9 seconds after the epoch is 2027-01-15T08:00:00Z. A fixed clock lets whole lines be
  // compared as text below.
  analytics.SetClock([] { return 1.8e9; });
  analytics.LogEvent("early", {{"tl", 1}});  // waits: collection is still undecided
  EXPECT_FALSE(fs::exists(analytics.FilePath()));
  analytics.SetUserProperty("allow_personalized_ads", "false");
  // Switching collection on writes the event that was waiting, with the session's start ahead of
  // it. That makes four lines in all: session_start, early, tl_complete and app_open.
  analytics.SetAnalyticsCollectionEnabled(true);
  analytics.LogEvent("tl_complete", {{"tl", 7}, {"label", "seven"}, {"share", 0.5}});
  analytics.LogEvent("app_open");

  const auto lines = Lines(analytics.FilePath());
  ASSERT_EQ(lines.size(), 4u);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test; the rest of the line is left open.
  EXPECT_EQ(lines[0].rfind(R"({"time":"2027-01-15T08:00:00Z","event":"session_start",)", 0), 0u)
      << lines[0];
  EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "early");
  // Compared as text and not as parsed JSON, so the order of the keys and of the parameters counts
  // as well.
  EXPECT_EQ(
      lines[2],
      R"({"time":"2027-01-15T08:00:00Z","event":"tl_complete","parameters":{"tl":7,)"
      R"("label":"seven","share":0.5},"user_properties":{"allow_personalized_ads":"false"}})");
  // An event without parameters still carries the key, with an empty object.
  EXPECT_EQ(nlohmann::json::parse(lines[3])["parameters"], nlohmann::json::object());

  // Switched off, events are dropped and nothing more is written.
  analytics.SetAnalyticsCollectionEnabled(false);
  analytics.LogEvent("late");
  EXPECT_EQ(Lines(analytics.FilePath()).size(), 4u);
  // The recorder keeps the dropped event although the file does not, so tests can tell a dropped
  // event from one that was never logged.
  EXPECT_EQ(engine::EventRecorder::Section("analytics").back()["result"], "dropped");
  fs::remove_all(dir);
}

TEST(ServicesAnalyticsTest, ASessionStartsAgainAfterTheTimeOut) {
  const fs::path dir = TempDir("session");
  Analytics analytics(dir);
  double now = 1.8e9;
  // The clock reads `now` by reference, so adding to it moves time for the service.
  analytics.SetClock([&] { return now; });
  analytics.SetAnalyticsCollectionEnabled(true);
  analytics.SetSessionTimeoutDuration(std::chrono::minutes(30));
  analytics.LogEvent("a");
  // The gap before "b" is 29 minutes, under the 30 minute limit, so it belongs to the same
  // session. The gap before "c" is 31 minutes, so a second session_start is written ahead of it.
  now += 29 * 60;
  analytics.LogEvent("b");
  now += 31 * 60;
  analytics.LogEvent("c");
  std::vector<std::string> events;
  for (const auto& line : Lines(analytics.FilePath())) {
    events.push_back(nlohmann::json::parse(line)["event"]);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"session_start", "a", "b", "session_start", "c"}));
  fs::remove_all(dir);
}

TEST(ServicesAnalyticsTest, TheFileStaysUnderOneMebibyteDroppingTheOldestHalf) {
  const fs::path dir = TempDir("cap");
  Analytics analytics(dir);
  analytics.SetAnalyticsCollectionEnabled(true);
  // The padding alone comes to 1600 * 1500 = 2.4 million bytes, enough to pass the cap more than
  // once.
  const std::string filler(1500, 'x');
  const int total = 1600;  // about 2.5 MiB in all
  for (int i = 0; i < total; ++i) analytics.LogEvent("filler", {{"n", i}, {"pad", filler}});

  const uintmax_t size = fs::file_size(analytics.FilePath());
  EXPECT_LE(size, Analytics::MAX_FILE_BYTES);
  // Dropping the oldest half must still leave about half a file. The 2000 bytes allow for one
  // line, a little over 1500 bytes, lost when the cut falls inside it.
  EXPECT_GT(size, Analytics::MAX_FILE_BYTES / 2 - 2000);
  const auto lines = Lines(analytics.FilePath());
  int previous = -1;
  for (const auto& line : lines) {
    // With exceptions off, a broken line comes back as a discarded value, so the test can print
    // the line that the cut split.
    const auto event = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(event.is_discarded()) << "a broken line: " << line.substr(0, 60);
    // The session_start that opened the file was among the oldest lines and is gone by now, so
    // each remaining line has an "n".
    const int n = event["parameters"]["n"];
    // The first kept line may have any number, so it is only remembered. From there on the numbers
    // must rise by one: 900 must be followed by 901, which shows that lines were dropped at the
    // front and nowhere else.
    if (previous >= 0) {
      EXPECT_EQ(n, previous + 1);
    }
    previous = n;
  }
  EXPECT_EQ(previous, total - 1);  // the newest is kept
  // At more than 1500 bytes a line, fewer than 700 lines fit in one mebibyte, so the oldest one
  // left out of 1600 must be numbered above 900; 600 is a loose bound.
  EXPECT_GT(nlohmann::json::parse(lines.front())["parameters"]["n"].get<int>(), 600);

  // A new service on the same file keeps to the cap too.
  Analytics again(dir);
  again.SetAnalyticsCollectionEnabled(true);
  // The file already holds at least 522288 bytes, and 400 events add more than 600000, which
  // together pass 1048576. A service that counted only its own writes would see no reason to cut
  // and would go over the cap.
  for (int i = 0; i < 400; ++i) again.LogEvent("filler", {{"n", total + i}, {"pad", filler}});
  EXPECT_LE(fs::file_size(again.FilePath()), Analytics::MAX_FILE_BYTES);
  fs::remove_all(dir);
}

TEST(ServicesAnalyticsTest, NoIdentifierIsWritten) {
  const fs::path dir = TempDir("private");
  {
    // The service lives only in this block, so it is destroyed before the file is read back below.
    Analytics analytics(dir);
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.SetUserProperty("allow_personalized_ads", "false");
    engine::ScopedLogCapture log;
    for (const char* name : {"user_id", "device", "Device_Model", "email", "ip_address",
                             "advertising_id", "host_name", "idfa", "mac"}) {
      analytics.SetUserProperty(name, "x");
      analytics.LogEvent(name);
      // The event's own name is allowed here; the parameter's name alone must be enough to refuse
      // the whole event, as the search for "ok_event" below confirms.
      analytics.LogEvent("ok_event", {{name, "x"}});
    }
    // Nine names, each tried as a property, as an event and as a parameter, give one warning a
    // try: 9 * 3 = 27.
    EXPECT_EQ(log->CountLevel(engine::LogLevel::Warning), 27u);
    for (const char* name :
         {"screen_name", "tl", "allow_personalized_ads", "tl_complete", "video_finished"}) {
      // An empty answer means that the name is accepted. These names lie close to refused ones:
      // "screen_name" ends like "host_name", and "video_finished" has the letters "id" inside a
      // word, so a plain search for such parts would refuse too much.
      EXPECT_EQ(Analytics::CheckName(name), "") << name;
    }
    analytics.LogEvent("tl_complete", {{"tl", 3}});
    analytics.LogEvent("screen_view", {{"screen_name", "Title"}});
  }
  // The path is spelled out here, which also fixes where under the data directory the file must
  // lie.
  const std::string text = ReadAll(dir / "analytics" / "events.jsonl");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find("ok_event"), std::string::npos);
  std::vector<std::string> identifiers;
  // The buffer starts as zeros and the call is given one byte less than its size, so the name ends
  // in a zero even when it is cut short.
  char host[256] = {};
  // Names under three characters are skipped here and below, because they could turn up in the
  // text by chance.
  if (gethostname(host, sizeof host - 1) == 0 && std::strlen(host) >= 3)
    identifiers.push_back(host);
  for (const char* variable : {"USER", "LOGNAME", "HOME"}) {
    const char* value = std::getenv(variable);
    if (value && std::strlen(value) >= 3) identifiers.push_back(value);
  }
  std::ifstream machine("/etc/machine-id");
  // Where the system has no such file the read fails, and nothing is added to the list.
  if (std::string id; machine >> id && id.size() >= 8) identifiers.push_back(id);
  identifiers.push_back(std::to_string(::getpid()));
  identifiers.push_back(dir.string());
  for (const auto& id : identifiers) EXPECT_EQ(text.find(id), std::string::npos) << id;
  for (const auto& line : Lines(dir / "analytics" / "events.jsonl")) {
    // The ordered kind keeps the keys as they stand in the file; the plain kind would sort them
    // and hide a change of order.
    const auto event = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (const auto& [key, value] : event.items()) keys.push_back(key);
    // The whole list is compared, so a key added to the events later fails here until someone
    // decides that it may be written.
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "event", "parameters", "user_properties"}));
    // Only allow_personalized_ads was accepted; none of the nine refused properties may show up
    // beside it.
    EXPECT_EQ(event["user_properties"].size(), 1u);
  }
  fs::remove_all(dir);
}

TEST(ServicesAnalyticsTest, TheDependencyCheckAnswersOnTheMainThread) {
  Analytics analytics;
  // The check may still be running on another thread when Deliver is called. Waiting for it keeps
  // the number of answers from depending on timing.
  analytics.SetWaitForChecks(true);
  std::vector<std::pair<DependencyStatus, std::thread::id>> answers;
  // The thread is noted with each answer, so the end of the test can prove that the callback ran
  // on the caller's thread.
  auto record = [&](DependencyStatus s) { answers.emplace_back(s, std::this_thread::get_id()); };
  analytics.CheckAndFixDependenciesAsync(record);
  EXPECT_TRUE(answers.empty());  // never during the call
  analytics.Deliver();
  // Set only after the first answer has been delivered, so the first check reports Available and
  // the second one the failure.
  analytics.SimulateDependencyFailure(DependencyStatus::UnavailableMissing);
  analytics.CheckAndFixDependenciesAsync(record);
  analytics.Deliver();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].first, DependencyStatus::Available);
  EXPECT_EQ(answers[1].first, DependencyStatus::UnavailableMissing);
  for (const auto& a : answers) EXPECT_EQ(a.second, std::this_thread::get_id());
}

// Builds without threads: the check runs during the call, and its answer still waits for
// the next Deliver.
TEST(ServicesAnalyticsTest, InlineChecksAnswerFromTheNextDeliverOnTheMainThread) {
  Analytics analytics;
  analytics.SetRunChecksInline(true);
  std::vector<std::pair<DependencyStatus, std::thread::id>> answers;
  auto record = [&](DependencyStatus s) { answers.emplace_back(s, std::this_thread::get_id()); };
  analytics.SimulateDependencyFailure(DependencyStatus::UnavailablePermission);
  analytics.CheckAndFixDependenciesAsync(record);
  EXPECT_TRUE(answers.empty());
  analytics.Deliver();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].first, DependencyStatus::UnavailablePermission);
  EXPECT_EQ(answers[0].second, std::this_thread::get_id());
  // An answer is handed over once; a second Deliver finds nothing left and must not repeat it.
  analytics.Deliver();
  EXPECT_EQ(answers.size(), 1u);
}

// ---- AnalyticsHelper ----------------------------------------------------------------

class ServicesAnalyticsHelperTest : public ::testing::Test {
 protected:
  // Connects a service owned by the test to the world and to the current run, so that the helper
  // finds this one. The play mode, the crash reporter and the helper keep static state that
  // outlives a test, so it is set to known values before each one.
  ServicesAnalyticsHelperTest() {
    services.Provide(analytics);
    services.MakeRunCurrent();
    world.SetServices(services);
    analytics.SetWaitForChecks(true);
    engine::EventRecorder::Clear();
    QN::AnalyticsHelper::ResetForTests();
    engine::CrashReporter::SetCollectionEnabled(false);
    engine::PlayMode::SetPlaying(true);
  }
  ~ServicesAnalyticsHelperTest() override {
    // Leaves the process as other tests expect it: not playing, and with crash reports off.
    engine::PlayMode::SetPlaying(false);
    engine::CrashReporter::SetCollectionEnabled(false);
  }

  // A scene start with a helper: its first frame, then the check's answer.
  void StartScene() {
    // Each call adds one more helper to the same world, which is how a test imitates a scene that
    // starts again during one run.
    world.CreateObject("Analytics")->AddComponent<QN::AnalyticsHelper>();
    world.Step(1.0f / 60);
    analytics.Deliver();
  }

  // Returns copies of the matching records in the order they were made, refused or queued ones
  // included; callers look at "result" for what became of them.
  std::vector<nlohmann::json> Events(const char* name) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : engine::EventRecorder::Section("analytics")) {
      if (e["event"] == name) out.push_back(e);
    }
    return out;
  }

  // Declared before the services and the world that refer to it, so it is destroyed after them.
  Analytics analytics;
  engine::Services services;
  engine::World world;
};

TEST_F(ServicesAnalyticsHelperTest, ASuccessfulCheckSetsUpInOrderAndOpensOncePerRun) {
  engine::ScopedLogCapture log;
  StartScene();
  EXPECT_EQ(QN::AnalyticsHelper::_dependencyStatus, DependencyStatus::Available);
  EXPECT_TRUE(log->Contains("[AnalyticsHelper] Start"));
  const auto& calls = engine::EventRecorder::Section("analytics_service");
  // The order matters: the check must come first, and collection is switched on before the session
  // and property settings.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0]["call"], "dependency_check");
  EXPECT_EQ(calls[1], nlohmann::json({{"call", "collection"}, {"enabled", true}}));
  // The 30 minute time-out is recorded in seconds, 30 * 60 = 1800.
  EXPECT_EQ(calls[2], nlohmann::json({{"call", "session_timeout"}, {"seconds", 1800}}));
  EXPECT_EQ(calls[3]["name"], "allow_personalized_ads");
  EXPECT_EQ(calls[3]["value"], "false");
  EXPECT_EQ(Events("app_open").size(), 1u);
  EXPECT_TRUE(engine::CrashReporter::IsCollectionEnabled());
  // The opening event reaches the service without passing through the helper's logging form, so
  // the log has no line for it.
  EXPECT_FALSE(log->Contains("LogEvent: eventName=app_open"));

  StartScene();  // the scene starts again in the same run
  EXPECT_EQ(log->Count("[AnalyticsHelper] Start"), 2u);
  // The second start writes its log line again, but app_open belongs to the run and not to the
  // scene, so its count stays at one.
  EXPECT_EQ(Events("app_open").size(), 1u);
}

TEST_F(ServicesAnalyticsHelperTest, AFailedCheckLogsOneErrorAndLeavesEverythingOff) {
  // Must be set before the scene starts, because the helper asks for the check in its first frame.
  analytics.SimulateDependencyFailure(DependencyStatus::UnavailablePermission);
  engine::ScopedLogCapture log;
  StartScene();
  EXPECT_EQ(QN::AnalyticsHelper::_dependencyStatus, DependencyStatus::UnavailablePermission);
  EXPECT_EQ(log->CountLevel(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log->Contains("UnavailablePermission"));
  EXPECT_TRUE(Events("app_open").empty());
  // The one record is the dependency check itself; collection, the time-out and the user property
  // were not touched.
  EXPECT_EQ(engine::EventRecorder::Section("analytics_service").size(), 1u);
  EXPECT_FALSE(engine::CrashReporter::IsCollectionEnabled());
  // Events are still handed over; the undecided service keeps them in memory.
  QN::AnalyticsHelper::LogEvent("tl_complete", "tl", 2);
  EXPECT_EQ(Events("tl_complete").at(0)["result"], "queued");
}

TEST_F(ServicesAnalyticsHelperTest, OutsidePlayTheHelperOnlyLogsItsStart) {
  engine::PlayMode::SetPlaying(false);
  engine::ScopedLogCapture log;
  StartScene();
  EXPECT_TRUE(log->Contains("[AnalyticsHelper] Start"));
  EXPECT_TRUE(engine::EventRecorder::Section("analytics_service").empty());
  // No check was asked for, so the status is still the one that stands before an answer.
  EXPECT_EQ(QN::AnalyticsHelper::_dependencyStatus, DependencyStatus::UnavailableOther);
}

TEST_F(ServicesAnalyticsHelperTest, EachLoggingFormWritesItsLineAndSendsItsEvent) {
  engine::ScopedLogCapture log;
  QN::AnalyticsHelper::LogEvent("tl_complete", "tl", 7);
  // An empty screen name is sent as it is, not skipped.
  QN::AnalyticsHelper::LogScreen("");
  QN::AnalyticsHelper::LogEvent("plain");
  QN::AnalyticsHelper::LogEvent("labelled", "panel", "links");
  QN::AnalyticsHelper::LogEvent("many", {{"a", 1}, {"b", "two"}, {"c", 3.5}});
  std::vector<std::string> lines;
  for (const auto& line : log->Lines()) lines.push_back(line.text);
  // The whole log is compared, so an extra line from any of the five calls fails as well as a
  // changed one.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "[AnalyticsHelper] LogEvent: eventName=tl_complete, parameterLabel=tl, "
                "parameterValue=7",
                "[AnalyticsHelper] LogScreen: ", "[AnalyticsHelper] LogEvent: eventName=plain",
                "[AnalyticsHelper] LogEvent: eventName=labelled, parameterLabel=panel, "
                "parameterValue=links",
                "[AnalyticsHelper] LogEvent: eventName=many, eventParametersCount=3"}));
  const auto& events = engine::EventRecorder::Section("analytics");
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0]["parameters"], nlohmann::json({{"tl", 7}}));
  // The JSON library treats 7 and 7.0 as equal, so the comparison above would not notice an
  // integer turned into a floating-point number.
  EXPECT_TRUE(events[0]["parameters"]["tl"].is_number_integer());
  EXPECT_EQ(events[1]["event"], "screen_view");
  EXPECT_EQ(events[1]["parameters"], nlohmann::json({{"screen_name", ""}}));
  EXPECT_EQ(events[3]["parameters"], nlohmann::json({{"panel", "links"}}));
  EXPECT_EQ(events[4]["parameters"].size(), 3u);
}

// Reading the kept records back: a FIFO in the file's place answers at once instead of
// blocking, a missing file holds no records, and lines that are not records (broken,
// over-long, without an event) are counted apart while the rest keep their order.
TEST(ServicesKeptRecordsTest, ReadsWhatIsKeptAndNeverBlocks) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tallos_kept_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(engine::KeptRecords::Read(dir / "missing.jsonl", 5).Count, 0u);
  // A missing file is an ordinary state before the first event, so it reports no problem, unlike
  // the FIFO below.
  EXPECT_EQ(engine::KeptRecords::Read(dir / "missing.jsonl", 5).Problem, "");

  // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does so
  // here, so a reader that did not look at the file's kind first would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo.jsonl").c_str(), 0600), 0);
  const engine::KeptRecords fifo = engine::KeptRecords::Read(dir / "fifo.jsonl", 5);
  EXPECT_EQ(fifo.Count, 0u);
  EXPECT_EQ(fifo.Problem, "not a regular file");

  {
    // The stream is closed at the end of this block, which puts all of its text in the file before
    // it is read.
    std::ofstream out(dir / "events.jsonl");
    for (int i = 1; i <= 6; ++i) {
      out << R"({"time":"2026-12-0)" << i
          << R"(T10:00:00Z","event":"tl_complete","parameters":{"tl":)" << i << "}}\n";
      // Ten bytes over the limit. The reader must skip the rest of this line too, or its tail
      // would be counted as another bad line.
      if (i == 2) out << std::string(engine::KeptRecords::MAX_LINE_BYTES + 10, 'x') << "\n";
      // Two bad lines of different kinds: the first is valid JSON without an event, the second is
      // not JSON at all.
      if (i == 3) out << "{\"time\":\"2026-12-03T11:00:00Z\"}\n{broken\n";
    }
    out << R"({"time":"2026-12-07T10:00:00Z","event":"app_open"})";  // no final newline
  }
  const engine::KeptRecords kept = engine::KeptRecords::Read(dir / "events.jsonl", 3);
  // Six tl_complete records and the final app_open make seven; the over-long line and the two bad
  // ones make the three unreadable.
  EXPECT_EQ(kept.Count, 7u);
  EXPECT_EQ(kept.Unreadable, 3u);
  // The first time comes from all the records, although only the newest three are kept in the
  // list.
  EXPECT_EQ(kept.FirstTime, "2026-12-01T10:00:00Z");
  EXPECT_EQ(kept.LastTime, "2026-12-07T10:00:00Z");
  ASSERT_EQ(kept.Newest.size(), 3u);
  // The list runs from older to newer, so the last three of seven are tl=5, tl=6 and app_open.
  EXPECT_EQ(kept.Newest[0].Parameters, "tl=5");
  EXPECT_EQ(kept.Newest[2].Event, "app_open");
  EXPECT_EQ(kept.Newest[2].Parameters, "");
  EXPECT_EQ(engine::KeptRecords::ShortTime(kept.LastTime), "2026-12-07 10:00");
  // Text that does not have the form of a time comes back unchanged instead of being cut.
  EXPECT_EQ(engine::KeptRecords::ShortTime("yesterday"), "yesterday");
  fs::remove_all(dir);
}

}  // namespace
