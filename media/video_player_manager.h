#pragma once
// The reward video after a Tallo's celebration: the backdrop dims, the Tallo's clip loads
// by asset reference and is prepared, and once its first picture is in the panel's render
// texture the panel pops open showing it (never black) and the clip plays; the panel closes when
// the clip ends or a quit control is pressed. Once it has closed, Event_VideoFinished (the clip
// ended) or Event_VideoClosed (a quit control) is raised, exactly one of them per Show.
//
// Clips always come from videosEN (element n - 1 is Tallo n); the other language lists
// are kept in the data only. The clip is loaded through the asset loader; its handle is
// released at the next request, when the panel has closed and when the component goes.
// A Tallo number without a clip, or a clip that cannot be loaded or played, closes the
// panel at once with Event_VideoClosed, so the game moves on rather than showing a black
// panel. Closing while the clip still loads cancels the load: nothing plays afterwards.
//
// Scene fields: "videoUIHolder", "panel", "model" (the backdrop's rect transform; its
// graphic fades), "btnQuit", "btnQuitOverlay", "videoPlayer", "videosEN", "videosES",
// "videosFR", "videosPT", "videosDE", "videosKO".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/video/video_clip.h"

namespace engine {
class Button;
class Graphic;
class RectTransform;
class VideoPlayer;
}  // namespace engine

namespace Fennick {

class VideoPlayerManager : public engine::Component {
 public:
  static constexpr float BACKDROP_ALPHA = 0.3f;

  engine::Event<> Event_VideoFinished;
  engine::Event<> Event_VideoClosed;

  // Opens the panel and plays the reward video of Tallo `talloNumber`.
  void Show(int32_t talloNumber);
  // Closes as a quit control would (nothing happens while closed or closing).
  void Close() { Hide(false); }
  bool IsShowing() const { return showing; }

  void Fields(engine::FieldIO& io) override;
  void State(engine::FieldIO& io) override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void RequestVideo(int32_t index);
  void OnLoadComplete(engine::AssetHandle<engine::VideoClip> handle);
  void OnPrepareComplete(engine::VideoPlayer* player);
  void OnVideoEnd(engine::VideoPlayer* player);
  void OnVideoError(engine::VideoPlayer* player, std::string error);
  void OnClickClose();
  void Hide(bool videoFinished);
  void OnHidden(bool videoFinished);
  void RemoveListeners();
  engine::Graphic* Backdrop() const;
  void SetBackdropAlpha(float alpha);
  void CancelTweens();

  engine::Ref<engine::GameObject> videoUIHolder;
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::RectTransform> model;
  engine::Ref<engine::Button> btnQuit;
  engine::Ref<engine::Button> btnQuitOverlay;
  engine::Ref<engine::VideoPlayer> videoPlayer;
  std::vector<engine::AssetRef> videosEN;
  std::vector<engine::AssetRef> videosES;
  std::vector<engine::AssetRef> videosFR;
  std::vector<engine::AssetRef> videosPT;
  std::vector<engine::AssetRef> videosDE;
  std::vector<engine::AssetRef> videosKO;

  engine::AssetHandle<engine::VideoClip> loadHandle;
  bool showing = false;
  bool closing = false;
};

}  // namespace Fennick
