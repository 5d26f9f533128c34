/*
 * Turns each message into one line, stamps it with the time and hands it to the attached sinks in
 * the order they were added. Log::Write prepares the text first, then reads the clock and calls
 * the sinks under one mutex, so lines reach them one at a time. That mutex is not recursive, so
 * neither a sink nor the clock may call Log from there.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/text/utf8.h"

namespace engine {

namespace {
// A local static is built on first use, so the clock can be set or read even during another file's
// static initialisation.
std::function<double()>& Clock() {
  static std::function<double()> clock;
  return clock;
}
}  // namespace

// A message is one line of well-formed UTF-8 (text from files and scripts may hold any
// bytes).
std::string ToOneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Each break is replaced on its own, so "a\r\nb" gets two spaces.
    if (c == '\n' || c == '\r') {
      out.push_back(' ');
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      out.append("\xEF\xBF\xBD");
    } else {
      out.push_back(ch);
    }
  }
  // The loop passes bytes from 0x80 up unchanged; they are checked here, where whole sequences can
  // be seen.
  return ToValidUtf8(out);
}

namespace {
// The start of a long line, cut before a UTF-8 sequence, with a mark that it was cut.
std::string Shortened(const std::string& text, size_t maxBytes) {
  // The text must be longer than maxBytes, because the byte at the cut is read. Bytes of the form
  // 10xxxxxx continue a sequence, so the cut steps back to its first byte: with a three-byte
  // character at 4094 to 4096, a cut at 4096 moves to 4094.
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "\xE2\x80\xA6 (" + std::to_string(text.size()) + " bytes)";
}
}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void TerminalLogSink::Write(const LogLine& line) {
  if (line.level == LogLevel::Debug) return;
  std::FILE* out = line.level == LogLevel::Info && !allToStderr ? stdout : stderr;
  const char* tag = line.level == LogLevel::Info      ? "I"
                    : line.level == LogLevel::Warning ? "W"
                                                      : "E";
  std::fprintf(out, "%s %8.3f %s\n", tag, line.time, line.text.c_str());
  std::fflush(out);
}

FileLogSink::FileLogSink(const std::string& path) : file(std::fopen(path.c_str(), "w")) {}

FileLogSink::~FileLogSink() {
  if (file) std::fclose(file);
}

void FileLogSink::Write(const LogLine& line) {
  if (!file) return;
  // Passing data() to %s needs a terminated string, which holds because LogLevelName returns only
  // string literals.
  if (std::fprintf(file, "%.3f [%s] %s\n", line.time, LogLevelName(line.level).data(),
                   line.text.c_str()) < 0 ||
      std::fflush(file) != 0) {
    failed = true;
  }
}

bool FileLogSink::Close() {
  if (file) {
    if (std::fclose(file) != 0) failed = true;
    // Keeps the destructor from closing the file again and makes later writes return at once.
    file = nullptr;
  }
  return !failed;
}

void CaptureLogSink::Write(const LogLine& line) {
  if (line.text.size() > MAX_LINE_BYTES) {
    lines.push_back({line.level, Shortened(line.text, MAX_LINE_BYTES), line.time});
  } else {
    lines.push_back(line);
  }
  if (maxLines == 0 || lines.size() <= maxLines) return;
  const size_t drop = std::min(lines.size(), maxLines / 10 + 1);
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
  dropped += drop;
}

bool CaptureLogSink::Contains(std::string_view fragment) const {
  return Count(fragment) > 0;
}

size_t CaptureLogSink::Count(std::string_view fragment) const {
  return std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
    // A line counts once, however often it holds the fragment.
    return l.text.find(fragment) != std::string::npos;
  });
}

size_t CaptureLogSink::CountLevel(LogLevel level) const {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level; });
}

std::mutex& Log::Mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::shared_ptr<LogSink>>& Log::Sinks() {
  static std::vector<std::shared_ptr<LogSink>> sinks;
  return sinks;
}

void Log::Write(LogLevel level, std::string_view text) {
  // One entry per line, safe for terminals and JSON: log readers and tests rely on it.
  std::string clean = ToOneLine(text);
  std::lock_guard lock(Mutex());
  // Without a clock, lines carry time 0.
  LogLine line{level, std::move(clean), Clock() ? Clock()() : 0.0};
  for (auto& sink : Sinks()) sink->Write(line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(Mutex());
  Sinks().push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(Mutex());
  auto& sinks = Sinks();
  // Compares pointers, so a sink added twice is removed completely and an unknown one changes
  // nothing.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::ClearSinks() {
  std::lock_guard lock(Mutex());
  Sinks().clear();
}

void Log::SetClock(std::function<double()> clock) {
  std::lock_guard lock(Mutex());
  Clock() = std::move(clock);
}

}  // namespace engine
