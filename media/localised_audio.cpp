#include "media/localised_audio.h"

#include <cstdio>

#include "engine/component_registry.h"
#include "engine/fields.h"

namespace {
const engine::RegisterComponent<LocalisedAudio> REGISTER{"LocalisedAudio", "LocalisedAudio"};
}  // namespace

void LocalisedAudio::Fields(engine::FieldIO& io) {
  io("_hello", _hello);
  io("_catchphrases", _catchphrases);
  for (size_t i = 0; i < _counting.size(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "_counting%02zu", i + 1);
    io(name, _counting[i]);
  }
}
