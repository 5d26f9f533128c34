#pragma once
// A small video widget: plays a clip (or a video file on this device) into a raw image
// and raises Event_VideoComplete when the play routine ends (the clip ended, or it could
// not be prepared: an error, or nothing after PREPARE_LIMIT seconds, which is logged).
// The clip is prepared on the first frame, so the image shows its first picture before
// Play(). The widget keeps one video player; a new Play() stops the previous routine first, and
// Stop() stops the player and ends the routine without the event.

#include <string>

#include "engine/event.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class RawImage;
class VideoPlayer;
}  // namespace engine

class UIVideoPlayer : public engine::Component {
 public:
  static constexpr double PREPARE_LIMIT = 5.0;

  engine::Event<> Event_VideoComplete;

  void Play();
  void Stop();
  bool IsPlaying() const;
  engine::VideoPlayer* Player() const { return videoPlayer.Get(); }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Routine PlayRoutine();
  engine::VideoPlayer* EnsurePlayer();
  void SetSource(engine::VideoPlayer& player) const;

  engine::Ref<engine::RawImage> image;
  engine::AssetRef videoToPlay;
  std::string videoToPlayURL;
  bool autoPlay = false;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  engine::RoutineHandle routine;
  bool failed = false;
};
