/*
 * Writes a text report when a fatal signal ends the program. Ordinary code (Install,
 * SetCollectionEnabled and the log sink) fills the fixed buffers of STATE ahead of time, and the
 * signal handler works from them, because allocating or locking inside a handler can deadlock.
 * Install comes first, since it sets the folder; SetCollectionEnabled then makes that folder,
 * refreshes the module table and turns writing on. The next Install finds old reports by their
 * names and trims the oldest.
 */
#include "engine/crash/crash_reporter.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#endif
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/build_features.h"
#include "engine/data_folder.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The return addresses of the calling frames; none where the system cannot walk its stack.
int Backtrace(void** frames, int size) {
#if __has_include(<execinfo.h>)
  return backtrace(frames, size);
#else
  (void)frames;
  (void)size;
  return 0;
#endif
}

// The order ties in with STATE.previous, whose slot i holds the former action of SIGNALS[i].
constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t SIGNAL_COUNT = sizeof(SIGNALS) / sizeof(SIGNALS[0]);

// Everything the handler reads is prepared here beforehand, in fixed memory.
struct CrashState {
  char folder[1024] = {};
  char version[64] = {};
  char buildId[2 * 64 + 1] = {};  // the program's GNU build id in hex, empty if it has none
  volatile sig_atomic_t enabled = 0;
  // Set at the first crash and not cleared, so a second fault during the report does not start
  // another.
  volatile sig_atomic_t handling = 0;
  bool installed = false;
  struct sigaction previous[SIGNAL_COUNT] = {};
  char lines[CrashReporter::LOG_LINES][CrashReporter::LOG_LINE_LENGTH] = {};
  // Counts the lines written so far, not the lines held; a line's slot is its number modulo
  // LOG_LINES.
  std::atomic<uint32_t> lineCount{0};
  // Loaded modules by file name only (no folders, which could name the user).
  struct Module {
    char name[64];
    uintptr_t start;
    uintptr_t end;
  };
  Module modules[128] = {};
  size_t moduleCount = 0;
  // WriteReport's buffers and the calls it makes must fit in here.
  alignas(16) char altStack[64 * 1024] = {};
};
CrashState STATE;
std::shared_ptr<RecentLogSink> SINK;

// ---- signal-safe helpers ----------------------------------------------------------

