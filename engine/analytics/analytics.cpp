/*
 * Validates usage events and appends them to a local file as JSON lines, and answers checks on
 * whether that file can be written. LogEvent refuses bad names, then the collection state decides
 * whether an event is dropped, queued or passed to Write, which puts a session start in front when
 * one is due and leaves the size limit to Append. Checks run on a worker or inline and leave their
 * answers in a state guarded by a mutex; Deliver collects them on the main thread and runs the
 * callbacks.
 */
#include "engine/analytics/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "engine/data_folder.h"
#include "engine/event_recorder.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Appends the line whole or not at all: a write cut short (a full disk) is taken back,
// so the file never ends in half a line. Empty on success, else what failed.
std::string AppendWhole(const fs::path& path, std::string_view line) {
  // Takes the error number as an argument, so it is read before the string work here can change
  // errno.
  const auto failed = [&](std::string_view step, int error) {
    return std::string(step) + " " + path.string() + ": " + std::strerror(error);
  };
  const int fd = DataFolder::OpenFile(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return failed("open", errno);
  struct stat before {};
  ::fstat(fd, &before);
  std::string failure;
  if (int simulated = DataFolder::SimulatedWriteFailure()) failure = failed("write", simulated);
  // One write may take just part of the line: if 60 of 100 bytes go out, the next pass sends the
  // other 40. An interrupted call is repeated with nothing lost.
  while (failure.empty() && !line.empty()) {
    const ssize_t written = ::write(fd, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      failure = failed("write", errno);
    } else {
      line.remove_prefix(static_cast<size_t>(written));
    }
  }
  if (!failure.empty() && ::ftruncate(fd, before.st_size) != 0) failure += " (not taken back)";
  // A close error is reported only when nothing failed earlier, so the first cause is the one the
  // caller sees.
  if (::close(fd) != 0 && failure.empty()) failure = failed("close", errno);
  return failure;
}

constexpr auto WAIT_FOR_CHECKS_LIMIT = std::chrono::seconds(5);
// How long the end of a run waits for a check still running before leaving it behind.
constexpr auto EXIT_WAIT_LIMIT = std::chrono::seconds(2);

// Name parts that would make an event carry who or what is playing.
constexpr std::array<std::string_view, 22> IDENTIFYING_WORDS = {
    "id",       "uid",   "uuid",  "guid",   "user",    "username",    "device", "host",
    "hostname", "email", "mail",  "ip",     "address", "advertising", "idfa",   "idfv",
    "gaid",     "adid",  "phone", "serial", "mac",     "imei"};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Fractions of a second are cut off: 0.9 gives "1970-01-01T00:00:00Z".
std::string UtcTime(double secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

double SystemSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The ordered type keeps the caller's order. A repeated name keeps its first position and takes
// the last value.
nlohmann::ordered_json ParametersJson(const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& p : parameters) {
    std::visit([&](const auto& v) { out[p.Name] = v; }, p.Val);
  }
  return out;
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "UnavailableOther";
}

// The constructing thread counts as the main thread from here on; Deliver returns at once on
// another one.
Analytics::Analytics() : wallClock(SystemSeconds), mainThread(std::this_thread::get_id()) {}

Analytics::Analytics(fs::path dataDir) : Analytics() {
  if (dataDir.empty()) return;
  filePath = dataDir / "analytics" / "events.jsonl";
  std::error_code ec;
  const uintmax_t size = fs::file_size(filePath, ec);
  // A file whose size cannot be read counts as empty. From here the size is tracked in memory, so
  // an append need not ask the disk for it.
  fileSize = ec ? 0 : size;
  RemoveTempLeftovers(filePath);
}

Analytics::~Analytics() {
  // A check is a few file calls that cannot block, yet the end of a run never waits on
  // one without a bound: one still running is left to finish on its own (it touches
  // only what it shares with this service, kept alive by it).
  bool idle;
  {
    std::unique_lock lock(checks->mutex);
    idle =
        checks->finished.wait_for(lock, EXIT_WAIT_LIMIT, [this] { return checks->running == 0; });
  }
  // Destroying a thread that is neither joined nor detached would terminate the program.
  for (auto& t : workers) {
    if (idle) {
      t.join();
    } else {
      t.detach();
    }
  }
  if (!idle) Log::Warning("[Analytics] A dependency check is still running at exit; left behind");
}

std::string Analytics::CheckName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > 40) return "the name is longer than 40 characters";
  if (!std::isalpha(static_cast<unsigned char>(name.front()))) {
    return "the name does not start with a letter";
  }
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      return "the name holds characters other than letters, digits and '_'";
    }
  }
  // Whole parts between underscores are compared, in lower case: "Video_ID" is refused for its
  // part "id", while "video" passes although it contains those letters.
  std::stringstream parts(Lower(name));
  std::string part;
  while (std::getline(parts, part, '_')) {
    for (std::string_view word : IDENTIFYING_WORDS) {
      if (part == word) return "the name would carry an identifier ('" + part + "')";
    }
  }
  return {};
}

