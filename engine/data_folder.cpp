/*
 * Opens and reads the data folder's files and keeps the process-wide flags that limit failure
 * logging. Both readers go through one helper, which opens with OpenFile, measures the open
 * descriptor, seeks if only the tail is wanted, and hands the descriptor on for reading. Failures
 * come back as a TextFile carrying a fault and a detail text. The report flags and the simulated
 * errno are atomics, so threads share them without a lock.
 */
#include "engine/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {

// Must equal the number of DataKind enumerators, whose values index REPORTED directly with no
// bounds check.
constexpr int KIND_COUNT = 3;
std::atomic<bool> REPORTED[KIND_COUNT] = {false, false, false};
std::atomic<int> SIMULATED_FAILURE{0};

// What the line says cannot be kept, and what the game does instead.
const char* KindText(DataKind kind) {
  switch (kind) {
    case DataKind::Progress:
      return "progress cannot be kept on this device; the game plays on and keeps it for this "
             "run only";
    case DataKind::Analytics:
      return "analytics events cannot be kept on this device; the game plays on and keeps "
             "them for this run only";
    case DataKind::CrashReports:
      return "crash reports cannot be kept on this device; the game plays on, and a crash in "
             "this run leaves no report";
  }
  return "data cannot be kept on this device";
}

TextFile Fault(ReadFault fault, std::string detail) {
  TextFile result;
  result.fault = fault;
  result.detail = std::move(detail);
  return result;
}

std::string TooLargeText(size_t maxBytes) {
  return "larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

void DataFolder::ReportUnwritable(DataKind kind, std::string_view what, std::string_view detail) {
  // The exchange sets the flag and returns its old value in one step, so when two threads fail at
  // once only one of them logs.
  if (REPORTED[static_cast<int>(kind)].exchange(true)) return;
  Log::Error(std::string("[DataFolder] Write: ") + KindText(kind) +
             ". Detail=" + std::string(what) + ": " + std::string(detail));
}

bool DataFolder::Reported() {
  return std::any_of(std::begin(REPORTED), std::end(REPORTED),
                     [](const std::atomic<bool>& reported) { return reported.load(); });
}

bool DataFolder::Reported(DataKind kind) {
  return REPORTED[static_cast<int>(kind)].load();
}

void DataFolder::ResetReport() {
  for (auto& reported : REPORTED) reported.store(false);
}

void DataFolder::ResetReport(DataKind kind) {
  REPORTED[static_cast<int>(kind)].store(false);
}

int DataFolder::OpenFile(const char* path, int flags, mode_t mode) {
  // Only calls that are safe in a signal handler: the crash reporter opens its report here.
  const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return -1;
  // Checks the descriptor, not the path, so the answer is about the file actually opened even if
  // the path is replaced meanwhile.
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error = ENXIO;
  } else if ((flags & O_NONBLOCK) == 0) {
    // Blocking mode comes back only if the caller did not ask for O_NONBLOCK; the other status
    // flags, such as O_APPEND, are kept.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error == 0) return fd;
  ::close(fd);
  // close may change errno, so the saved cause is put back last.
  errno = error;
  return -1;
}

namespace {

// The whole file, which must hold at most maxBytes, or only its newest maxBytes.
TextFile ReadDataFile(const std::filesystem::path& path, size_t maxBytes, bool tailOnly) {
  const int fd = DataFolder::OpenFile(path.c_str(), O_RDONLY);
  if (fd < 0) return OpenFault(errno);
  FdCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return Fault(ReadFault::Unreadable, std::string("cannot read it: ") + std::strerror(errno));
  }
  const auto size = static_cast<unsigned long long>(info.st_size);
  if (!tailOnly && size > maxBytes) return Fault(ReadFault::TooLarge, TooLargeText(maxBytes));
  // With maxBytes 300, a 1000-byte file starts at 700 and a 200-byte file at 0. In whole-file mode
  // this is always 0, since larger files were refused above.
  const unsigned long long from = size > maxBytes ? size - maxBytes : 0;
  if (from > 0 && ::lseek(fd, static_cast<off_t>(from), SEEK_SET) < 0) {
    return Fault(ReadFault::Unreadable, std::string("cannot read it: ") + std::strerror(errno));
  }
  return ReadOpenFile(fd, static_cast<size_t>(size - from), maxBytes, !tailOnly);
}

}  // namespace

TextFile DataFolder::ReadFile(const std::filesystem::path& path, size_t maxBytes) {
  return ReadDataFile(path, maxBytes, false);
}

TextFile DataFolder::ReadTail(const std::filesystem::path& path, size_t maxBytes) {
  return ReadDataFile(path, maxBytes, true);
}

// Only stores the number: OpenFile does not look at it, so a writer has to ask
// SimulatedWriteFailure itself.
void DataFolder::SimulateWriteFailure(int error) {
  SIMULATED_FAILURE.store(error);
}

int DataFolder::SimulatedWriteFailure() {
  return SIMULATED_FAILURE.load();
}

}  // namespace engine
