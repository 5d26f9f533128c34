/*
 * Starts the named playlist through the audio manager when the component starts and stops it when
 * the component is destroyed; an empty name makes both steps do nothing.
 */
#include "media/scene_playlist.h"

#include "engine/audio/audio_manager.h"
#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/services.h"

namespace {
const engine::RegisterComponent<ScenePlaylist> REGISTER{"ScenePlaylist"};
}  // namespace

void ScenePlaylist::OnStart() {
  if (!playlist.empty()) GetServices().Audio().PlayPlaylist(playlist);
}

void ScenePlaylist::OnDestroy() {
  if (!playlist.empty()) GetServices().Audio().StopPlaylist(playlist);
}

void ScenePlaylist::Fields(engine::FieldIO& io) {
  io("playlist", playlist);
}