size_t Length(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// write may take only part of the text, so the loop goes on from where the last call stopped; an
// error drops the rest.
void Put(int fd, const char* text) {
  size_t left = Length(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// Appends the decimal digits of value (at least `width` of them) to out at *pos.
void AppendNumber(char* out, size_t size, size_t* pos, long long value, int width = 1) {
  // Digits come out lowest first and are copied back in reverse. Zeros fill up to the width: 7
  // with width 2 gives "07".
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negated as unsigned, because the smallest long long has no positive counterpart in the signed
  // type.
  unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                  : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && n < 23);
  while (n < width && n < 23) digits[n++] = '0';
  if (negative && *pos + 1 < size) out[(*pos)++] = '-';
  while (n > 0 && *pos + 1 < size) out[(*pos)++] = digits[--n];
  out[*pos] = '\0';
}

// Leaves *pos on the new terminator, so calls can follow one another on the same buffer; text that
// does not fit is cut.
void AppendText(char* out, size_t size, size_t* pos, const char* text) {
  while (*text && *pos + 1 < size) out[(*pos)++] = *text++;
  out[*pos] = '\0';
}

// Writes no leading zeros: 4660 becomes "0x1234".
void AppendHex(char* out, size_t size, size_t* pos, uintptr_t value) {
  static constexpr char HEX[] = "0123456789abcdef";
  char digits[20];
  int n = 0;
  do {
    digits[n++] = HEX[value & 15];
    value >>= 4;
  } while (value > 0 && n < 19);
  AppendText(out, size, pos, "0x");
  while (n > 0 && *pos + 1 < size) out[(*pos)++] = digits[--n];
  out[*pos] = '\0';
}

// "2026-12-23T12:00:00Z" from seconds since 1970 (civil-from-days, arithmetic only).
void AppendUtc(char* out, size_t size, size_t* pos, long long seconds) {
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  // Division truncates towards zero, so second -1 gives day 0 and rest -1, mended here to day -1
  // and rest 86399.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Moves day 0 from 1970-01-01 to 0000-03-01. Years that start in March have their leap day at
  // the very end, and 146097 days make one era of 400 years.
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  // For second 0: days is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which gives day
  // 1, month 1 and year 369 + 1600 + 1 = 1970.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  AppendNumber(out, size, pos, year, 4);
  AppendText(out, size, pos, "-");
  AppendNumber(out, size, pos, month, 2);
  AppendText(out, size, pos, "-");
  AppendNumber(out, size, pos, day, 2);
  AppendText(out, size, pos, "T");
  AppendNumber(out, size, pos, rest / 3600, 2);
  AppendText(out, size, pos, ":");
  AppendNumber(out, size, pos, rest / 60 % 60, 2);
  AppendText(out, size, pos, ":");
  AppendNumber(out, size, pos, rest % 60, 2);
  AppendText(out, size, pos, "Z");
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
  }
  return "signal";
}

// Writes each piece as soon as it is built, so a second fault midway leaves the earlier parts in
// the file.
void WriteReport(int signal) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char path[1200];
  size_t pos = 0;
  AppendText(path, sizeof path, &pos, STATE.folder);
  AppendText(path, sizeof path, &pos, "/crash-");
  AppendNumber(path, sizeof path, &pos, now.tv_sec);
  AppendText(path, sizeof path, &pos, "-");
  AppendNumber(path, sizeof path, &pos, getpid());
  AppendText(path, sizeof path, &pos, ".txt");
  // A new file of our own: never a pipe or device that could hold the handler up.
  const int fd = DataFolder::OpenFile(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  // Without a file there is nothing to report into; the caller still ends the process.
  if (fd < 0) return;

  char header[512];
  pos = 0;
  AppendText(header, sizeof header, &pos, "Tallos crash report\nsignal: ");
  AppendText(header, sizeof header, &pos, SignalName(signal));
  AppendText(header, sizeof header, &pos, " (");
  AppendNumber(header, sizeof header, &pos, signal);
  AppendText(header, sizeof header, &pos, ")\ntime: ");
  AppendUtc(header, sizeof header, &pos, now.tv_sec);
  AppendText(header, sizeof header, &pos, "\nversion: ");
  AppendText(header, sizeof header, &pos, STATE.version);
  AppendText(header, sizeof header, &pos, "\nbuild-id: ");
  AppendText(header, sizeof header, &pos, STATE.buildId[0] ? STATE.buildId : "none");
  AppendText(header, sizeof header, &pos, "\nbacktrace:\n");
  Put(fd, header);
  // Frames as module+offset (resolve with addr2line -e <module>); raw addresses where
  // no known module holds them.
  void* frames[64];
  // The innermost frames come first, so the handler's own stand above those of the fault.
  const int count = Backtrace(frames, 64);
  for (int i = 0; i < count; ++i) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(frames[i]);
    char line[128];
    pos = 0;
    AppendText(line, sizeof line, &pos, "  ");
    const CrashState::Module* module = nullptr;
    // The first range that holds the address wins: 0x5010 in a module loaded at 0x5000 prints as
    // its name and "+0x10".
    for (size_t m = 0; m < STATE.moduleCount && !module; ++m) {
      if (address >= STATE.modules[m].start && address < STATE.modules[m].end) {
        module = &STATE.modules[m];
      }
    }
    if (module) {
      AppendText(line, sizeof line, &pos, module->name);
      AppendText(line, sizeof line, &pos, "+");
      AppendHex(line, sizeof line, &pos, address - module->start);
    } else {
      AppendHex(line, sizeof line, &pos, address);
    }
    AppendText(line, sizeof line, &pos, "\n");
    Put(fd, line);
  }

  Put(fd, "last log lines:\n");
  const uint32_t total = STATE.lineCount.load(std::memory_order_acquire);
  const uint32_t kept = static_cast<uint32_t>(CrashReporter::LOG_LINES);
  // After 20 lines with 16 kept, first is 4, and the loop reads slots 4 to 15 and then 0 to 3,
  // oldest line first.
  const uint32_t first = total > kept ? total - kept : 0;
  for (uint32_t i = first; i < total; ++i) {
    char line[CrashReporter::LOG_LINE_LENGTH + 1];
    std::memcpy(line, STATE.lines[i % CrashReporter::LOG_LINES], CrashReporter::LOG_LINE_LENGTH);
    line[CrashReporter::LOG_LINE_LENGTH] = '\0';
    Put(fd, line);
    Put(fd, "\n");
  }
  ::close(fd);
}

void OnFatalSignal(int signal, siginfo_t*, void*) {
  if (!STATE.handling) {
    STATE.handling = 1;
    if (STATE.enabled && STATE.folder[0]) WriteReport(signal);
  }
  // End the process the way the signal would have.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  // The default action must be in place before the raise, or the signal would come back to this
  // handler.
  sigaction(signal, &fallback, nullptr);
  // The signal is blocked while its handler runs, so it stays pending here and takes effect when
  // the handler returns.
  raise(signal);
}