DependencyStatus Analytics::RunCheck(const fs::path& file, DependencyStatus simulated) {
  // A simulated failure wins over the real check, and a service without a file has nothing to
  // test.
  if (simulated != DependencyStatus::Available) return simulated;
  if (file.empty()) return DependencyStatus::Available;
  std::error_code ec;
  // The error is not looked at here: if the folder is missing, opening the file fails and gives
  // the answer.
  fs::create_directories(file.parent_path(), ec);
  // Never blocks: a pipe or device in the file's place is refused, not waited on.
  const int fd = DataFolder::OpenFile(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return DependencyStatus::UnavailablePermission;
  ::close(fd);
  return DependencyStatus::Available;
}

void Analytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // The callback is stored under a fresh id before the check starts, so Deliver can match the
  // answer to it. Workers see just the id and never touch the map.
  const uint64_t id = nextCheck++;
  callbacks[id] = std::move(done);
  if (runChecksInline) {
    const DependencyStatus status = RunCheck(filePath, simulated);
    std::lock_guard lock(checks->mutex);
    checks->answers.push_back({id, status});
    return;
  }
  {
    std::lock_guard lock(checks->mutex);
    // Counted before the thread starts; otherwise Deliver could see no running check and block in
    // join on one that has barely begun.
    ++checks->running;
  }
  // Captures the shared state and copies of the path and status, but not this, so a worker left
  // behind at exit still has valid data.
  workers.emplace_back([shared = checks, id, file = filePath, status = simulated] {
    const DependencyStatus answer = RunCheck(file, status);
    // The answer and the lower count change under one lock, so whoever sees zero running also
    // finds the answers.
    std::lock_guard lock(shared->mutex);
    shared->answers.push_back({id, answer});
    --shared->running;
    shared->finished.notify_all();
  });
}

void Analytics::Deliver() {
  if (std::this_thread::get_id() != mainThread) return;
  std::vector<Check> ready;
  bool idle = false;
  {
    std::unique_lock lock(checks->mutex);
    auto none = [this] { return checks->running == 0; };
    if (waitForChecks && !waitSuspended &&
        !checks->finished.wait_for(lock, WAIT_FOR_CHECKS_LIMIT, none)) {
      waitSuspended = true;  // a stuck check must not stall every frame
    }
    if (waitSuspended && none()) waitSuspended = false;
    // Takes the finished answers in one step, so the callbacks below run without the lock. A
    // callback that asks for an inline check takes the same mutex and would otherwise deadlock.
    ready.swap(checks->answers);
    idle = checks->running == 0;
  }
  // With none running, the workers are past their last locked step and join returns promptly.
  // Clearing the list stops finished threads from piling up.
  if (idle && !workers.empty()) {
    for (auto& t : workers) t.join();
    workers.clear();
  }
  for (const Check& check : ready) {
    auto it = callbacks.find(check.id);
    if (it == callbacks.end()) continue;
    // Moved out and erased before the call, because the callback may ask for another check and so
    // change the map.
    auto done = std::move(it->second);
    callbacks.erase(it);
    if (check.status == DependencyStatus::UnavailablePermission && !filePath.empty()) {
      DataFolder::ReportUnwritable(DataKind::Analytics, filePath.string(),
                                   "cannot be written (or is not a regular file)");
    }
    EventRecorder::Record("analytics_service",
                          {{"call", "dependency_check"},
                           {"status", std::string(DependencyStatusName(check.status))}});
    if (done) done(check.status);
  }
}

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
  EventRecorder::Record("analytics_service", {{"call", "collection"}, {"enabled", enabled}});
  collection = enabled ? Collection::Enabled : Collection::Disabled;
  std::deque<nlohmann::ordered_json> waiting;
  // Either decision empties the queue. Events written from it keep the time and user properties
  // they had when they were logged.
  waiting.swap(queued);
  if (enabled) {
    for (auto& event : waiting) Write(event);
  }
}

void Analytics::SetSessionTimeoutDuration(std::chrono::seconds timeout) {
  EventRecorder::Record("analytics_service",
                        {{"call", "session_timeout"}, {"seconds", timeout.count()}});
  sessionTimeout = timeout;
}

void Analytics::SetUserProperty(std::string_view name, std::string_view value) {
  const std::string problem = CheckName(name);
  if (!problem.empty()) {
    Log::Warning("[Analytics] SetUserProperty: refused the property: " + problem +
                 ". Detail=" + std::string(name));
    return;
  }
  EventRecorder::Record(
      "analytics_service",
      {{"call", "user_property"}, {"name", std::string(name)}, {"value", std::string(value)}});
  userProperties[std::string(name)] = std::string(value);
}

nlohmann::ordered_json Analytics::MakeEvent(std::string_view name,
                                            nlohmann::ordered_json parameters, double now) const {
  nlohmann::ordered_json properties = nlohmann::ordered_json::object();
  for (const auto& [key, value] : userProperties) properties[key] = value;
  // The library builds an object from this list because each entry is a pair that starts with a
  // string. User properties are copied in, so changing one later does not alter an event already
  // queued.
  return {{"time", UtcTime(now)},
          {"event", std::string(name)},
          {"parameters", std::move(parameters)},
          {"user_properties", std::move(properties)}};
}

void Analytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::ordered_json params = ParametersJson(parameters);
  // The round trip through text turns the ordered JSON into the plain type used by the recorder.
  // It has to come before params is moved into the event.
  nlohmann::json record{{"event", std::string(name)},
                        {"parameters", nlohmann::json::parse(params.dump())}};
  std::string problem = CheckName(name);
  for (const auto& p : parameters) {
    // The first problem found is the one reported, with the event's own name checked before its
    // parameters.
    if (!problem.empty()) break;
    if (std::string why = CheckName(p.Name); !why.empty())
      problem = "parameter " + p.Name + ": " + why;
  }
  if (!problem.empty()) {
    Log::Warning("[Analytics] LogEvent: refused the event: " + problem +
                 ". Detail=" + std::string(name));
    record["result"] = "refused";
    EventRecorder::Record("analytics", std::move(record));
    return;
  }
  nlohmann::ordered_json event = MakeEvent(name, std::move(params), wallClock());
  switch (collection) {
    case Collection::Disabled:
      record["result"] = "dropped";
      break;
    case Collection::Undecided:
      // The oldest event makes room: with 200 waiting, the next one pushes out the first.
      if (queued.size() >= MAX_QUEUED_EVENTS) queued.pop_front();
      queued.push_back(std::move(event));
      record["result"] = "queued";
      break;
    case Collection::Enabled:
      Write(event);
      record["result"] = "written";
      break;
  }
  EventRecorder::Record("analytics", std::move(record));
}

void Analytics::Write(const nlohmann::ordered_json& event) {
  const double now = wallClock();
  // A negative last time means nothing has been written in this run. With the default of 1800
  // seconds, a pause of exactly 1800 continues the session and 1801 starts a new one.
  const bool newSession =
      lastEventTime < 0 || now - lastEventTime > static_cast<double>(sessionTimeout.count());
  // Updated on every write, so the time-out measures the pause between events and not the length
  // of the session.
  lastEventTime = now;
  // An event that is itself a session start gets no second one in front.
  if (newSession && event["event"] != EVENT_SESSION_START) {
    Append(MakeEvent(EVENT_SESSION_START, nlohmann::ordered_json::object(), now).dump() + "\n");
  }
  Append(event.dump() + "\n");
}

void Analytics::Append(const std::string& line) {
  if (filePath.empty()) return;
  std::error_code ec;
  fs::create_directories(filePath.parent_path(), ec);
  // For example, 1,048,500 bytes plus a line of 100 passes the limit of 1,048,576, so the file is
  // rewritten from its newer half.
  if (fileSize + line.size() > MAX_FILE_BYTES) {
    // Keep the newer half (whole lines), then add the line. Only that half is read, so
    // a file grown far past the limit (by another program) costs no more than one that
    // just reached it.
    TextFile tail = DataFolder::ReadTail(filePath, MAX_FILE_BYTES / 2);
    std::string kept;
    if (tail.text) {
      kept = std::move(*tail.text);
      // A tail that starts inside a line: that line's end goes too; and so does a last
      // line cut short (the file was damaged elsewhere), which the new one would join.
      if (fileSize > kept.size()) {
        // Drops everything up to and including the first newline; a tail without one holds no
        // whole line and goes entirely.
        const size_t cut = kept.find('\n');
        kept.erase(0, cut == std::string::npos ? kept.size() : cut + 1);
      }
      const size_t lastEnd = kept.rfind('\n');
      kept.erase(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    } else if (tail.fault != ReadFault::Missing) {
      // Stops before the rewrite could replace content that could not be read. A missing file is
      // no fault here: it starts again with the new line alone.
      DataFolder::ReportUnwritable(DataKind::Analytics, filePath.string(), tail.detail);
      return;
    }
    kept += line;
    // If the kept half and the line together still pass the limit, the older lines give way to the
    // new one.
    if (kept.size() > MAX_FILE_BYTES) kept = line.size() <= MAX_FILE_BYTES ? line : std::string();
    const std::string failed = WriteFileAtomically(filePath, kept);
    if (!failed.empty()) {
      DataFolder::ReportUnwritable(DataKind::Analytics, filePath.string(), failed);
      return;
    }
    // Changed only after the rewrite succeeded, so a failed one leaves the count as it was.
    fileSize = kept.size();
    return;
  }
  // After a last line cut short, the new one starts a line of its own.
  if (!lastLineChecked) {
    // One look per run is enough, since the appends here end their lines with a newline.
    lastLineChecked = true;
    const TextFile end = fileSize > 0 ? DataFolder::ReadTail(filePath, 1) : TextFile{};
    if (end.text && *end.text != "\n") {
      // The newline and the line go out in one append, so a failed write takes both back together.
      const std::string whole = "\n" + line;
      if (AppendWhole(filePath, whole).empty()) {
        fileSize += whole.size();
        return;
      }
    }
  }
  if (const std::string failed = AppendWhole(filePath, line); !failed.empty()) {
    DataFolder::ReportUnwritable(DataKind::Analytics, filePath.string(), failed);
    return;
  }
  fileSize += line.size();
}

}  // namespace engine
