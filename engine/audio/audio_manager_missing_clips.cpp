/*
 * Drops the cached entries of unusable clips; usable ones stay cached.
 */
#include <map>

#include "engine/audio/audio_manager.h"

namespace engine {

void AudioManager::ForgetMissingClips() {
  std::erase_if(clips, [](const auto& entry) { return !entry.second.usable; });
}

}  // namespace engine
