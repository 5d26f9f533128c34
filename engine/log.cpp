#include "engine/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
std::function<double()>& Clock() {
  static std::function<double()> clock;
  return clock;
}
}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void TerminalLogSink::Write(const LogLine& line) {
  std::FILE* out = line.level == LogLevel::Info ? stdout : stderr;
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
  std::fprintf(file, "%.3f [%s] %s\n", line.time, LogLevelName(line.level).data(),
               line.text.c_str());
  std::fflush(file);
}

bool CaptureLogSink::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t CaptureLogSink::Count(std::string_view fragment) const {
  return std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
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
  // A message is one line: embedded line breaks are folded so that log readers
  // (and tests) can rely on one entry per line.
  std::string flat(text);
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  std::lock_guard lock(Mutex());
  LogLine line{level, std::move(flat), Clock() ? Clock()() : 0.0};
  for (auto& sink : Sinks()) sink->Write(line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(Mutex());
  Sinks().push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(Mutex());
  auto& sinks = Sinks();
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