// Called by dl_iterate_phdr for each loaded object. A result other than 0 ends the walk, so a full
// table keeps the modules found first.
[[maybe_unused]] int AddModule(dl_phdr_info* info, size_t, void*) {
  if (STATE.moduleCount >= sizeof STATE.modules / sizeof STATE.modules[0]) return 1;
  uintptr_t low = UINTPTR_MAX, high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& segment = info->dlpi_phdr[i];
    // Only PT_LOAD segments are mapped as code or data; their lowest start and highest end bound
    // the module.
    if (segment.p_type != PT_LOAD) continue;
    low = std::min<uintptr_t>(low, info->dlpi_addr + segment.p_vaddr);
    high = std::max<uintptr_t>(high, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
  }
  // Without a loadable segment low is still at its maximum; the object is skipped and takes no
  // slot.
  if (low >= high) return 0;
  std::string_view path = info->dlpi_name ? info->dlpi_name : "";
  if (path.empty()) path = "tallos";  // the executable itself
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  auto& module = STATE.modules[STATE.moduleCount++];
  const size_t n = std::min(sizeof module.name - 1, path.size());
  std::memcpy(module.name, path.data(), n);
  module.name[n] = '\0';
  module.start = info->dlpi_addr;  // offsets are from the load address, as addr2line wants
  module.end = high;
  return 0;
}

// Outside the handler: the table the handler reads.
void ListModules() {
  // AddModule appends, so a refresh that did not start from zero would list modules twice.
  STATE.moduleCount = 0;
  if constexpr (FATAL_SIGNALS_CATCHABLE) dl_iterate_phdr(AddModule, nullptr);
}

// Size must be at least 1, or size - 1 wraps round. Longer text is cut to size - 1 characters.
void CopyText(char* out, size_t size, std::string_view text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

void RecentLogSink::Write(const LogLine& line) {
  // Called under the log's lock, so one writer at a time.
  const uint32_t index = STATE.lineCount.load(std::memory_order_relaxed);
  char* slot = STATE.lines[index % CrashReporter::LOG_LINES];
  const char* prefix = line.level == LogLevel::Error     ? "[E] "
                       : line.level == LogLevel::Warning ? "[W] "
                                                         : "[I] ";
  std::string text = prefix + line.text;
  // Line breaks become spaces, so that each entry stays one line of the report.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::memset(slot, 0, CrashReporter::LOG_LINE_LENGTH);
  CopyText(slot, CrashReporter::LOG_LINE_LENGTH, text);
  // Counted only once the text is in place; the release store pairs with the acquire load in
  // WriteReport.
  STATE.lineCount.store(index + 1, std::memory_order_release);
}

namespace {

// Catches the fatal signals on a stack of their own, once.
[[maybe_unused]] void InstallHandlers() {
  // A second pass would store our own handler in STATE.previous, and Uninstall could no longer
  // bring back the former ones.
  if (STATE.installed) return;
  // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
  void* warm[4];
  Backtrace(warm, 4);
  stack_t stack{};
  stack.ss_sp = STATE.altStack;
  stack.ss_size = sizeof STATE.altStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < SIGNAL_COUNT; ++i) sigaction(SIGNALS[i], &action, &STATE.previous[i]);
  STATE.installed = true;
}

// The program's own GNU build id (its first loaded object), so a report's module offsets
// can be matched with the binary that crashed.
[[maybe_unused]] int FindBuildId(dl_phdr_info* info, size_t, void*) {
#if defined(NT_GNU_BUILD_ID)
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_NOTE) continue;
    const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr);
    const unsigned char* end = at + header.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
      const unsigned char* name = at + sizeof(ElfW(Nhdr));
      // A note is a header, a name and a descriptor, the last two padded to 4 bytes: a name of 5
      // bytes takes up 8.
      const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
      // Sizes that lead past the segment's end stop the walk before the name or descriptor is
      // read.
      if (desc + note->n_descsz > end) break;
      // The name size of 4 includes the terminator of "GNU", which memcmp compares as well.
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
          std::memcmp(name, "GNU", 4) == 0) {
        static constexpr char HEX[] = "0123456789abcdef";
        // Each byte becomes two digits, so an id of 20 bytes fills 40 characters; one over 64
        // bytes is cut.
        const size_t bytes = std::min<size_t>(note->n_descsz, (sizeof STATE.buildId - 1) / 2);
        for (size_t b = 0; b < bytes; ++b) {
          STATE.buildId[2 * b] = HEX[desc[b] >> 4];
          STATE.buildId[2 * b + 1] = HEX[desc[b] & 15];
        }
        STATE.buildId[2 * bytes] = '\0';
        return 1;
      }
      at = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
