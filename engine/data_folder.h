#pragma once
// The data folder is where the game keeps what it learns on the device (settings,
// analytics, crash reports). When it cannot be written (read-only, full, missing and
// impossible to make), the game plays on with everything kept in memory for the run,
// and says so once: the first failed write of any of them logs one error line, the
// others stay quiet, so a child's long session does not fill the log.
//
// Thread-safe: a worker's check may report too.

#include <string_view>

namespace engine {

class DataFolder {
 public:
  // Logs, once per run, "[DataFolder] Write: progress cannot be kept on this device; ..."
  // naming what failed. `what` is the file or folder, `detail` the failure.
  static void ReportUnwritable(std::string_view what, std::string_view detail);
  // True once a failure was reported in this run.
  static bool Reported();
  // The start of a run (a data folder opened for settings): the next failure is reported.
  static void ResetReport();

  // Tests: the data folder's writes fail with this errno (e.g. ENOSPC) from now on; 0
  // writes for real again.
  static void SimulateWriteFailure(int error);
  // The errno writes must fail with, 0 when none is simulated.
  static int SimulatedWriteFailure();
};

}  // namespace engine
