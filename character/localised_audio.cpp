/*
 * Turns a Tallo's number into sound group names and hands them to the audio manager. OnEnable
 * copies the number from the Tallo component on the same object and, unless the language is "en",
 * preloads that Tallo's groups. The play methods look their group up again from the stored number,
 * and a lookup outside a table yields null, which plays nothing.
 */
#include "character/localised_audio.h"

#include <string>

#include "character/tallo.h"
#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/services.h"

namespace {
const engine::RegisterComponent<LocalisedAudio> REGISTER{"LocalisedAudio", "LocalisedAudio"};
}  // namespace

void LocalisedAudio::OnEnable() {
  if (auto* tallo = GetGameObject().GetComponent<Quillon::Tallo::Tallo>()) {
    _tlNum = tallo->TalloNum();
  }
  // The groups this Tallo may say get their clips ready before the first request.
  engine::AudioManager& audio = GetServices().Audio();
  if (audio.Language() == "en") return;
  for (const std::string* group : {At(_hello, _tlNum - 1), At(_catchphrases, _tlNum - 1)}) {
    if (group) audio.PreloadGroup(*group);
  }
  for (const std::string& group : CountingTable()) audio.PreloadGroup(group);
}

// The index is signed so that the -1 made from an unset number 0 is refused before the cast to
// size_t.
const std::string* LocalisedAudio::At(const std::vector<std::string>& table, int64_t i) {
  if (i < 0 || static_cast<size_t>(i) >= table.size()) return nullptr;
  return &table[static_cast<size_t>(i)];
}

// NONE is static because the caller receives a reference, which must outlive this call.
const std::vector<std::string>& LocalisedAudio::CountingTable() const {
  static const std::vector<std::string> NONE;
  if (_tlNum < 1 || static_cast<size_t>(_tlNum) > _counting.size()) return NONE;
  return _counting[static_cast<size_t>(_tlNum - 1)];
}

void LocalisedAudio::Play(const std::string* group, float delay) {
  if (group) GetServices().Audio().Play(*group, 1.0f, delay, &GetGameObject());
}

void LocalisedAudio::PlayHelloVO(float delay) {
  Play(At(_hello, _tlNum - 1), delay);
}

void LocalisedAudio::PlayCatchphraseVO(float delay) {
  Play(At(_catchphrases, _tlNum - 1), delay);
}

void LocalisedAudio::PlayCountingVO(int32_t number) {
  Play(At(CountingTable(), number), 0.0f);
}

void LocalisedAudio::Fields(engine::FieldIO& io) {
  io("_hello", _hello);
  io("_catchphrases", _catchphrases);
  // Keys are padded to two digits, from _counting01 to _counting20.
  for (size_t i = 0; i < _counting.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    io("_counting" + std::string(number.size() < 2 ? "0" : "") + number, _counting[i]);
  }
}

void LocalisedAudio::State(engine::FieldIO& io) {
  io("_tlNum", _tlNum);
}
