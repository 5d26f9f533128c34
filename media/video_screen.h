#pragma once
// Shows a video player's pictures in the RawImage on the same object: when created it
// gives both one render texture (opaque black until the first picture), so the image
// shows every picture the player decodes into it.
// Scene field: "videoPlayer" (default: the player on this object).

#include "engine/object.h"
#include "engine/ref.h"

namespace engine {
class VideoPlayer;
}

class VideoScreen : public engine::Component {
 public:
  void Fields(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::VideoPlayer> videoPlayer;
};
