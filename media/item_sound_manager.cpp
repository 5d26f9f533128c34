/*
 * Preloads the narrator and effect sound groups on creation, then plays them on request. The
 * public methods only choose a group name; Play hands it to the audio manager together with this
 * game object.
 */
#include "media/item_sound_manager.h"

#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/services.h"

namespace Fennick {

namespace {
const engine::RegisterComponent<ItemSoundManager> REGISTER{"ItemSoundManager",
                                                           "Fennick.ItemSoundManager"};
}  // namespace

void ItemSoundManager::OnCreate() {
  // Every line of the scene is ready before the first count.
  engine::AudioManager& audio = GetServices().Audio();
  for (const auto* list : {&voNarratorCount, &voNarratorCountHigh}) {
    for (const std::string& group : *list) audio.PreloadGroup(group);
  }
  for (const std::string* group : {&sfxTalloClick, &sfxCelebration, &sfxShowVideo}) {
    audio.PreloadGroup(*group);
  }
}

void ItemSoundManager::PlayNarratorCounting(int32_t talloNum, int32_t count) {
  // For Tallo 3, count 2 plays voNarratorCount[1], while count 3 plays voNarratorCountHigh[2].
  const std::vector<std::string>& list = count == talloNum ? voNarratorCountHigh : voNarratorCount;
  // The test for count < 1 is needed for 0, which would pass the size test and then wrap to a huge
  // index in count - 1. The size test uses the chosen list, as the two may differ in length.
  if (count < 1 || static_cast<size_t>(count) > list.size()) return;
  Play(list[static_cast<size_t>(count - 1)]);
}

void ItemSoundManager::PlaySFXTalloClick() {
  Play(sfxTalloClick);
}
void ItemSoundManager::PlaySFXCelebration() {
  Play(sfxCelebration);
}
void ItemSoundManager::PlaySFXShowVideo() {
  Play(sfxShowVideo);
}

void ItemSoundManager::Play(const std::string& group) {
  GetServices().Audio().Play(group, 1.0f, 0.0f, &GetGameObject());
}

void ItemSoundManager::Fields(engine::FieldIO& io) {
  io("voNarratorCount", voNarratorCount);
  io("voNarratorCountHigh", voNarratorCountHigh);
  io("sfxTalloClick", sfxTalloClick);
  io("sfxCelebration", sfxCelebration);
  io("sfxShowVideo", sfxShowVideo);
}

}  // namespace Fennick
