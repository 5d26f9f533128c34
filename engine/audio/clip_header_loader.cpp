/*
 * Passes clip headers from one worker thread to the caller under a single mutex. Queue fills the
 * queue and starts the thread when needed, Loop puts each result into the ready map, and Get takes
 * it out or reads the file itself. On destruction the worker finishes the read in hand and drops
 * the rest of the queue.
 */
#include "engine/audio/clip_header_loader.h"

#include <system_error>

#include "engine/build_features.h"
#include "engine/resources.h"

namespace engine {

ClipHeaderLoader::~ClipHeaderLoader() {
  {
    // Set under the lock so the worker cannot miss it between testing its condition and falling
    // asleep.
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_all();
  if (thread.joinable()) thread.join();
}

ClipHeaderLoader::Header ClipHeaderLoader::Read(const std::filesystem::path& file, bool exists) {
  Header header;
  if (!exists) {
    header.error = "the clip file is missing";
    return header;
  }
  header.info = ReadOggInfo(file, header.error);
  return header;
}

void ClipHeaderLoader::Queue(const std::vector<std::string>& clips) {
  if (!THREADS_AVAILABLE || clips.empty()) return;
  {
    std::lock_guard lock(mutex);
    // Full paths are made here: the assets root belongs to the main thread.
    for (const std::string& clip : clips) {
      if (Resources::Exists(clip)) queue.emplace_back(clip, Resources::FullPath(clip));
    }
  }
  if (!thread.joinable()) thread = std::thread([this] { Loop(); });
  wake.notify_one();
}

ClipHeaderLoader::Header ClipHeaderLoader::Get(const std::string& clip) {
  {
    std::lock_guard lock(mutex);
    if (auto it = ready.find(clip); it != ready.end()) {
      Header header = std::move(it->second);
      // A stored header is handed out once, then leaves the map.
      ready.erase(it);
      return header;
    }
  }
  const bool exists = Resources::Exists(clip);
  return Read(exists ? Resources::FullPath(clip) : std::filesystem::path(), exists);
}

void ClipHeaderLoader::WaitForAll() {
  std::unique_lock lock(mutex);
  idle.wait(lock, [this] { return (queue.empty() && !busy) || !thread.joinable(); });
}

void ClipHeaderLoader::Loop() {
  std::unique_lock lock(mutex);
  while (true) {
    wake.wait(lock, [this] { return stopping || !queue.empty(); });
    if (stopping) return;
    auto [clip, file] = std::move(queue.front());
    queue.pop_front();
    busy = true;
    // The file is read unlocked so Queue and Get need not wait for it; busy tells WaitForAll that
    // a popped clip is unfinished.
    lock.unlock();
    Header header = Read(file, true);
    lock.lock();
    busy = false;
    ready.emplace(std::move(clip), std::move(header));
    if (queue.empty()) idle.notify_all();
  }
}

}  // namespace engine
