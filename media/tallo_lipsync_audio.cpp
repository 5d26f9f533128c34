/*
 * Plays one Tallo's voice clips on the lip-sync player found on its face. Init must come first: it
 * sets the Tallo number that picks a row in each table and finds the player, without which the
 * play methods do nothing. Catchphrases go through a routine whose handle is kept in audioRoutine,
 * so that a newer one or Stop can cancel it during its delay; hellos and counts play at once.
 */
#include "media/tallo_lipsync_audio.h"

#include <algorithm>

#include "common/extensions.h"
#include "engine/audio/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/lipsync_player.h"
#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/world.h"

namespace Quillon::Tallo {

namespace {
const engine::RegisterComponent<TalloLipsyncAudio> REGISTER{"TalloLipsyncAudio",
                                                            "Quillon.Tallo.TalloLipsyncAudio"};
}  // namespace

void TalloLipsyncAudio::OnCreate() {
  // The lists of all Tallos are shuffled, not just this one's, so walking a list in order later
  // gives a random sequence.
  for (TaloLipsyncList& entry : catchphasesData) Extensions::Shuffle(entry.LipsyncData);
  catchphasesDataIndex = 0;
}

void TalloLipsyncAudio::Init(int32_t talloNumValue, engine::GameObject* face) {
  talloNum = talloNumValue;
  faceRig = face;
  lipsync = face ? face->GetComponentInChildren<engine::LipsyncPlayer>(true) : nullptr;
  if (!lipsync) {
    engine::Log::Error("[TalloLipsyncAudio] Init: failed to find lipsync on face. Face=" +
                       (face ? face->GetTransform().Path() : std::string("null")));
    // Leaving here keeps the stored mixer group and the preloaded flag as they were, so a later
    // Init with a usable face can still route and preload.
    return;
  }
  // A rebuilt face gets the group the voice was routed to before.
  if (!audioMixerGroup.empty()) SetAudioMixerGroup(audioMixerGroup);
  PreloadOwnClips();
}

void TalloLipsyncAudio::PreloadOwnClips() {
  // The English voice is the only one played through lip-sync clips.
  if (preloaded || GetServices().Audio().Language() != "en") return;
  // The flag is set only after the language test, so an Init in another language doesn't use up
  // the single preload. Once set, a further Init loads nothing more, even for another Tallo
  // number.
  preloaded = true;
  const auto index = static_cast<size_t>(talloNum - 1);
  for (auto* table : {&helloData, &catchphasesData, &countingData}) {
    if (talloNum < 1 || index >= table->size()) continue;
    for (const engine::AssetRef& clip : (*table)[index].LipsyncData) {
      if (auto loaded = engine::LipsyncClip::Load(clip.path, GetServices().Audio())) {
        GetServices().Audio().PreloadClip(loaded->audio);
      }
    }
  }
}

void TalloLipsyncAudio::SetAudioMixerGroup(const std::string& group) {
  // The name is kept even when there is no player yet, and Init applies it once a face is bound.
  audioMixerGroup = group;
  if (engine::LipsyncPlayer* player = lipsync.Get()) {
    if (engine::AudioSource* source = player->Source()) source->SetOutputAudioMixerGroup(group);
  }
}

TaloLipsyncList* TalloLipsyncAudio::Entry(std::vector<TaloLipsyncList>& table,
                                          const char* operation) {
  const int32_t index = talloNum - 1;
  // Tallo 3 uses row 2, and an unset number of 0 gives -1 and is refused. Empty rows are refused
  // too, so callers may take the first clip of a returned entry without checking.
  if (index < 0 || static_cast<size_t>(index) >= table.size() ||
      table[static_cast<size_t>(index)].LipsyncData.empty()) {
    engine::Log::Error(std::string("[TalloLipsyncAudio] ") + operation +
                       ": no clips are set for this Tallo. Tallo=" + std::to_string(talloNum));
    return nullptr;
  }
  return &table[static_cast<size_t>(index)];
}

void TalloLipsyncAudio::PlayHelloVO() {
  engine::LipsyncPlayer* player = lipsync.Get();
  if (!player) return;
  if (TaloLipsyncList* entry = Entry(helloData, "PlayHelloVO")) {
    player->Play(entry->LipsyncData.front().path);
  }
}

void TalloLipsyncAudio::PlayRandomCatchphraseVO(float delay) {
  if (!lipsync) return;
  TaloLipsyncList* entry = Entry(catchphasesData, "PlayRandomCatchphraseVO");
  if (!entry) return;
  std::vector<engine::AssetRef>& list = entry->LipsyncData;
  // The index is shared by all rows, so it may exceed a shorter list after the Tallo number
  // changes: index 4 in a list of three becomes 2. The upper bound can't fall below 0 because
  // Entry refuses empty lists.
  catchphasesDataIndex = std::clamp(catchphasesDataIndex, 0, static_cast<int32_t>(list.size()) - 1);
  // This is a copy because the shuffle below reorders the list, and a reference would then name
  // whatever clip landed in that slot.
  const engine::AssetRef chosen = list[static_cast<size_t>(catchphasesDataIndex)];
  if (audioRoutine.IsSet()) {
    StopRoutine(audioRoutine);
    audioRoutine = {};
  }
  audioRoutine = StartRoutine(DelayedPlay(chosen, delay));
  if (list.size() == 1) return;
  // A list of three plays elements 0, 1 and 2, then wraps to 0 and is shuffled for the next pass.
  if (++catchphasesDataIndex < static_cast<int32_t>(list.size())) return;
  catchphasesDataIndex = 0;
  // A new pass starts with a clip other than the one just played; a list that holds
  // nothing else is shuffled once.
  const bool another = std::any_of(list.begin(), list.end(),
                                   [&](const engine::AssetRef& c) { return !(c == chosen); });
  // If C was just played, an order beginning with C is shuffled again. Without the check on
  // another, a list of identical clips would loop forever.
  do {
    Extensions::Shuffle(list);
  } while (another && list.front() == chosen);
}

engine::Routine TalloLipsyncAudio::DelayedPlay(engine::AssetRef clip, float delay) {
  co_await engine::WaitForSeconds{delay};
  // The handle is cleared before playing, so the catchphrase no longer counts as pending. The
  // player is looked up only now, since the face may have changed or gone during the delay.
  audioRoutine = {};
  if (engine::LipsyncPlayer* player = lipsync.Get()) player->Play(clip.path);
}

void TalloLipsyncAudio::PlayCountingVO(int32_t number) {
  engine::LipsyncPlayer* player = lipsync.Get();
  if (!player) return;
  const int32_t index = talloNum - 1;
  // The number is checked against the row's table and then against this Tallo's own
  // list, so that no clip past the end of either is read.
  const bool inRow = number >= 0 && static_cast<size_t>(number) < countingData.size();
  // The number indexes the clips directly, without subtracting 1: Tallo 2 with number 3 plays row
  // 1, element 3, so that row needs at least four clips.
  const bool inOwn =
      inRow && index >= 0 && static_cast<size_t>(index) < countingData.size() &&
      static_cast<size_t>(number) < countingData[static_cast<size_t>(index)].LipsyncData.size();
  if (!inOwn) {
    engine::Log::Error("[TalloLipSync] PlayCountingVO: number is out of range. Number=" +
                       std::to_string(number));
    return;
  }
  player->Play(
      countingData[static_cast<size_t>(index)].LipsyncData[static_cast<size_t>(number)].path);
  engine::Log::Info("[TalloLipsyncAudio] PlayCountingVO=" + std::to_string(number));
}

void TalloLipsyncAudio::Stop() {
  // The waiting catchphrase is cancelled as well as the playing clip, otherwise it would start
  // speaking after the stop.
  if (audioRoutine.IsSet()) {
    StopRoutine(audioRoutine);
    audioRoutine = {};
  }
  if (engine::LipsyncPlayer* player = lipsync.Get()) player->Stop();
}

bool TalloLipsyncAudio::HasPendingCatchphrase() const {
  // A set handle alone isn't proof of a wait, so the world's routines are also asked whether it is
  // still running.
  return audioRoutine.IsSet() && GetWorld().Routines().IsRunning(audioRoutine);
}

void TalloLipsyncAudio::Fields(engine::FieldIO& io) {
  io("catchphasesData", catchphasesData);
  io("countingData", countingData);
  io("helloData", helloData);
}

void TalloLipsyncAudio::State(engine::FieldIO& io) {
  io("talloNum", talloNum);
  io("catchphasesDataIndex", catchphasesDataIndex);
  io("face", faceRig);
  io("audioMixerGroup", audioMixerGroup);
  io("pendingCatchphrase", HasPendingCatchphrase());
}

}  // namespace Quillon::Tallo
