/*
 * Joins a video player to the RawImage on this object through one shared render texture, set up
 * once in OnCreate. A texture the player already has is reused, so whatever else draws from it
 * stays connected.
 */
#include "media/video_screen.h"

#include <memory>

#include "engine/component_registry.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/render/render_texture.h"
#include "engine/ui/image.h"
#include "engine/video/video_player.h"

namespace {
const engine::RegisterComponent<VideoScreen> REGISTER{"VideoScreen"};
}  // namespace

void VideoScreen::OnCreate() {
  engine::VideoPlayer* player = videoPlayer.Get();
  if (!player) player = GetGameObject().GetComponent<engine::VideoPlayer>();
  engine::RawImage* image = GetGameObject().GetComponent<engine::RawImage>();
  // If both are missing, the message names only the VideoPlayer.
  if (!player || !image) {
    engine::Log::Error(std::string("[VideoScreen] OnCreate: no ") +
                       (player ? "RawImage" : "VideoPlayer") +
                       " to show the video. Object=" + GetTransform().Path());
    return;
  }
  engine::RenderTexturePtr texture = player->TargetTexture();
  if (!texture) {
    // Only a new texture is blackened; one the player brought along keeps its content.
    texture = std::make_shared<engine::RenderTexture>(16, 9);
    texture->Clear(engine::Color::Black());
    player->SetTargetTexture(texture);
  }
  image->SetRenderTexture(texture);
}

void VideoScreen::Fields(engine::FieldIO& io) {
  io("videoPlayer", videoPlayer);
}
