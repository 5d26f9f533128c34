/*
 * Reduces a file of JSON lines to a summary without holding the whole file in memory. Read checks
 * the file, pulls lines one at a time from LineReader, and folds each parsed record into the
 * counts, the first and last times and a sliding window of the newest records. Broken or overlong
 * lines add to Unreadable and do not end the pass.
 */
#include "engine/analytics/kept_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Values that are not strings are written as JSON, so {"a": 1, "b": [2]} becomes "a=1, b=[2]".
// Anything but an object gives an empty text.
std::string ParameterText(const nlohmann::json& parameters) {
  std::string out;
  if (!parameters.is_object()) return out;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    if (!out.empty()) out += ", ";
    out += it.key() + "=" + (it->is_string() ? it->get<std::string>() : it->dump());
  }
  return out;
}

class LineReader {
 public:
  explicit LineReader(int descriptor) : fd(descriptor) {}

  // The next line without its newline; false at the end. `tooLong` marks a line over
  // the limit, whose text is dropped.
  bool Next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (;;) {
      if (pos == size) {
        // A last line without a newline still counts; the call after it finds nothing gathered and
        // returns false.
        if (!Fill()) return !line.empty() || tooLong;
      }
      const char* start = buffer + pos;
      const void* nl = std::memchr(start, '\n', size - pos);
      const size_t take =
          nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : size - pos;
      if (!tooLong) {
        if (line.size() + take > KeptRecords::MAX_LINE_BYTES) {
          // Once set, the rest of the line is skipped up to its newline, so the next call starts
          // on a fresh line. Exactly MAX_LINE_BYTES still fits.
          tooLong = true;
          line.clear();
        } else {
          line.append(start, take);
        }
      }
      pos += take;
      if (nl) {
        ++pos;
        return true;
      }
    }
  }

 private:
  bool Fill() {
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      pos = 0;
      size = got > 0 ? static_cast<size_t>(got) : 0;
      return got > 0;
    }
  }

  int fd;
  char buffer[64 * 1024];
  size_t pos = 0;
  size_t size = 0;
};

}  // namespace

KeptRecords KeptRecords::Read(const std::filesystem::path& file, size_t keep) {
  KeptRecords out;
  if (file.empty()) return out;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) out.Problem = std::strerror(errno);
    return out;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    out.Problem = "not a regular file";
    ::close(fd);
    return out;
  }
  std::deque<KeptRecord> newest;
  // On the heap, because the reader carries its 64 KiB buffer inside itself.
  auto reader = std::make_unique<LineReader>(fd);
  std::string line;
  bool tooLong = false;
  while (reader->Next(line, tooLong)) {
    if (line.empty() && !tooLong) continue;
    const nlohmann::json record =
        tooLong ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
    // Only an object may be searched by key; end() stands in for other values.
    const auto event = record.is_object() ? record.find("event") : record.end();
    if (!record.is_object() || event == record.end() || !event->is_string()) {
      ++out.Unreadable;
      continue;
    }
    KeptRecord kept;
    kept.Event = event->get<std::string>();
    if (auto time = record.find("time"); time != record.end() && time->is_string()) {
      kept.Time = time->get<std::string>();
    }
    if (auto parameters = record.find("parameters"); parameters != record.end()) {
      kept.Parameters = ParameterText(*parameters);
    }
    if (out.Count == 0) out.FirstTime = kept.Time;
    out.LastTime = kept.Time;
    ++out.Count;
    if (keep == 0) continue;
    // With keep 2 and records A, B, C, A is dropped here and B, C remain, oldest first.
    if (newest.size() == keep) newest.pop_front();
    newest.push_back(std::move(kept));
  }
  ::close(fd);
  out.Newest.assign(std::make_move_iterator(newest.begin()), std::make_move_iterator(newest.end()));
  return out;
}

std::string KeptRecords::ShortTime(const std::string& time) {
  // YYYY-MM-DDTHH:MM...
  if (time.size() < 16 || time[4] != '-' || time[7] != '-' || time[10] != 'T' || time[13] != ':') {
    return time;
  }
  return time.substr(0, 10) + " " + time.substr(11, 5);
}

}  // namespace engine
