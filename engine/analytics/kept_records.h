#pragma once
// Reads back the analytics records kept on the device (one JSON line each, see
// analytics.h), for the grown-ups' privacy panel: how many there are, the times of the
// first and the last, and the newest few with their parameters. Read-only; the file is
// opened without blocking and read only when it is a regular file, so a FIFO or a
// device in its place cannot hang the game. Lines that are not records are counted
// apart and skipped.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct KeptRecord {
  std::string Time;        // as written, e.g. "2026-12-23T12:00:00Z"
  std::string Event;       // "tl_complete"
  std::string Parameters;  // "tl=7", several joined by ", "; empty without any
};

struct KeptRecords {
  static constexpr size_t MAX_LINE_BYTES = 64 * 1024;

  size_t Count = 0;
  std::string FirstTime;
  std::string LastTime;
  std::vector<KeptRecord> Newest;  // oldest first, at most the number asked for
  size_t Unreadable = 0;           // lines that are not records (or are too long)
  std::string Problem;             // why the file could not be read; empty if it could

  // Reads `file` (a missing file holds no records); keeps the newest `keep` records.
  static KeptRecords Read(const std::filesystem::path& file, size_t keep);
  // "2026-12-23T12:00:00Z" as "2026-12-23 12:00"; other texts as they are.
  static std::string ShortTime(const std::string& time);
};

}  // namespace engine
