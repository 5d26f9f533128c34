#pragma once
// The engine log: debug, info, warning and error lines, sent to every attached sink.
// Debug lines (other libraries' chatter) go to files and captures, not the terminal.
// One call writes exactly one line, of well-formed UTF-8 whatever bytes it was given.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Debug };

std::string_view LogLevelName(LogLevel level);

// Any bytes as one line of well-formed UTF-8: line breaks fold into spaces, NUL and other
// control characters (but tabs), which could cut a line or drive a terminal, become
// U+FFFD, and so do ill-formed byte sequences.
std::string ToOneLine(std::string_view text);

struct LogLine {
  LogLevel level;
  std::string text;
  double time;  // engine time (seconds) when written
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

// Writes "[I] text" style lines to stderr (warnings and errors) or stdout (info), or
// every line to stderr when stdout is kept for something else.
class TerminalLogSink : public LogSink {
 public:
  explicit TerminalLogSink(bool everythingToStderr = false) : allToStderr(everythingToStderr) {}
  void Write(const LogLine& line) override;

 private:
  bool allToStderr;
};

// Appends lines to a file, flushed after each line so a crash loses nothing.
class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  bool IsOpen() const { return file != nullptr; }
  void Write(const LogLine& line) override;
  // Closes the file; false when a line or the close failed (a full disk), so that a run
  // whose log was lost can say so and fail.
  bool Close();
  bool Failed() const { return failed; }

 private:
  std::FILE* file = nullptr;
  bool failed = false;
};

// Keeps the lines in memory; tests and the dump read them. With a limit, only the newest
// `maxLines` are kept (the oldest tenth let go at once, so a long play stays bounded),
// and of a line longer than MAX_LINE_BYTES only its start.
class CaptureLogSink : public LogSink {
 public:
  static constexpr size_t MAX_LINE_BYTES = 4096;

  explicit CaptureLogSink(size_t lineLimit = 0) : maxLines(lineLimit) {}
  void Write(const LogLine& line) override;
  const std::vector<LogLine>& Lines() const { return lines; }
  // Lines let go because of the limit.
  size_t Dropped() const { return dropped; }
  void Clear() { lines.clear(); }
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  size_t CountLevel(LogLevel level) const;

 private:
  size_t maxLines = 0;
  size_t dropped = 0;
  std::vector<LogLine> lines;
};

class Log {
 public:
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  static void ClearSinks();
  // Source of the time stamp of each line (the engine clock once it runs).
  static void SetClock(std::function<double()> clock);

 private:
  static std::mutex& Mutex();
  static std::vector<std::shared_ptr<LogSink>>& Sinks();
};

// Attaches a capture sink for the lifetime of the scope (used by tests).
class ScopedLogCapture {
 public:
  ScopedLogCapture() : sink(std::make_shared<CaptureLogSink>()) { Log::AddSink(sink); }
  ~ScopedLogCapture() { Log::RemoveSink(sink); }
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  CaptureLogSink& operator*() { return *sink; }
  CaptureLogSink* operator->() { return sink.get(); }

 private:
  std::shared_ptr<CaptureLogSink> sink;
};

}  // namespace engine
