#pragma once
// Anonymous usage events, kept on the device only: nothing is ever sent anywhere.
//
// Events are appended as JSON lines to <data folder>/analytics/events.jsonl:
//   {"time":"2026-12-23T12:00:00Z","event":"tl_complete","parameters":{"tl":7},
//    "user_properties":{"allow_personalized_ads":"false"}}
// Past 1 MiB the oldest half of the file is dropped (whole lines; only the newer half is
// read), so the file stays small however long the game is played. Every file call goes
// through DataFolder::OpenFile, so a pipe or device in the file's place never blocks.
//
// Nothing that identifies the child, the device or the user is collected or written:
// no device, user or advertising id, no user or host name, no address. The service adds
// none of its own, and event, parameter and property names that would carry one
// ("user_id", "device", "email", "ip", ...) are refused with a warning.
//
// Collection starts undecided: events wait in memory (at most 200) until collection is
// switched on (then they are written) or off (then they are dropped). After a pause
// longer than the session time-out (30 minutes unless set) a "session_start" event is
// written before the next one.
//
// The dependency check runs on a worker thread (it makes sure the data folder can be
// written) and its answer is delivered on the main thread by Deliver(), which the
// runner calls once per frame. SimulateDependencyFailure makes the next checks answer
// with that status (tests and automation).
//
// Every event handed to the service is recorded in the "analytics" section of the
// event recorder: {"event", "parameters", "result": "written" | "queued" | "dropped" |
// "refused"}; configuration calls in "analytics_service". All calls but the check's
// work come from the main thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/build_features.h"

namespace engine {

enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdaterequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};
std::string_view DependencyStatusName(DependencyStatus status);

struct AnalyticsParameter {
  using Value = std::variant<int64_t, double, std::string>;

  AnalyticsParameter(std::string name, std::string value)
      : Name(std::move(name)), Val(std::move(value)) {}
  AnalyticsParameter(std::string name, const char* value)
      : Name(std::move(name)), Val(std::string(value)) {}
  AnalyticsParameter(std::string name, int value) : Name(std::move(name)), Val(int64_t{value}) {}
  AnalyticsParameter(std::string name, int64_t value) : Name(std::move(name)), Val(value) {}
  AnalyticsParameter(std::string name, double value) : Name(std::move(name)), Val(value) {}

  std::string Name;
  Value Val;
};

class Analytics {
 public:
  static constexpr size_t MAX_FILE_BYTES = 1024 * 1024;
  static constexpr size_t MAX_QUEUED_EVENTS = 200;
  static constexpr const char* EVENT_APP_OPEN = "app_open";
  static constexpr const char* EVENT_SCREEN_VIEW = "screen_view";
  static constexpr const char* EVENT_SESSION_START = "session_start";
  static constexpr const char* PARAMETER_SCREEN_NAME = "screen_name";

  // Keeps nothing on disk (events are recorded only).
  Analytics();
  // Writes to <dataDir>/analytics/events.jsonl.
  explicit Analytics(std::filesystem::path dataDir);
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  // Starts the check; `done` runs on the main thread with its answer (from Deliver).
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  // Main thread, once per frame: runs the callbacks of finished checks.
  void Deliver();
  // Headless runs: Deliver first waits (up to 5 s) for running checks, so an answer
  // always arrives on the frame after the check was asked for.
  void SetWaitForChecks(bool wait) { waitForChecks = wait; }
  // Checks run at once on the calling thread instead of on a worker (the default in builds
  // without threads); the answer still comes from the next Deliver.
  void SetRunChecksInline(bool value) { runChecksInline = value; }
  // Later checks answer `status` (Available: check for real again).
  void SimulateDependencyFailure(DependencyStatus status) { simulated = status; }

  void SetAnalyticsCollectionEnabled(bool enabled);
  void SetSessionTimeoutDuration(std::chrono::seconds timeout);
  void SetUserProperty(std::string_view name, std::string_view value);
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters = {});

  // Tests: the wall clock, in seconds since 1970 (default: the system clock).
  void SetClock(std::function<double()> clock) { wallClock = std::move(clock); }
  // The events file, empty for a memory-only service.
  const std::filesystem::path& FilePath() const { return filePath; }
  std::chrono::seconds SessionTimeout() const { return sessionTimeout; }

  // Why the name cannot be used for an event, parameter or property (empty if it can).
  static std::string CheckName(std::string_view name);

 private:
  enum class Collection { Undecided, Enabled, Disabled };
  struct Check {
    uint64_t id;
    DependencyStatus status;
  };

  // Shared by the service and its check workers, which may outlive it at exit.
  struct CheckState {
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Check> answers;
    size_t running = 0;
  };

  static DependencyStatus RunCheck(const std::filesystem::path& file, DependencyStatus simulated);
  void Write(const nlohmann::ordered_json& event);
  void Append(const std::string& line);
  nlohmann::ordered_json MakeEvent(std::string_view name, nlohmann::ordered_json parameters,
                                   double now) const;

  std::filesystem::path filePath;
  Collection collection = Collection::Undecided;
  std::chrono::seconds sessionTimeout{30 * 60};
  double lastEventTime = -1.0;
  std::map<std::string, std::string, std::less<>> userProperties;
  std::deque<nlohmann::ordered_json> queued;
  uintmax_t fileSize = 0;
  bool lastLineChecked = false;  // whether the file's last line was found whole
  std::function<double()> wallClock;
  DependencyStatus simulated = DependencyStatus::Available;
  bool waitForChecks = false;
  bool runChecksInline = !THREADS_AVAILABLE;
  bool waitSuspended = false;  // a check outran the wait; until all are done

  // Dependency checks.
  std::shared_ptr<CheckState> checks = std::make_shared<CheckState>();
  std::map<uint64_t, std::function<void(DependencyStatus)>> callbacks;  // main thread
  std::vector<std::thread> workers;
  uint64_t nextCheck = 1;
  std::thread::id mainThread;
};

}  // namespace engine
