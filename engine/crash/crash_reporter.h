#pragma once
// Crash reports, kept on the device: with collection on, a fatal signal (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a small text report into
// <data folder>/crash_reports/crash-<seconds>-<pid>.txt: the signal, the time (UTC), the
// game's version, the program's build id, a backtrace and the last log lines. The handler uses only
// what is safe in a signal handler (open, write, close, clock_gettime, backtrace on a warmed-up
// unwinder, on its own stack so a stack overflow is caught too), then lets the signal
// end the process as it would have.
//
// With collection off (the default) the handler writes nothing. The next start logs
// that a report is waiting; the ten newest reports are kept. Nothing is sent anywhere.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace engine {

class CrashReporter {
 public:
  static constexpr size_t MAX_REPORTS = 10;
  static constexpr size_t LOG_LINES = 16;
  static constexpr size_t LOG_LINE_LENGTH = 240;

  // Installs the handlers and starts keeping the last log lines. Logs one line per
  // start when reports from earlier runs are waiting. Calling it again moves the
  // folder and version.
  static void Install(const std::filesystem::path& dataDir, std::string_view version);
  // Puts the previous handlers back and stops keeping log lines.
  static void Uninstall();

  static void SetCollectionEnabled(bool enabled);
  static bool IsCollectionEnabled();

  // The program's GNU build id in hex, as the reports carry it (empty before Install or
  // when the program has none).
  static std::string_view BuildId();
  // The folder of the reports (empty before Install).
  static std::filesystem::path ReportFolder();
  // Reports in the folder, oldest first.
  static std::vector<std::filesystem::path> WaitingReports();
};

// Keeps the last log lines in fixed memory for the report (installed by Install).
class RecentLogSink : public LogSink {
 public:
  void Write(const LogLine& line) override;
};

}  // namespace engine