#else
  (void)info;
#endif
  return 1;  // only the program itself, which comes first
}

}  // namespace

void CrashReporter::Install(const fs::path& dataDir, std::string_view version) {
  CopyText(STATE.folder, sizeof STATE.folder, (dataDir / "crash_reports").string());
  CopyText(STATE.version, sizeof STATE.version, version);
  if constexpr (FATAL_SIGNALS_CATCHABLE) {
    // The id cannot change while the program runs, so a later call skips the search.
    if (!STATE.buildId[0]) dl_iterate_phdr(FindBuildId, nullptr);
  }
  // One sink serves however often this is called; a second would store each log line twice.
  if (!SINK) {
    SINK = std::make_shared<RecentLogSink>();
    Log::AddSink(SINK);
  }
  if constexpr (FATAL_SIGNALS_CATCHABLE) InstallHandlers();
  ListModules();

  auto reports = WaitingReports();
  // The list is oldest first, so trimming takes from the front. A file that cannot be removed
  // still leaves the list, or the loop would not end.
  while (reports.size() > MAX_REPORTS) {
    std::error_code ec;
    fs::remove(reports.front(), ec);
    reports.erase(reports.begin());
  }
  if (!reports.empty()) {
    Log::Warning("[CrashReporter] Install: a crash report from an earlier run is waiting. Detail=" +
                 reports.back().string() + " (" + std::to_string(reports.size()) + " in all)");
  }
}

void CrashReporter::Uninstall() {
  if (STATE.installed) {
    for (size_t i = 0; i < SIGNAL_COUNT; ++i) sigaction(SIGNALS[i], &STATE.previous[i], nullptr);
    STATE.installed = false;
  }
  if (SINK) {
    Log::RemoveSink(SINK);
    SINK.reset();
  }
  // After another Install, reports stay off until collection is switched on again. The folder
  // stays set, so WaitingReports still works.
  STATE.enabled = 0;
}

void CrashReporter::SetCollectionEnabled(bool enabled) {
  if (enabled && STATE.folder[0]) {
    std::error_code ec;
    // Made here because the handler creates only the file. An existing folder is no error, so
    // write access is checked separately below.
    fs::create_directories(STATE.folder, ec);
    if (ec) {
      DataFolder::ReportUnwritable(DataKind::CrashReports, STATE.folder, ec.message());
    } else if (::access(STATE.folder, W_OK) != 0) {
      DataFolder::ReportUnwritable(DataKind::CrashReports, STATE.folder, std::strerror(errno));
    }
  }
  if (enabled) ListModules();  // libraries loaded since Install
  // Switched on last, when the folder and module table have been dealt with. An unwritable folder
  // is reported but does not keep collection off.
  STATE.enabled = enabled ? 1 : 0;
}

bool CrashReporter::IsCollectionEnabled() {
  return STATE.enabled != 0;
}

// The view points into static memory, so it stays valid for the whole run.
std::string_view CrashReporter::BuildId() {
  return STATE.buildId;
}

fs::path CrashReporter::ReportFolder() {
  return STATE.folder;
}

std::vector<fs::path> CrashReporter::WaitingReports() {
  std::vector<fs::path> reports;
  if (!STATE.folder[0]) return reports;
  std::error_code ec;
  // A folder that is missing or cannot be read sets ec, and the list ends with what was found so
  // far.
  for (fs::directory_iterator it(STATE.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    // Install deletes files from this list, so this test keeps other files in the folder from
    // being removed.
    if (p.extension() == ".txt" && p.filename().string().starts_with("crash-")) {
      reports.push_back(p);
    }
  }
  // crash-<seconds>-<pid>.txt: order by the seconds, then the name.
  auto seconds = [](const fs::path& p) {
    const std::string name = p.filename().string();
    // Skips the 6 characters of "crash-" and stops at the next dash: crash-1700000000-42.txt gives
    // 1700000000.
    return std::strtoll(name.c_str() + 6, nullptr, 10);
  };
  std::sort(reports.begin(), reports.end(), [&](const fs::path& a, const fs::path& b) {
    // Compared as numbers, since as text 999 would sort after 1000.
    const long long x = seconds(a), y = seconds(b);
    return x != y ? x < y : a.filename() < b.filename();
  });
  return reports;
}

}  // namespace engine
