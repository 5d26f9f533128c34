/*
 * Ties the voice tables to their scene field names, with a numbered field for each counting table.
 */
#include "media/localised_audio.h"

#include <string>

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace {
const engine::RegisterComponent<LocalisedAudio> REGISTER{"LocalisedAudio", "LocalisedAudio"};
}  // namespace

void LocalisedAudio::Fields(engine::FieldIO& io) {
  io("_hello", _hello);
  io("_catchphrases", _catchphrases);
  for (size_t i = 0; i < _counting.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    // Index 0 becomes "_counting01" and index 19 "_counting20"; one-digit numbers get a leading
    // zero.
    io("_counting" + std::string(number.size() < 2 ? "0" : "") + number, _counting[i]);
  }
}
