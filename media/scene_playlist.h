#pragma once
// Plays a music playlist of the audio manager while its scene is loaded: it starts on
// the scene's first frame (one already playing goes on) and stops with the scene.
// Scene field: "playlist".

#include <string>

#include "engine/object.h"

class ScenePlaylist : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  std::string playlist;
};
