#pragma once
// The data folder is where the game keeps what it learns on the device (progress and
// settings, analytics, crash reports). When one of them cannot be written (read-only,
// full, missing and impossible to make, a folder where a file should be), the game plays
// on with it kept in memory for the run, and says so once for each kind: the first
// failed write of a kind logs one error line naming what cannot be kept, later ones of
// that kind stay quiet, so a child's long session does not fill the log, yet a later
// failure of another kind is still heard.
//
// Every file of the folder is opened through OpenFile, which never blocks: a pipe, a
// device or a socket standing where a file should be is refused, not waited on.
//
// Thread-safe: a worker's check may report too. OpenFile is safe in a signal handler.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/resources.h"

namespace engine {

// What the data folder keeps, each reported on its own.
enum class DataKind { Progress, Analytics, CrashReports };

class DataFolder {
 public:
  // Logs, once per run and kind, "[DataFolder] Write: <what> cannot be kept on this
  // device; ..." naming what failed. `what` is the file or folder, `detail` the failure.
  static void ReportUnwritable(DataKind kind, std::string_view what, std::string_view detail);
  // True once a failure of any kind was reported in this run.
  static bool Reported();
  static bool Reported(DataKind kind);
  // The start of a run (a data folder opened for settings): the next failures are reported.
  static void ResetReport();
  // Writing of that kind works again: its next failure is reported anew.
  static void ResetReport(DataKind kind);

  // open(2) for a file of the data folder that cannot block: the file is opened with
  // O_NONBLOCK (a pipe without a writer or reader answers at once), checked to be a
  // regular file, then set blocking again for ordinary reads and writes. Returns the
  // descriptor, or -1 with errno set (EISDIR for a folder, ENXIO for anything else that
  // is not a regular file). O_CLOEXEC and O_NOCTTY are always added.
  static int OpenFile(const char* path, int flags, mode_t mode = 0644);
  // Reads a regular file of at most maxBytes through OpenFile.
  static TextFile ReadFile(const std::filesystem::path& path, size_t maxBytes);
  // The last maxBytes (or fewer) of a regular file, through OpenFile: a huge file costs
  // only its tail.
  static TextFile ReadTail(const std::filesystem::path& path, size_t maxBytes);

  // Tests: the data folder's writes fail with this errno (e.g. ENOSPC) from now on; 0
  // writes for real again.
  static void SimulateWriteFailure(int error);
  // The errno writes must fail with, 0 when none is simulated.
  static int SimulatedWriteFailure();
};

}  // namespace engine
