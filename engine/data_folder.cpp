/*
 * Holds two process-wide atomics: a flag that lets just the first failure since the last reset
 * reach the log, and an error number that is stored and handed back unchanged.
 */
#include "engine/data_folder.h"

#include <atomic>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {
std::atomic<bool> REPORTED{false};
std::atomic<int> SIMULATED_FAILURE{0};
}  // namespace

void DataFolder::ReportUnwritable(std::string_view what, std::string_view detail) {
  // exchange sets the flag and returns its old value in one step, so two threads failing together
  // still log once.
  if (REPORTED.exchange(true)) return;
  Log::Error(
      "[DataFolder] Write: progress cannot be kept on this device; the game plays on and "
      "keeps it for this run only. Detail=" +
      std::string(what) + ": " + std::string(detail));
}

bool DataFolder::Reported() {
  return REPORTED.load();
}

void DataFolder::ResetReport() {
  REPORTED.store(false);
}

void DataFolder::SimulateWriteFailure(int error) {
  SIMULATED_FAILURE.store(error);
}

int DataFolder::SimulatedWriteFailure() {
  return SIMULATED_FAILURE.load();
}

}  // namespace engine
